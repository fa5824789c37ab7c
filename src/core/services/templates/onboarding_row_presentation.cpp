/*
 * Flattens a scripted row into the record the gallery draws from. The content variant is visited
 * first because it sets the kind, and isAuthored reads that kind to decide whether author,
 * worked-for and chip are filled in. Text, structured, table and source card rows yield just their
 * kind, so their content must still be read from the row.
 */
#include "core/services/templates/onboarding_row_presentation.h"

#include <type_traits>

#include "core/platform/text/text.h"

namespace velnor {

namespace {

using Row = OnboardingChatRow;

void applyAuthor(OnboardingRowPresentation& out, const Row& row) {
    if (!row.author)
        return;
    out.hasAuthor = true;
    // The lambda is instantiated for both author types, so the branch must be if constexpr: a
    // human has no caption and an agent has no role.
    std::visit(
        [&](const auto& author) {
            using A = std::decay_t<decltype(author)>;
            out.authorName = author.name;
            if constexpr (std::is_same_v<A, Row::HumanAuthor>) {
                out.authorAvatar = author.avatar;
                // An empty role is treated like a missing one, which keeps authorDetail unset
                // rather than blank.
                if (author.role && !author.role->empty())
                    out.authorDetail = author.role;
            } else {
                // Agents leave authorAvatar at its neutral default.
                out.authorIsAgent = true;
                if (author.caption && !author.caption->empty())
                    out.authorDetail = author.caption;
            }
        },
        *row.author);
}

}  // namespace

OnboardingRowPresentation presentOnboardingRow(const Row& row) {
    OnboardingRowPresentation out;
    std::visit(
        [&](const auto& content) {
            using C = std::decay_t<decltype(content)>;
            if constexpr (std::is_same_v<C, Row::Text>) {
                out.kind = OnboardingRowKind::text;
            } else if constexpr (std::is_same_v<C, OnboardingStructuredBody>) {
                out.kind = OnboardingRowKind::structured;
            } else if constexpr (std::is_same_v<C, OnboardingTableBlock>) {
                out.kind = OnboardingRowKind::table;
            } else if constexpr (std::is_same_v<C, Row::Event>) {
                out.kind = OnboardingRowKind::event;
                out.eventText = content.text;
                // front() on an empty vector is undefined, so an event without seeds leaves
                // eventSeed unset.
                if (!content.agentSeeds.empty())
                    out.eventSeed = content.agentSeeds.front();
            } else if constexpr (std::is_same_v<C, Row::TaskChip>) {
                out.kind = OnboardingRowKind::taskChip;
                out.chipState = content.state;
                out.chipTitle = content.title;
            } else if constexpr (std::is_same_v<C, OnboardingSourceCard>) {
                out.kind = OnboardingRowKind::sourceCard;
            } else {
                // The last branch takes whatever type is left. A new Content alternative therefore
                // stops the build here instead of being drawn as an authorization.
                static_assert(std::is_same_v<C, WorkspaceAuthorization>);
                out.kind = OnboardingRowKind::taskChip;
                // Any status other than authorized reads as needing access.
                out.chipState = content.status == WorkspaceAuthorization::Status::authorized
                                    ? "Authorized"
                                    : "Needs access";
                out.chipTitle = content.agentName + " \u00B7 " + content.provider;
            }
        },
        row.content);
    // Bare rows ignore author, worked-for and chip; a message row shows the last two whether or
    // not it has an author.
    if (out.isAuthored()) {
        applyAuthor(out, row);
        out.workedFor = row.workedFor;
        out.agentChip = row.agentChip;
    }
    return out;
}

std::string onboardingMetaLabel(std::string_view label) {
    return text::uppercased(label);
}

}  // namespace velnor
