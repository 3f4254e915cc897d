/*
 * Tests the text helpers only by their outputs. It covers locale-aware folding of case and
 * diacritics, locale-free lowercasing, word capitalisation and trimming of horizontal whitespace.
 * It also covers a locale's natural sort order and checks that its sort keys order names the same
 * way. Table-driven loops stream each input with the failure, so the failing row can be found.
 */
#include "core/TextFolding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace valdrun::core::text;

namespace {

TEST(TextFoldingTest, FoldingRemovesCaseAndDiacriticsWithTheLocalesRules) {
    struct Case {
        std::string text, locale, folded;
    };
    // The same input may fold differently by locale, as the Turkish rows show, and ß expands to
    // two letters. Greek keeps the ordinary σ at the word's end.
    const std::vector<Case> cases = {
        {"Café", "en_US", "cafe"},
        {"CAFE", "en_US", "cafe"},
        {"Café Büro", "de_DE", "cafe buro"},
        {"Ångström Øre", "sv_SE", "angstrom øre"},  // ø is a letter of its own, not o with a mark
        {"STRASSE", "de_DE", "strasse"},
        {"Straße", "de_DE", "strasse"},
        {"ΣΟΦΟΣ", "el_GR", "σοφοσ"},
        {"Ďábelský kůň", "cs_CZ", "dabelsky kun"},
        {"ISTANBUL", "en_US", "istanbul"},
        {"ISTANBUL", "tr_TR", "ıstanbul"},  // Turkish capital I is the dotless i
        {"İzmir", "tr_TR", "izmir"},
        {"İzmir", "en_US", "izmir"},
        {"", "en_US", ""},
        {"living room 2", "en_US", "living room 2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(foldCaseAndDiacritics(c.text, c.locale), c.folded) << c.text << " in " << c.locale;
    }
}

// Lowercasing takes no locale, so "I" always becomes "i", and a capital sigma ending a word
// becomes the final ς, unlike in folding.
TEST(TextFoldingTest, LowercasingIsFullUnicodeAndIgnoresTheLocale) {
    EXPECT_EQ(lowercased("LOCAL."), "local.");
    EXPECT_EQ(lowercased("ÉCOLE.Local"), "école.local");
    EXPECT_EQ(lowercased("ΣΟΦΟΣ"), "σοφος");  // final sigma
    EXPECT_EQ(lowercased("I"), "i");
}

TEST(TextFoldingTest, CapitalisationAndTrimming) {
    EXPECT_EQ(capitalizedWords("my printer"), "My Printer");
    EXPECT_EQ(capitalizedWords("AIRPLAY"), "Airplay");
    EXPECT_EQ(capitalizedWords("élan  vital"), "Élan  Vital");
    EXPECT_EQ(capitalizedWords(""), "");

    // No-break space and ideographic space are trimmed along with ASCII spaces and tabs.
    EXPECT_EQ(trimSpacesAndTabs("\t\u00A0 adisk \u3000"), "adisk");
    EXPECT_EQ(trimSpacesAndTabs("\nx\n"), "\nx\n");  // line breaks are not trimmed
    EXPECT_EQ(trimSpacesAndTabs(" \t "), "");
    EXPECT_EQ(trimSpacesAndTabs("a b"), "a b");
}

TEST(TextFoldingTest, LocalizedStandardOrderIsNumericAndFollowsTheLocale) {
    const LocalizedStandardComparator german("de_DE");
    // Expected German order: case is ignored first (apple before Tag), Ä sorts as a form of A, and
    // numbers compare by value (Tag 2 before tag 10). Lowercase comes first only when names differ
    // in nothing else.
    std::vector<std::string> names = {"Zebra", "tag 10", "Ähre", "Tag 2", "apple", "Apple", "Äpfel", "Tag 1"};
    std::stable_sort(names.begin(), names.end(), german);
    EXPECT_EQ(names, (std::vector<std::string>{"Ähre", "Äpfel", "apple", "Apple", "Tag 1", "Tag 2", "tag 10", "Zebra"}));

    // Swedish sorts Ä after Z.
    const LocalizedStandardComparator swedish("sv_SE");
    EXPECT_TRUE(german.compare("Ähre", "Zebra") < 0);
    EXPECT_TRUE(swedish.compare("Ähre", "Zebra") > 0);

    EXPECT_TRUE(german.compare("Kitchen", "Kitchen") == 0);
    EXPECT_TRUE(german.compare("kitchen", "Kitchen") != 0);  // only identical names tie
    EXPECT_TRUE(german.compare("Speaker 9", "Speaker 10") < 0);

    const LocalizedStandardComparator copy = swedish;
    EXPECT_TRUE(copy.compare("Ähre", "Zebra") > 0);
}

TEST(TextFoldingTest, SortKeysOrderLikeTheComparator) {
    const LocalizedStandardComparator german("de_DE");
    const std::vector<std::string> names = {"Zebra", "tag 10", "Ähre", "Tag 2", "apple", "Apple", "Äpfel", "Tag 1",
                                            "",      "Kitchen", "kitchen", "Speaker 9", "Speaker 10", "a\xff", "日本",
                                            std::string(200, 'x')};
    for (const auto& a : names) {
        for (const auto& b : names) {
            // Converting the key comparison to std::weak_ordering lets it be compared directly
            // with compare's result. Every ordered pair is checked, including the empty name,
            // bytes that are not UTF-8, CJK text and a 200-byte name.
            EXPECT_TRUE(std::weak_ordering(german.sortKey(a) <=> german.sortKey(b)) == german.compare(a, b)) << a << " / " << b;
        }
    }
}

}  // namespace
