#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/platform/json/json_support.h"

namespace velnor {

// Turns what a person typed or pasted into canonical invitation addresses, or says exactly why an
// address is refused; masks addresses for display. Pure; callable from any thread.
namespace InviteEmailNormalizer {

// Lengths count user-perceived characters.
inline constexpr std::size_t maximumLength = 254;
inline constexpr std::size_t maximumLocalLength = 64;

enum class Failure { empty, tooLong, missingAt, malformed, unsafeCharacters };
constexpr auto enumNames(Failure) {
    using enum Failure;
    return std::array{std::pair{empty, "empty"}, std::pair{tooLong, "tooLong"},
                      std::pair{missingAt, "missingAt"}, std::pair{malformed, "malformed"},
                      std::pair{unsafeCharacters, "unsafeCharacters"}};
}

// Either the normalized address or why it was refused.
struct Result {
    std::variant<std::string, Failure> value;

    bool isSuccess() const { return std::holds_alternative<std::string>(value); }
    const std::string* address() const { return std::get_if<std::string>(&value); }
    const Failure* failure() const { return std::get_if<Failure>(&value); }
    bool operator==(const Result&) const = default;
};

Result normalize(std::string_view raw);
// Candidate addresses of a text cut at commas, semicolons, white space and line breaks; empty
// pieces dropped, the others returned untouched.
std::vector<std::string> split(std::string_view text);
// The first character of the local part, "***@" and the domain; "***" without an "@".
std::string mask(std::string_view email);

}  // namespace InviteEmailNormalizer

// Idempotency keys of team-access mutations: "inv_" and a new UUID's 32 lower-case hexadecimal
// digits. Callers that repeat a request keep the key they drew.
namespace InviteIdempotencyKey {
std::string make();
}

}  // namespace velnor
