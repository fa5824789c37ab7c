#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

namespace velnor {

// A value that must never be shown: access tokens, refresh tokens, client keys, one-time codes.
//
// Formatting (fmt, the log facade, iostreams, GoogleTest output) prints "<redacted>", so holding
// a token as `Secret<std::string>` makes logging it by accident harmless. The value is reached
// only through `reveal()`, which marks every place that really uses it (an Authorization header,
// a keychain write). There is deliberately no JSON conversion: encoders reveal explicitly.
template <typename T>
class Secret {
  public:
    Secret() = default;
    explicit Secret(T value) : value_(std::move(value)) {}

    const T& reveal() const noexcept { return value_; }
    T& reveal() noexcept { return value_; }

    bool operator==(const Secret&) const = default;

  private:
    T value_{};
};

using SecretString = Secret<std::string>;

inline constexpr std::string_view redactedText = "<redacted>";

template <typename T>
std::ostream& operator<<(std::ostream& out, const Secret<T>&) {
    return out << redactedText;
}

}  // namespace velnor

template <typename T>
struct fmt::formatter<velnor::Secret<T>> : fmt::formatter<std::string_view> {
    template <typename FormatContext>
    auto format(const velnor::Secret<T>&, FormatContext& ctx) const {
        return fmt::formatter<std::string_view>::format(velnor::redactedText, ctx);
    }
};
