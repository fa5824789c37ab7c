/*
 * Rebuilds a script's channel tree from its flat constant tables. channelTree moves one cursor
 * through the channels; each channel takes its descendants by recursion and then its rows, and
 * each row has its offsets and ranges resolved into owned strings before the matching Script
 * builder is called. Offsets, ranges and child counts must agree with the tables they point into,
 * since the spans are cut without a range check.
 */
#include "core/services/templates/compiled_template_script.h"

#include "core/services/templates/onboarding_template.h"
#include "core/services/templates/script_rows.h"

namespace velnor {

namespace {

// Reads the arguments of a script's builder calls out of its tables.
class Arguments {
  public:
    explicit Arguments(const CompiledTemplateScript& script) : script_(script) {}

    // substr throws std::out_of_range for an offset past the end of the block, which `absent` is
    // for any block under 4 GB. A field that may be missing therefore has to be read through
    // optional().
    std::string text(CompiledText t) const {
        return std::string(script_.text.substr(t.offset, t.size));
    }
    // Absence is told by the offset alone: a size of 0 at a real offset is an argument that was
    // given and is empty.
    std::optional<std::string> optional(CompiledText t) const {
        if (t.offset == CompiledText::absent)
            return std::nullopt;
        return text(t);
    }
    std::vector<std::string> texts(CompiledList list) const {
        std::vector<std::string> out;
        out.reserve(list.count);
        for (const auto t : script_.texts.subspan(list.first, list.count))
            out.push_back(text(t));
        return out;
    }
    // Resolved in two hops: the range picks entries of `lists`, and each of those picks the texts
    // of one row. With first 2 and count 3 it reads lists[2] to lists[4] and returns three rows,
    // which may differ in length.
    std::vector<std::vector<std::string>> cells(CompiledList list) const {
        std::vector<std::vector<std::string>> out;
        out.reserve(list.count);
        for (const auto row : script_.lists.subspan(list.first, list.count))
            out.push_back(texts(row));
        return out;
    }
    // `count` is the number of texts, not of pairs: a count of 4 gives items 0 and 1, then 2 and
    // 3. The `i + 1` bound keeps the read inside the range, so a last text without a partner is
    // left out.
    Script::Pairs pairs(CompiledList list) const {
        Script::Pairs out;
        out.reserve(list.count / 2);
        const auto items = script_.texts.subspan(list.first, list.count);
        for (std::size_t i = 0; i + 1 < items.size(); i += 2)
            out.emplace_back(text(items[i]), text(items[i + 1]));
        return out;
    }
    // The loop keeps the temporary vector from pairs() alive until it ends, so its strings can be
    // moved out instead of copied.
    std::vector<OnboardingReaction> reactions(CompiledList list) const {
        std::vector<OnboardingReaction> out;
        for (auto& [emoji, names] : pairs(list))
            out.push_back(Script::react(std::move(emoji), std::move(names)));
        return out;
    }

    // A case must read with text() just those fields its builder always receives; the fields of
    // other builders keep their `absent` default, on which text() throws.
    OnboardingChatRow row(const CompiledRow& r) const {
        using B = CompiledBuilder;
        switch (r.builder) {
            case B::event:
                return Script::event(text(r.id), r.day, text(r.at), text(r.text), texts(r.agents));
            case B::person:
                return Script::person(text(r.id), text(r.speaker), r.day, text(r.at), text(r.text),
                                      optional(r.role), reactions(r.reactions));
            case B::agent:
                return Script::agent(text(r.id), text(r.speaker), r.day, text(r.at), text(r.text),
                                     optional(r.worked), optional(r.caption),
                                     reactions(r.reactions));
            case B::packet:
                return Script::packet(text(r.id), text(r.speaker), r.day, text(r.at),
                                      optional(r.lead), texts(r.lines), optional(r.footnote),
                                      optional(r.worked), reactions(r.reactions));
            case B::table:
                return Script::table(text(r.id), text(r.speaker), r.day, text(r.at),
                                     text(r.heading), cells(r.cells), optional(r.worked),
                                     reactions(r.reactions));
            case B::authorization:
                return Script::authorization(text(r.id), r.day, text(r.at), text(r.provider),
                                             text(r.agent), text(r.resource), text(r.explanation),
                                             r.granted);
            case B::card:
                return Script::card(text(r.id), r.day, text(r.at), text(r.kicker), text(r.glyph),
                                    text(r.title), optional(r.provenance), pairs(r.headers),
                                    text(r.body), pairs(r.meta), optional(r.tag),
                                    optional(r.stamp));
            case B::task:
                return Script::task(text(r.id), r.day, text(r.at), text(r.title),
                                    optional(r.state));
        }
        return {};  // every builder is handled above
    }

    // Mapped by name rather than by cast, so the numeric order of the two enums need not agree.
    static OnboardingChannel::Kind kind(CompiledChannelKind k) {
        switch (k) {
            case CompiledChannelKind::channel:
                return OnboardingChannel::Kind::channel;
            case CompiledChannelKind::surface:
                return OnboardingChannel::Kind::surface;
            case CompiledChannelKind::group:
                return OnboardingChannel::Kind::group;
        }
        return OnboardingChannel::Kind::channel;  // every kind is handled above
    }

    // The channel at `next` with its descendants; `next` moves past them.
    OnboardingChannel channel(std::size_t& next) const {
        // The cursor steps past this entry before any recursion, so it already stands on the first
        // child. With child counts 2, 1, 0, 0 the call at 0 takes entry 1 together with its child
        // 2, then entry 3, and leaves `next` at 4.
        const auto& c = script_.channels[next++];
        OnboardingChannel node;
        node.id = text(c.id);
        node.name = text(c.name);
        node.kind = kind(c.kind);
        node.chatTitle = optional(c.chatTitle);
        node.children.reserve(c.childCount);
        // Counts direct children only; each call moves `next` over a whole subtree, so the next
        // turn starts at the following sibling.
        for (std::uint32_t i = 0; i < c.childCount; ++i)
            node.children.push_back(channel(next));
        node.rows.reserve(c.rows.count);
        for (const auto& r : script_.rows.subspan(c.rows.first, c.rows.count))
            node.rows.push_back(row(r));
        return node;
    }

  private:
    // Held by reference, so the script must outlive this object; in channelTree both last for the
    // whole call.
    const CompiledTemplateScript& script_;
};

}  // namespace

std::vector<OnboardingChannel> CompiledTemplateScript::channelTree() const {
    const Arguments arguments(*this);
    std::vector<OnboardingChannel> out;
    // Roots carry no mark: whatever entry follows a finished subtree starts a new one. Each call
    // advances the cursor by at least one, so the loop ends, and an empty table gives an empty
    // tree.
    std::size_t next = 0;
    while (next < channels.size())
        out.push_back(arguments.channel(next));
    return out;
}

}  // namespace velnor
