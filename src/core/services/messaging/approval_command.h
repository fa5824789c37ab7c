#pragma once

// An approval answer recognised in an inbound text: a yes or no word followed by the code of the
// approval it answers, or the word alone.

#include <optional>
#include <string>
#include <string_view>

namespace velnor {

struct ApprovalCommand {
    enum class Kind { approve, reject, ambiguous };

    Kind kind = Kind::ambiguous;
    std::string code;  // upper case; empty for ambiguous

    static ApprovalCommand approve(std::string code) { return {Kind::approve, std::move(code)}; }
    static ApprovalCommand reject(std::string code) { return {Kind::reject, std::move(code)}; }
    static ApprovalCommand ambiguous() { return {Kind::ambiguous, {}}; }

    // Nothing when the first word is no yes or no word. A yes or no word without a second word
    // that could be a code (six letters and numbers, at least one a number) is ambiguous.
    static std::optional<ApprovalCommand> parse(std::string_view text);

    bool operator==(const ApprovalCommand&) const = default;
};

}  // namespace velnor
