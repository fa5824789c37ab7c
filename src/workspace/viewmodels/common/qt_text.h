#pragma once

// Text from the core (UTF-8 in std::string) as Qt holds it. The one conversion every view model
// uses, so a string_view that is not null-terminated is read by its length, never past it.

#include <QString>
#include <string_view>

namespace velnor {

inline QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace velnor
