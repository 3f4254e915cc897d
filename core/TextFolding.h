#pragma once

#include <compare>
#include <memory>
#include <string>
#include <string_view>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Collator;
U_NAMESPACE_END

// Locale-aware text operations for names shown to people: folding for merge
// keys, word capitalisation, and the "localized standard" order of names in
// lists. All texts are UTF-8; ill-formed bytes read as U+FFFD.
//
// A locale is given by its ICU/POSIX name ("de_DE", "tr", "en_US"); the empty
// name means the process's default locale, which ICU takes from LC_ALL /
// LC_MESSAGES / LANG at first use.
namespace valdrun::core::text {

// Removes case distinctions (with the locale's rules, so a Turkish dotted
// capital I folds to "i") and diacritics: "Café" and "CAFE" both give "cafe".
std::string foldCaseAndDiacritics(std::string_view text, const std::string& locale = {});

// Full Unicode lower-casing with the root locale's rules ("ẞ" → "ß", "Σ" → "σ").
std::string lowercased(std::string_view text);

// Upper-cases the first letter of every word and lower-cases the rest
// ("my printer" → "My Printer", "AIRPLAY" → "Airplay"). Words are separated
// by white space only: "home-assistant" gives "Home-assistant".
std::string capitalizedWords(std::string_view text);

// Removes Unicode space separators (category Zs) and tabs from both ends; line
// breaks are kept.
std::string trimSpacesAndTabs(std::string_view text);

// The order in which lists show names: the locale's collation, digit runs
// compared by numeric value ("Tag 2" before "Tag 10"), case and accents as
// later tie-breakers; only identical texts compare equal.
//
// Holds an ICU collator, which is costly to make: keep one for a whole sort.
// One comparator must not be used from two threads at once; copy it instead.
class LocalizedStandardComparator {
public:
    explicit LocalizedStandardComparator(const std::string& locale = {});
    ~LocalizedStandardComparator();
    LocalizedStandardComparator(const LocalizedStandardComparator& other);
    LocalizedStandardComparator& operator=(const LocalizedStandardComparator& other);
    LocalizedStandardComparator(LocalizedStandardComparator&&) noexcept;
    LocalizedStandardComparator& operator=(LocalizedStandardComparator&&) noexcept;

    std::weak_ordering compare(std::string_view a, std::string_view b) const;
    // Strict "ordered before", for std::stable_sort and friends.
    bool operator()(std::string_view a, std::string_view b) const { return compare(a, b) < 0; }

    // A byte string whose plain byte order (std::string's <) is this
    // comparator's order of the texts: for sorting many times over the same
    // names, each compared without the collator.
    std::string sortKey(std::string_view text) const;

private:
    std::unique_ptr<icu::Collator> collator_;
};

}  // namespace valdrun::core::text
