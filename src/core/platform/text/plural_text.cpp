/*
 * Joins a count to one of two noun forms, chosen by ICU's plural rules for the locale.
 */
#include "core/platform/text/plural_text.h"

#include <memory>

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

namespace velnor {

std::string countedNoun(std::int64_t count, std::string_view one, std::string_view other,
                        std::string_view locale) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale where =
        locale.empty() ? icu::Locale::getDefault() : icu::Locale(std::string(locale).c_str());
    std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(where, status));
    // Plain English counting decides if ICU has no rules to give. Otherwise the keyword overrides
    // it: French also calls 0 "one", while Polish "few" takes `other`.
    bool isOne = count == 1;
    if (rules && U_SUCCESS(status)) {
        std::string keyword;
        rules->select(static_cast<int32_t>(count)).toUTF8String(keyword);
        isOne = keyword == "one";
    }
    return std::to_string(count) + " " + std::string(isOne ? one : other);
}

}  // namespace velnor
