#pragma once

// How one scripted row of a template conversation is drawn in the gallery: message rows (text, a
// structured body, a table) with avatar, name line and bubble; every other row bare, as an event
// line, a task chip (authorizations too) or a source card. Texts are kept exactly as written.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/design/color.h"
#include "core/services/templates/onboarding_template.h"

namespace velnor {

enum class OnboardingRowKind { text, structured, table, event, taskChip, sourceCard };

constexpr auto enumNames(OnboardingRowKind) {
    using K = OnboardingRowKind;
    return std::array{std::pair{K::text, "text"},           std::pair{K::structured, "structured"},
                      std::pair{K::table, "table"},         std::pair{K::event, "event"},
                      std::pair{K::taskChip, "taskChip"},   std::pair{K::sourceCard, "sourceCard"}};
}

struct OnboardingRowPresentation {
    OnboardingRowKind kind = OnboardingRowKind::text;
    // Message rows only: the author line and what follows the content inside the bubble.
    bool hasAuthor = false;
    bool authorIsAgent = false;
    std::string authorName;
    std::optional<std::string> authorDetail;  // a human's role or an agent's caption, never empty
    WorkspaceMember::AvatarStyle authorAvatar = WorkspaceMember::AvatarStyle::neutral;
    std::optional<std::string> workedFor;
    std::optional<std::string> agentChip;
    // Event lines: the text and the one avatar drawn (the first seed).
    std::string eventText;
    std::optional<std::string> eventSeed;
    // Task chips and authorizations: the state label and the chip's title.
    std::optional<std::string> chipState;
    std::string chipTitle;

    bool isAuthored() const {
        return kind == OnboardingRowKind::text || kind == OnboardingRowKind::structured ||
               kind == OnboardingRowKind::table;
    }
    bool operator==(const OnboardingRowPresentation&) const = default;
};

OnboardingRowPresentation presentOnboardingRow(const OnboardingChatRow& row);

// A meta column's label as the card shows it: in capitals, whatever the script wrote.
std::string onboardingMetaLabel(std::string_view label);

// The source card keeps a light surface in both appearances, so its texts take fixed dark inks.
struct OnboardingSourceCardColors {
    static constexpr Color kicker = Color::rgb(0.72, 0.52, 0.20);
    static constexpr Color fill = Color::rgb(1.0, 0.985, 0.955);
    static constexpr Color stroke = Color::rgb(0.93, 0.83, 0.62, 0.55);
    static constexpr Color ink = Color::rgb(0.110, 0.110, 0.118);           // title, body, values
    static constexpr Color secondaryInk = Color::rgb(0.31, 0.31, 0.34);  // provenance, tag
    static constexpr Color mutedInk = Color::rgb(0.36, 0.36, 0.39);      // timestamp, meta labels
};

}  // namespace velnor
