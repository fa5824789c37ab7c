#pragma once

// A counted noun in the plural form the locale's rules pick for the count (ICU underneath):
// English says "1 Skill" and "0 Skills", other languages pick among their own forms.

#include <cstdint>
#include <string>
#include <string_view>

namespace velnor {

// `count`, a space and the form for it: `one` where the locale's rules call the count "one",
// `other` for every other count. An empty locale is the process's default.
std::string countedNoun(std::int64_t count, std::string_view one, std::string_view other,
                        std::string_view locale = {});

}  // namespace velnor
