#include "core/services/templates/script_rows.h"

#include "core/services/templates/human_cast_catalog.h"

namespace velnor {

namespace {

OnboardingChatRow row(std::string id, std::optional<OnboardingChatRow::Author> author,
                      OnboardingChatRow::Content content, std::optional<std::string> worked,
                      std::int64_t day, std::string at, std::vector<OnboardingReaction> reactions) {
    OnboardingChatRow r;
    r.id = std::move(id);
    r.author = std::move(author);
    r.content = std::move(content);
    r.workedFor = std::move(worked);
    r.dayOffset = day;
    r.clockTime = std::move(at);
    r.reactions = std::move(reactions);
    return r;
}

std::vector<OnboardingSourceCardMeta> metaLines(Script::Pairs pairs) {
    std::vector<OnboardingSourceCardMeta> out;
    out.reserve(pairs.size());
    for (auto& [label, value] : pairs)
        out.push_back({std::move(label), std::move(value)});
    return out;
}

}  // namespace

OnboardingChatRow Script::event(std::string id, std::int64_t day, std::string at, std::string text,
                                std::vector<std::string> agents) {
    return row(std::move(id), std::nullopt,
               OnboardingChatRow::Event{std::move(text), std::move(agents)}, std::nullopt, day,
               std::move(at), {});
}

OnboardingChatRow Script::person(std::string id, std::string name, std::int64_t day, std::string at,
                                 std::string text, std::optional<std::string> role,
                                 std::vector<OnboardingReaction> reactions) {
    OnboardingChatRow::HumanAuthor author;
    if (const auto* cast = HumanCastCatalog::member(name)) {
        author = {std::move(name), cast->role, cast->avatarStyle};
    } else {
        author = {std::move(name), role ? std::move(*role) : std::string(fallbackRole),
                  WorkspaceMember::AvatarStyle::blue};
    }
    return row(std::move(id), std::move(author), OnboardingChatRow::Text{std::move(text)},
               std::nullopt, day, std::move(at), std::move(reactions));
}

OnboardingChatRow Script::agent(std::string id, std::string name, std::int64_t day, std::string at,
                                std::string text, std::optional<std::string> worked,
                                std::optional<std::string> caption,
                                std::vector<OnboardingReaction> reactions) {
    return row(std::move(id), OnboardingChatRow::AgentAuthor{std::move(name), std::move(caption)},
               OnboardingChatRow::Text{std::move(text)}, std::move(worked), day, std::move(at),
               std::move(reactions));
}

OnboardingChatRow Script::packet(std::string id, std::string name, std::int64_t day, std::string at,
                                 std::optional<std::string> lead, std::vector<std::string> lines,
                                 std::optional<std::string> footnote,
                                 std::optional<std::string> worked,
                                 std::vector<OnboardingReaction> reactions) {
    return row(std::move(id), OnboardingChatRow::AgentAuthor{std::move(name), std::nullopt},
               OnboardingStructuredBody{std::move(lead), std::move(lines), {}, std::move(footnote)},
               std::move(worked), day, std::move(at), std::move(reactions));
}

OnboardingChatRow Script::table(std::string id, std::string name, std::int64_t day, std::string at,
                                std::string heading, std::vector<std::vector<std::string>> rows,
                                std::optional<std::string> worked,
                                std::vector<OnboardingReaction> reactions) {
    return row(std::move(id), OnboardingChatRow::AgentAuthor{std::move(name), std::nullopt},
               OnboardingTableBlock{std::move(heading), std::move(rows)}, std::move(worked), day,
               std::move(at), std::move(reactions));
}

OnboardingChatRow Script::authorization(std::string id, std::int64_t day, std::string at,
                                        std::string provider, std::string agent,
                                        std::string resource, std::string explanation,
                                        bool granted) {
    WorkspaceAuthorization card{std::move(provider), std::move(agent), std::move(explanation),
                                std::move(resource),
                                granted ? WorkspaceAuthorization::Status::authorized
                                        : WorkspaceAuthorization::Status::required};
    return row(std::move(id), std::nullopt, std::move(card), std::nullopt, day, std::move(at), {});
}

OnboardingChatRow Script::card(std::string id, std::int64_t day, std::string at, std::string kicker,
                               std::string glyph, std::string title,
                               std::optional<std::string> provenance, Pairs headers,
                               std::string body, Pairs meta, std::optional<std::string> tag,
                               std::optional<std::string> stamp) {
    OnboardingSourceCard source{
        std::move(kicker), std::move(glyph),           std::move(stamp),
        std::move(title),  std::move(provenance),      metaLines(std::move(headers)),
        std::move(body),   metaLines(std::move(meta)), std::move(tag)};
    return row(std::move(id), std::nullopt, std::move(source), std::nullopt, day, std::move(at),
               {});
}

OnboardingChatRow Script::task(std::string id, std::int64_t day, std::string at, std::string title,
                               std::optional<std::string> state) {
    return row(std::move(id), std::nullopt,
               OnboardingChatRow::TaskChip{std::move(state), std::move(title)}, std::nullopt, day,
               std::move(at), {});
}

OnboardingReaction Script::react(std::string emoji, std::string names) {
    return {std::move(emoji), std::move(names)};
}

}  // namespace velnor
