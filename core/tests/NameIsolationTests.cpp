/*
 * Checks isolatedName. A name holding right-to-left letters or digits, right-to-left marks,
 * embeddings, overrides or isolates is wrapped in FIRST STRONG ISOLATE and POP DIRECTIONAL
 * ISOLATE, so it cannot reorder the text around it. Any other name passes through byte for byte.
 * Inside a wrapped name, isolates left open are closed and stray closing isolates are dropped, so
 * the wrapper stays balanced.
 */
#include "core/NameIsolation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace valdrun::core;

namespace {

// FIRST STRONG ISOLATE and POP DIRECTIONAL ISOLATE around a name.
std::string isolated(const std::string& name) { return "\u2068" + name + "\u2069"; }

TEST(NameIsolationTest, OnlyNamesThatCouldReorderTheTextAroundThemAreIsolated) {
    struct Case {
        std::string what, name, shown;
    };
    const std::vector<Case> cases = {
        {"a plain name", "Hiker", "Hiker"},
        {"no name", "", ""},
        {"markup, shown as text", "Hiker <b>Anna</b>", "Hiker <b>Anna</b>"},
        {"letters with marks, digits, punctuation", "Café Büro 2 · (ø)", "Café Büro 2 · (ø)"},
        {"left-to-right letters of other scripts", "東京 Ελλάδα Москва", "東京 Ελλάδα Москва"},
        {"emoji", "Bike 🚲", "Bike 🚲"},
        {"a left-to-right mark", "A\u200eB", "A\u200eB"},
        {"right-to-left override", "\u202eRTL", isolated("\u202eRTL")},
        {"left-to-right override", "\u202dx", isolated("\u202dx")},
        {"an embedding and its pop", "\u202bx\u202c", isolated("\u202bx\u202c")},
        {"Hebrew", "שלום", isolated("שלום")},
        {"Arabic among Latin", "Bob مرحبا 2", isolated("Bob مرحبا 2")},
        {"Arabic-Indic digits", "١٢٣", isolated("١٢٣")},
        {"a right-to-left mark", "Bob\u200f", isolated("Bob\u200f")},
        {"an isolate the name closes", "a\u2067b\u2069c", isolated("a\u2067b\u2069c")},
        {"an isolate left open is closed", "\u2067x", isolated("\u2067x\u2069")},
        {"two left open", "\u2066a\u2068b", isolated("\u2066a\u2068b\u2069\u2069")},
        {"a closing isolate opened by no one is left out", "a\u2069\u202eb", isolated("a\u202eb")},
        {"ill-formed bytes are kept", "\xff\u202e", isolated("\xff\u202e")},
        {"ill-formed bytes alone", "\xff\xfe", "\xff\xfe"},
    };
    // A left-to-right mark alone leaves a name unwrapped while a right-to-left mark wraps it, and
    // ill-formed bytes are kept but never cause wrapping on their own.
    for (const auto& c : cases) EXPECT_EQ(isolatedName(c.name), c.shown) << c.what;
}

}  // namespace
