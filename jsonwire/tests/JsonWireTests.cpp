/*
 * GoogleTest cases for the jsonwire coding rules. They cover compact and pretty-free line output,
 * strict single-value parsing with its nesting and NUL limits, streamed array parsing under
 * ArrayLimits, the range of each value decoder, float and UUID round trips, ISO 8601 instants,
 * UTF-8 repair and trimming, required and optional keys, enum text tables, and record field lists.
 * The anonymous-namespace helpers and the Shade and Pin types are shared fixtures for the later
 * tests.
 */
#include "jsonwire/EnumText.h"
#include "jsonwire/JsonWire.h"
#include "jsonwire/RecordFields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace jsonwire;

namespace {

// Parse failures count as not decoding too, since parse throws DecodeError. Any other exception is
// left to reach the test.
bool decodes(const std::function<void(const Json&)>& decode, const char* text) {
    try {
        decode(parse(text));
        return true;
    } catch (const DecodeError&) {
        return false;
    }
}

// The tests put, require and list this enum through the EnumText specialisation further down, not
// through any numeric value.
enum class Shade { light, dark };

// Covers each kind of member decodeFields handles: a required number, an optional key and a
// required enum.
struct Pin {
    std::uint32_t number = 0;
    std::optional<std::string> label;
    Shade shade = Shade::light;
};

// Class template argument deduction gives Field<Pin, std::uint32_t> and so on. The order number,
// label, shade is the order decodeFields checks, which the failure cases in
// RecordFieldsCodeEachKeyOnceBothWays depend on.
const std::tuple pinFields{
    Field{"number", &Pin::number},
    Field{"label", &Pin::label},
    Field{"shade", &Pin::shade},
};

}  // namespace

// Written at global scope with the qualified name, outside the anonymous namespace. kind supplies
// the word in the error message checked below, and the table order is the order enumCases returns.
template <>
struct jsonwire::EnumText<Shade> {
    static constexpr std::string_view kind = "shade";
    static constexpr std::array table{
        std::pair{Shade::light, std::string_view("light")},
        std::pair{Shade::dark, std::string_view("dark")},
    };
};

TEST(JsonWire, EncodeLineIsCompactSortedAndEscapesSolidus) {
    // The keys are given out of order; the expected line has event, port and protocolVersion
    // sorted, with each "/" escaped.
    Json value = {{"port", "/dev/ttyACM0"}, {"event", "connected"}, {"protocolVersion", 1}};
    EXPECT_EQ(encodeLine(value), R"({"event":"connected","port":"\/dev\/ttyACM0","protocolVersion":1})");
}

TEST(JsonWire, EncodeLineEscapesControlsKeepsUtf8AndRefusesWhatHasNoJsonForm) {
    EXPECT_EQ(encodeLine(Json{{"t", "a\nb\r\"\\\x01 · → …"}}), R"({"t":"a\nb\r\"\\\u0001 · → …"})");
    EXPECT_EQ(encodeLine(Json{{"nested", {{"b", 1}, {"a", {{"d", 2}, {"c", 3}}}}}}),
              R"({"nested":{"a":{"c":3,"d":2},"b":1}})");
    // NaN, an infinity inside an array, and the invalid byte FF each make encodeLine return
    // nothing instead of a line.
    EXPECT_EQ(encodeLine(Json{{"x", std::nan("")}}), std::nullopt);
    EXPECT_EQ(encodeLine(Json{{"x", Json::array({1.0, -std::numeric_limits<double>::infinity()})}}), std::nullopt);
    EXPECT_EQ(encodeLine(Json{{"x", "bad \xFF byte"}}), std::nullopt);
}

TEST(JsonWire, ParseTakesExactlyOneValue) {
    EXPECT_NO_THROW(parse(" {\"a\":1}\t "));
    // Refused in turn: empty text, whitespace only, trailing text, two values, a trailing comma,
    // single quotes, a comment, and a truncated literal.
    for (const char* text : {"", " ", "{} x", "{}{}", "{\"a\":1,}", "{'a':1}", "{\"a\":1} // c", "nul"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(parse(text), DecodeError);
    }
}

// nested(3) is "[[[1]]]"; with inside given, that text sits at the centre instead of 1.
std::string nested(std::size_t depth, const std::string& inside = "1") {
    return std::string(depth, '[') + inside + std::string(depth, ']');
}

TEST(JsonWire, ParseRefusesNestingBeyondTheLimitAndNulBytes) {
    struct Case {
        const char* name;
        std::string text;
        bool parses;
    };
    using namespace std::string_literals;
    // maximumNesting objects around one array nest 65 levels deep, one beyond the limit.
    const std::string deepObject = [] {
        std::string text;
        for (std::size_t i = 0; i < maximumNesting; ++i) text += R"({"a":)";
        text += "[1]";
        return text + std::string(maximumNesting, '}');
    }();
    // The NUL cases use the s suffix so the string keeps its bytes past the NUL. In the
    // escaped-quote case the brackets lie inside a string that \" does not close. In the sibling
    // case depth is the deepest path, 1 plus 63, not a sum.
    const Case cases[] = {
        {"at the limit", nested(maximumNesting), true},
        {"one beyond", nested(maximumNesting + 1), false},
        {"objects beyond", deepObject, false},
        {"brackets inside a string do not count", nested(maximumNesting, R"("[[[{{{\"[[[")"), true},
        {"an escaped quote does not end a string", "[\"\\\"" + std::string(100, '[') + "\"]", true},
        {"siblings are not depth", "[" + std::string(1000, ' ') + nested(10) + "," + nested(maximumNesting - 1) + "]",
         true},
        {"unbalanced opening only", std::string(1 << 20, '['), false},
        {"NUL after a whole value", "[1]\0junk"s, false},
        {"NUL after a value and space", "{} \0"s, false},
        {"NUL inside a string", "[\"a\0b\"]"s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.parses) {
            EXPECT_NO_THROW(parse(c.text));
        } else {
            EXPECT_THROW(parse(c.text), DecodeError);
        }
    }
    try {
        // This checks the message text; the "one beyond" case above already checks that the throw
        // happens.
        parse(nested(maximumNesting + 1));
    } catch (const DecodeError& error) {
        EXPECT_STREQ(error.what(), "The text nests arrays and objects deeper than 64 levels.");
    }
}

// Elements are handed over one at a time, in order, each as soon as it is
// read; a text beyond its limits is turned away before more is built.
TEST(JsonWire, ParseElementsHandsOverEachElementWithinItsLimits) {
    struct Case {
        const char* name;
        std::string text;
        // Limits are elements first, then values per element.
        ArrayLimits limits;
        std::vector<std::string> handed;  // each element's dump, in turn
        // A null pointer means the whole text should parse.
        const char* refused;              // "decode", "elements", "values" or nothing
    };
    const ArrayLimits roomy{10, 10};
    // The good elements handed before a failure show that elements stream out one by one. The
    // deep-nesting case hands out nothing, not even the leading 1, so depth is refused before any
    // element is built. The value counts work like this: {"a":[2,3]} is the object, key a, the
    // array, 2 and 3, which makes 5; with [2,3,4] it makes 6.
    const Case cases[] = {
        {"each kind of element", R"( [1, {"a":[2,3]}, [4], "s", null] )", roomy,
         {"1", R"({"a":[2,3]})", "[4]", "\"s\"", "null"}, nullptr},
        {"no elements", "[]", roomy, {}, nullptr},
        {"an object is no array", R"({"a":[1]})", roomy, {}, "decode"},
        {"a number is no array", "7", roomy, {}, "decode"},
        {"not JSON after good elements", "[1, 2,", roomy, {"1", "2"}, "decode"},
        {"nesting beyond the limit, refused unread", "[1," + nested(maximumNesting), roomy, {}, "decode"},
        {"as many elements as allowed", "[1,2]", {2, 1}, {"1", "2"}, nullptr},
        {"one element beyond", "[1,2,3]", {2, 1}, {"1", "2"}, "elements"},
        {"as many values as allowed: the element, its keys and values", R"([{"a":[2,3]}])", {1, 5},
         {R"({"a":[2,3]})"}, nullptr},
        {"one value beyond", R"([0, {"a":[2,3,4]}])", {2, 5}, {"0"}, "values"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> handed;
        std::string refused;
        try {
            parseElements(c.text, c.limits, [&](const Json& element) { handed.push_back(element.dump()); });
        } catch (const LimitError& error) {
            refused = error.limit() == LimitError::Limit::elements ? "elements" : "values";
        } catch (const DecodeError&) {
            refused = "decode";
        }
        EXPECT_EQ(handed, c.handed);
        // A null refused is compared as the empty text, meaning nothing was thrown.
        EXPECT_EQ(refused, c.refused ? c.refused : "");
    }
    // What the element handler throws ends the parse.
    int seen = 0;
    // The handler throws on the second element; seen ending at 2 shows the third was never handed
    // over.
    EXPECT_THROW(parseElements("[1,2,3]", roomy, [&](const Json&) { if (++seen == 2) throw DecodeError("no"); }),
                 DecodeError);
    EXPECT_EQ(seen, 2);
}

// A writer that counts an element's values as countValues does writes only
// what parseElements takes back under the same limit.
TEST(JsonWire, CountValuesIsTheCountParseElementsHoldsToItsLimit) {
    // For [[1,{}],{"b":{"c":null}}] the count is 9: both arrays, 1, {}, the outer object, key b,
    // the inner object, key c and null. Every count is at least 1, so count - 1 cannot wrap.
    for (const char* text : {"1", "null", R"("s")", "[]", "{}", R"({"a":[2,3]})", R"([[1,{}],{"b":{"c":null}}])",
                             R"({"k":"v","l":[],"m":{"n":[true,false]}})"}) {
        SCOPED_TRACE(text);
        const std::size_t count = countValues(parse(text));
        const std::string array = std::string("[") + text + "]";
        // The count is exact: a limit of count passes and a limit one lower is refused.
        EXPECT_NO_THROW(parseElements(array, {1, count}, [](const Json&) {}));
        EXPECT_THROW(parseElements(array, {1, count - 1}, [](const Json&) {}), LimitError);
    }
}

// Which JSON texts each value decoder accepts.
TEST(JsonWire, ValueDecodersAreStrict) {
    struct Case {
        const char* text;
        bool uint32, int32, int64, float32, float64;
    };
    // The integer decoders refuse 1.0 and 1e2 because of their form, not their value. 2147483648
    // fits u32 but not i32. The float decoder stops at the largest 32-bit float, 3.4028235e38.
    // 1e400 fits no double, so every decoder refuses it.
    const std::vector<Case> cases = {
        // text                    u32    i32    i64    f32    f64
        {"0",                      true,  true,  true,  true,  true},
        {"4294967295",             true,  false, true,  true,  true},
        {"4294967296",             false, false, true,  true,  true},
        {"-1",                     false, true,  true,  true,  true},
        {"2147483647",             true,  true,  true,  true,  true},
        {"2147483648",             true,  false, true,  true,  true},
        {"-2147483648",            false, true,  true,  true,  true},
        {"-2147483649",            false, false, true,  true,  true},
        {"9223372036854775807",    false, false, true,  true,  true},
        {"9223372036854775808",    false, false, false, true,  true},
        {"-9223372036854775809",   false, false, false, true,  true},
        {"1.5",                    false, false, false, true,  true},
        {"1.0",                    false, false, false, true,  true},
        {"1e2",                    false, false, false, true,  true},
        {"3.4028235e38",           false, false, false, true,  true},
        {"3.5e38",                 false, false, false, false, true},
        {"-3.5e38",                false, false, false, false, true},
        {"1e400",                  false, false, false, false, false},
        {"\"1\"",                  false, false, false, false, false},
        {"true",                   false, false, false, false, false},
        {"null",                   false, false, false, false, false},
        {"[1]",                    false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each decoder function converts to the std::function that decodes takes.
        EXPECT_EQ(decodes(decodeUInt32, c.text), c.uint32);
        EXPECT_EQ(decodes(decodeInt32, c.text), c.int32);
        EXPECT_EQ(decodes(decodeInt64, c.text), c.int64);
        EXPECT_EQ(decodes(decodeFloat, c.text), c.float32);
        EXPECT_EQ(decodes(decodeDouble, c.text), c.float64);
    }
    // Range boundaries also come back with their exact values.
    EXPECT_EQ(decodeUInt32(parse("4294967295")), 4294967295u);
    EXPECT_EQ(decodeInt32(parse("-2147483648")), std::numeric_limits<std::int32_t>::min());
    EXPECT_TRUE(decodes(decodeBool, "false"));
    // decodeBool takes only true and false, never a number.
    EXPECT_FALSE(decodes(decodeBool, "0"));
    EXPECT_FALSE(decodes(decodeString, "1"));
}

TEST(JsonWire, FloatsAreWrittenShortestAndReadBackExactly) {
    // The largest float, the smallest normal and the smallest denormal must all survive encodeLine
    // and parse bit for bit.
    for (float value : {4.1f, 0.1f, -7.25f, 869.525f, std::numeric_limits<float>::max(),
                        -std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
                        std::numeric_limits<float>::denorm_min()}) {
        SCOPED_TRACE(value);
        const auto line = encodeLine(Json{{"v", encodeFloat(value)}});
        ASSERT_TRUE(line);
        EXPECT_EQ(decodeFloat(parse(*line)["v"]), value);
    }
    // This is the shortest form, not the digits of the double the float widens to.
    EXPECT_EQ(encodeLine(Json{{"v", encodeFloat(4.1f)}}), R"({"v":4.1})");
}

TEST(JsonWire, UuidsAreReadInEitherCaseAndWrittenUpper) {
    const auto upper = Uuid::parse("0F8FAD5B-D9CB-469F-A165-70867728950E");
    ASSERT_TRUE(upper);
    // A lower-case text parses to the same value, while toString always writes upper case.
    EXPECT_EQ(Uuid::parse("0f8fad5b-d9cb-469f-a165-70867728950e"), upper);
    EXPECT_EQ(upper->toString(), "0F8FAD5B-D9CB-469F-A165-70867728950E");
    // Refused in turn: empty, 35 and 37 characters, a missing hyphen, a non-hex G, braces, a
    // misplaced hyphen, and a leading space.
    for (const char* bad : {"", "0F8FAD5B-D9CB-469F-A165-70867728950", "0F8FAD5B-D9CB-469F-A165-70867728950E0",
                            "0F8FAD5BD9CB-469F-A165-70867728950E0", "0F8FAD5B-D9CB-469F-A165-70867728950G",
                            "{F8FAD5B-D9CB-469F-A165-70867728950E}", "0F8FAD5B-D9CB-469F-A16570867728950E-",
                            " F8FAD5B-D9CB-469F-A165-70867728950E"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(Uuid::parse(bad), std::nullopt);
    }
    const auto a = Uuid::random(), b = Uuid::random();
    EXPECT_NE(a, b);
    // Position 14 is after 8 digits, a hyphen, 4 digits and a hyphen, so it is the version digit
    // of a version 4 UUID.
    EXPECT_EQ(a.toString()[14], '4');
}

TEST(JsonWire, InstantsHaveExactlyOneForm) {
    const auto instant = parseIso8601("2025-03-01T09:30:00Z");
    ASSERT_TRUE(instant);
    EXPECT_EQ(formatIso8601(*instant), "2025-03-01T09:30:00Z");
    // 999 milliseconds are dropped rather than rounded up, so only whole seconds are written.
    EXPECT_EQ(formatIso8601(*instant + std::chrono::milliseconds(999)), "2025-03-01T09:30:00Z");
    EXPECT_EQ(formatIso8601(Instant{}), "1970-01-01T00:00:00Z");
    // 2024 is a leap year; the 2025-02-29 case below is refused.
    EXPECT_TRUE(parseIso8601("2024-02-29T23:59:59Z"));
    EXPECT_TRUE(parseIso8601("2261-12-31T23:59:59Z"));
    EXPECT_TRUE(parseIso8601("1678-01-01T00:00:00Z"));
    // Besides range errors, these refuse a missing or lower-case Z, a space separator, a fraction,
    // an offset, a one-digit month, impossible dates and times, and a signed year.
    for (const char* bad : {"2025-03-01T09:30:00", "2025-03-01T09:30:00z", "2025-03-01 09:30:00Z",
                            "2025-03-01T09:30:00.5Z", "2025-03-01T09:30:00+00:00", "2025-3-01T09:30:00Z",
                            "2025-02-29T09:30:00Z", "2025-13-01T09:30:00Z", "2025-03-01T24:00:00Z",
                            "2025-03-01T09:60:00Z", "2025-03-01T09:30:60Z", "+025-03-01T09:30:00Z",
                            // beyond what an instant can hold
                            "9999-12-31T23:59:59Z", "0001-01-01T00:00:00Z"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(parseIso8601(bad), std::nullopt);
    }
}

TEST(JsonWire, RepairReplacesEachMaximalIllFormedSubpart) {
    const std::string r = "\xEF\xBF\xBD";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain · text", "plain · text"},
        {"\xFF", r},
        {"a\xC3", "a" + r},
        {"\xC3(", r + "("},
        {"\xE2\x82(", r + "("},  // a truncated sequence is one subpart
        {"\xF0\x80\x80", r + r + r},  // overlong lead: every byte stands alone
        {"\xED\xA0\x80", r + r + r},  // surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},  // beyond U+10FFFF
        {"\xC0\xAF", r + r},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
    };
    for (const auto& [input, expected] : cases) {
        SCOPED_TRACE(::testing::PrintToString(input));
        EXPECT_EQ(repairUtf8(input), expected);
        // Whatever the input, the repaired text is always well-formed.
        EXPECT_TRUE(isValidUtf8(repairUtf8(input)));
    }
    // A lead byte with nothing after it does not validate.
    EXPECT_FALSE(isValidUtf8("\xC3"));
}

// A text cut to a number of bytes is cut between characters, and stays
// well-formed.
TEST(JsonWire, Utf8PrefixCutsBetweenCharacters) {
    const std::string smile = "\xF0\x9F\x98\x80";  // four bytes
    const struct {
        std::string text;
        std::size_t maximumBytes;
        std::string prefix;
    } cases[] = {
        {"short", 10, "short"},
        {"exact", 5, "exact"},
        {"ascii", 3, "asc"},
        {"a" + smile, 4, "a"},
        {"a" + smile, 5, "a" + smile},
        {"caf\xC3\xA9", 4, "caf"},
        {smile + smile, 7, smile},
        {smile, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text) + " to " + std::to_string(c.maximumBytes));
        EXPECT_EQ(utf8Prefix(c.text, c.maximumBytes), c.prefix);
        EXPECT_TRUE(isValidUtf8(utf8Prefix(c.text, c.maximumBytes)));
    }
}

TEST(JsonWire, KeysFollowRequiredAndOptionalRules) {
    const auto object = parse(R"({"a":1,"n":null,"s":"x"})");
    // Missing and null are treated alike: required throws for both and optional yields nothing for
    // both. A present value of the wrong type throws either way.
    EXPECT_EQ(required<std::uint32_t>(object, "a"), 1u);
    EXPECT_THROW(required<std::uint32_t>(object, "missing"), DecodeError);
    EXPECT_THROW(required<std::uint32_t>(object, "n"), DecodeError);
    EXPECT_EQ(optional<std::uint32_t>(object, "missing"), std::nullopt);
    EXPECT_EQ(optional<std::uint32_t>(object, "n"), std::nullopt);
    EXPECT_THROW(optional<std::uint32_t>(object, "s"), DecodeError);

    Json out = Json::object();
    // An absent optional leaves the key out, while a present zero is still written; the optional
    // decides, not the value.
    put(out, "absent", std::optional<int>{});
    put(out, "zero", std::optional<std::int32_t>{0});
    EXPECT_EQ(encodeLine(out), R"({"zero":0})");
}

TEST(JsonWire, TextEnumerationsUseTheirOneTableBothWays) {
    // Cases come back in table order.
    EXPECT_EQ(enumCases<Shade>(), (std::array{Shade::light, Shade::dark}));
    EXPECT_EQ(enumText(Shade::dark), "dark");
    EXPECT_EQ(enumFromText<Shade>("light"), Shade::light);
    // Matching is exact: a different case, a trailing space and the empty text are all refused.
    for (const char* text : {"Light", "light ", ""}) EXPECT_EQ(enumFromText<Shade>(text), std::nullopt) << text;

    Json out = Json::object();
    put(out, "shade", Shade::dark);
    EXPECT_EQ(encodeLine(out), R"({"shade":"dark"})");
    EXPECT_EQ(required<Shade>(out, "shade"), Shade::dark);
    try {
        required<Shade>(parse(R"({"shade":"grey"})"), "shade");
        ADD_FAILURE() << "an unknown text decoded";
    } catch (const DecodeError& error) {
        // The prefix comes from rethrowUnderKey; the rest names the kind and lists the allowed
        // texts in table order.
        EXPECT_STREQ(error.what(), R"(Key "shade": "grey" is not a valid shade (one of light, dark).)");
    }
    // Enums travel only as their text, so the number 0 is refused.
    EXPECT_THROW(required<Shade>(parse(R"({"shade":0})"), "shade"), DecodeError);
}

TEST(JsonWire, RecordFieldsCodeEachKeyOnceBothWays) {
    // The absent label is left out and the remaining keys come out sorted.
    EXPECT_EQ(encodeLine(encodeFields(Pin{7, std::nullopt, Shade::dark}, pinFields)), R"({"number":7,"shade":"dark"})");
    // The number is at the u32 maximum, and the "/" in the label reads back unchanged.
    const Pin pin = decodeFields(parse(R"({"label":"a/b","number":4294967295,"shade":"light"})"), pinFields);
    EXPECT_EQ(pin.number, 4294967295u);
    EXPECT_EQ(pin.label, "a/b");
    // A null optional key reads as absent.
    EXPECT_EQ(decodeFields(parse(R"({"label":null,"number":1,"shade":"dark"})"), pinFields).label, std::nullopt);

    // Checked in list order: the first failing field is the one reported.
    const std::vector<std::pair<const char*, const char*>> failures = {
        {R"([])", "Expected an object"},
        {R"({"shade":"dark"})", R"(Missing required key "number".)"},
        {R"({"number":-1,"label":1})", R"(Key "number": )"},
        {R"({"number":1,"label":1})", R"(Key "label": )"},
        {R"({"number":1,"shade":null})", R"(Required key "shade" is null.)"},
    };
    // The list-order cases: the array fails requireObject, the missing number is reported even
    // though shade is present, and -1 for number is reported ahead of the bad label. A bad label
    // is reported once number decodes, and a null shade fails as required.
    for (const auto& [text, start] : failures) {
        try {
            decodeFields(parse(text), pinFields);
            ADD_FAILURE() << text << " decoded";
        } catch (const DecodeError& error) {
            EXPECT_TRUE(std::string(error.what()).starts_with(start)) << text << ": " << error.what();
        }
    }
}
