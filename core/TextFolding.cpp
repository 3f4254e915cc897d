/*
 * Wraps ICU for texts that are shown, searched and sorted. Each function converts UTF-8 into ICU's
 * UTF-16 string, works there by code point, and converts back. Folding lower-cases and case-folds,
 * then drops nonspacing marks between NFD and NFC normalisation. LocalizedStandardComparator owns
 * one configured collator, cloned on copy, and serves both pairwise comparisons and byte sort
 * keys.
 */
#include "core/TextFolding.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <stdexcept>

namespace valdrun::core::text {

namespace {

icu::UnicodeString fromUtf8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// An empty name stands for ICU's default locale.
icu::Locale localeNamed(const std::string& name) {
    return name.empty() ? icu::Locale::getDefault() : icu::Locale(name.c_str());
}

// Gives NFD when `decompose` is true, else NFC. The instance is ICU's shared one and is not owned
// here; failing to load it throws instead of handing on a null reference.
const icu::Normalizer2& normalizer(bool decompose) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* instance =
        decompose ? icu::Normalizer2::getNFDInstance(status) : icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status) || instance == nullptr) throw std::runtime_error("ICU normalisation data is missing.");
    return *instance;
}

// Decomposes, drops the combining marks that carry accents, and recomposes.
icu::UnicodeString withoutDiacritics(const icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString decomposed = normalizer(true).normalize(text, status);
    if (U_FAILURE(status)) throw std::runtime_error("ICU could not decompose a text.");
    icu::UnicodeString stripped;
    // Steps by code point, with U16_LENGTH giving 2 for a surrogate pair, so no pair is split.
    // Only category Mn is dropped: "é" as "e" plus U+0301 becomes "e", while spacing and enclosing
    // marks stay.
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK) stripped.append(c);
        i += U16_LENGTH(c);
    }
    const icu::UnicodeString composed = normalizer(false).normalize(stripped, status);
    if (U_FAILURE(status)) throw std::runtime_error("ICU could not compose a text.");
    return composed;
}

// Matches a tab and the Zs space separators (plain and no-break spaces) but no line breaks, so a
// trailing newline survives trimming.
bool isSpaceOrTab(UChar32 c) {
    return c == '\t' || u_charType(c) == U_SPACE_SEPARATOR;
}

}  // namespace

std::string foldCaseAndDiacritics(std::string_view text, const std::string& locale) {
    icu::UnicodeString folded = fromUtf8(text);
    // Lower-casing with the locale first gives the language's own mapping of
    // I/İ; case folding then also merges forms that only differ by case in
    // other ways ("ß" and "SS", final and medial sigma).
    folded.toLower(localeNamed(locale));
    folded.foldCase(U_FOLD_CASE_DEFAULT);
    return toUtf8(withoutDiacritics(folded));
}

std::string lowercased(std::string_view text) {
    icu::UnicodeString value = fromUtf8(text);
    // The root locale gives the same mapping whatever the user's language, so "I" becomes "i" and
    // never a dotless i.
    value.toLower(icu::Locale::getRoot());
    return toUtf8(value);
}

std::string capitalizedWords(std::string_view text) {
    const icu::UnicodeString value = fromUtf8(text);
    icu::UnicodeString out;
    int32_t i = 0;
    while (i < value.length()) {
        const UChar32 c = value.char32At(i);
        if (u_isUWhiteSpace(c)) {
            out.append(c);
            i += U16_LENGTH(c);
            continue;
        }
        int32_t end = i;
        while (end < value.length() && !u_isUWhiteSpace(value.char32At(end))) end += U16_LENGTH(value.char32At(end));
        // A word is a maximal run of non-whitespace, and U_TITLECASE_WHOLE_STRING treats it as one
        // unit, so "hELLO-wORLD" becomes "Hello-world" and the hyphen starts no new word.
        icu::UnicodeString word(value, i, end - i);
        // One word at a time: its first letter in title case, the rest lower case.
        word.toTitle(nullptr, icu::Locale::getRoot(), U_TITLECASE_WHOLE_STRING);
        out.append(word);
        i = end;
    }
    return toUtf8(out);
}

std::string trimSpacesAndTabs(std::string_view text) {
    const icu::UnicodeString value = fromUtf8(text);
    int32_t start = 0;
    int32_t end = value.length();
    while (start < end && isSpaceOrTab(value.char32At(start))) start += U16_LENGTH(value.char32At(start));
    while (end > start) {
        // moveIndex32 steps back one whole code point, so a trailing supplementary character is
        // tested whole, not by its low surrogate; "\t a\n " trims to "a\n".
        const int32_t last = value.moveIndex32(end, -1);
        if (!isSpaceOrTab(value.char32At(last))) break;
        end = last;
    }
    return toUtf8(icu::UnicodeString(value, start, end - start));
}

LocalizedStandardComparator::LocalizedStandardComparator(const std::string& locale) {
    UErrorCode status = U_ZERO_ERROR;
    collator_.reset(icu::Collator::createInstance(localeNamed(locale), status));
    if (U_FAILURE(status) || !collator_) throw std::runtime_error("ICU has no collation for locale \"" + locale + "\".");
    // Numeric collation orders digit runs by their value, so "item 9" sorts before "item 10".
    collator_->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    // Identical strength: texts that only differ in ways the collation ignores
    // are still ordered by code point, so only identical texts tie.
    collator_->setStrength(icu::Collator::IDENTICAL);
    // setStrength takes no status, so this check also covers a failed setAttribute.
    if (U_FAILURE(status)) throw std::runtime_error("ICU could not set up numeric collation.");
}

LocalizedStandardComparator::~LocalizedStandardComparator() = default;

// A copy clones the collator so that each comparator owns its own; the assignment below keeps the
// existing collator on self-assignment.
LocalizedStandardComparator::LocalizedStandardComparator(const LocalizedStandardComparator& other)
    : collator_(other.collator_->clone()) {}

LocalizedStandardComparator& LocalizedStandardComparator::operator=(const LocalizedStandardComparator& other) {
    if (this != &other) collator_.reset(other.collator_->clone());
    return *this;
}

LocalizedStandardComparator::LocalizedStandardComparator(LocalizedStandardComparator&&) noexcept = default;
LocalizedStandardComparator& LocalizedStandardComparator::operator=(LocalizedStandardComparator&&) noexcept = default;

std::weak_ordering LocalizedStandardComparator::compare(std::string_view a, std::string_view b) const {
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result =
        collator_->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                               icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    if (U_FAILURE(status)) throw std::runtime_error("ICU could not compare two texts.");
    if (result == UCOL_LESS) return std::weak_ordering::less;
    if (result == UCOL_GREATER) return std::weak_ordering::greater;
    return std::weak_ordering::equivalent;
}

std::string LocalizedStandardComparator::sortKey(std::string_view text) const {
    const icu::UnicodeString value = fromUtf8(text);
    std::string key(64, '\0');
    // getSortKey returns the length it needs, counting a terminating zero. A 100-byte key first
    // returns 100 against the 64-byte buffer, the buffer grows to 100, and the second call fits
    // and is cut to 99 bytes.
    for (;;) {
        const int32_t length = collator_->getSortKey(value, reinterpret_cast<uint8_t*>(key.data()),
                                                     static_cast<int32_t>(key.size()));
        if (length == 0) throw std::runtime_error("ICU could not make a sort key.");
        if (static_cast<std::size_t>(length) <= key.size()) {
            key.resize(static_cast<std::size_t>(length) - 1);  // without the terminating zero
            return key;
        }
        key.resize(static_cast<std::size_t>(length));
    }
}

}  // namespace valdrun::core::text
