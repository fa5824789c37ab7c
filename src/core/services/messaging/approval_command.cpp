/*
 * Reads an approval answer from the first two words of a text and ignores the rest. The first word
 * selects approve or reject, and the second must look like a code, or the answer is ambiguous.
 * Whether the code belongs to a live approval is not checked here.
 */
#include "core/services/messaging/approval_command.h"

#include <array>
#include <vector>

#include "core/platform/text/text.h"

namespace velnor {

namespace {

// Lower case, because parse lowers the first word before looking it up.
constexpr std::array kApproveWords{"approve", "approved", "yes", "y",
                                   "ok",      "okay",     "go",  "confirm"};
constexpr std::array kRejectWords{"reject", "rejected", "no", "n", "cancel", "stop", "deny"};

// Strips the ends only: "yes!" becomes "yes", while "o.k" stays as it is and is no known word.
std::string_view stripPunctuation(std::string_view word) {
    const auto isMark = [](char c) { return c == ':' || c == ',' || c == '.' || c == '!'; };
    while (!word.empty() && isMark(word.front()))
        word.remove_prefix(1);
    while (!word.empty() && isMark(word.back()))
        word.remove_suffix(1);
    return word;
}

template <std::size_t N>
bool contains(const std::array<const char*, N>& words, std::string_view word) {
    for (const char* candidate : words)
        if (word == candidate)
            return true;
    return false;
}

bool isCode(std::string_view code) {
    const std::u32string points = text::toCodePoints(code);
    if (points.size() != 6)
        return false;
    // Without a number the word is no code, so "please" in "yes please" is not taken for one
    // despite its six letters.
    bool hasNumber = false;
    for (char32_t c : points) {
        const auto category = text::category(c);
        if (category == text::Category::number)
            hasNumber = true;
        else if (category != text::Category::letter)
            return false;
    }
    return hasNumber;
}

}  // namespace

std::optional<ApprovalCommand> ApprovalCommand::parse(std::string_view input) {
    const std::string trimmed = text::trimmed(input);
    // These are views into trimmed, which must stay alive and unchanged while they are used.
    std::vector<std::string_view> words;
    std::string_view rest = trimmed;
    while (!rest.empty()) {
        const auto end = rest.find_first_of(" \n");
        const auto word = rest.substr(0, end);
        if (!word.empty())
            words.push_back(word);
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    if (words.empty())
        return std::nullopt;
    // Copied into a string because stripPunctuation returns a view into the lower-cased temporary,
    // which is gone after this statement.
    const std::string keyword(stripPunctuation(text::lowercased(words[0])));
    Kind kind;
    if (contains(kApproveWords, keyword))
        kind = Kind::approve;
    else if (contains(kRejectWords, keyword))
        kind = Kind::reject;
    else
        return std::nullopt;
    if (words.size() == 1)
        return ambiguous();
    // "Yes: ab12cd!" arrives here as "ab12cd!" and gives an approve command with the code
    // "AB12CD".
    std::string code = text::uppercased(stripPunctuation(words[1]));
    if (!isCode(code))
        return ambiguous();
    return ApprovalCommand{kind, std::move(code)};
}

}  // namespace velnor
