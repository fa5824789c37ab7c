#pragma once

// The value types of an onboarding template: the scripted rows of its demo conversation, its
// channel tree, and the template itself with its people, agents, connectors and colours. Plain
// values, built once when a template script is read and never changed afterwards; each compares
// and hashes over all of its fields.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/models/hashing.h"
#include "core/models/workspace_authorization.h"
#include "core/models/workspace_member.h"

namespace velnor {

struct OnboardingSourceCardMeta {
    std::string label;
    std::string value;

    std::string id() const { return label + value; }
    std::size_t hashValue() const;
    bool operator==(const OnboardingSourceCardMeta&) const = default;
};

struct OnboardingReaction {
    std::string emoji;
    std::string names;  // one display text: "Ana, Ben"

    std::size_t hashValue() const;

    bool operator==(const OnboardingReaction&) const = default;
};

struct OnboardingStructuredBody {
    std::optional<std::string> lead;
    std::vector<std::string> lines;
    std::vector<OnboardingSourceCardMeta> links;
    std::optional<std::string> footnote;

    std::size_t hashValue() const;

    bool operator==(const OnboardingStructuredBody&) const = default;
};

struct OnboardingTableBlock {
    std::string heading;
    std::vector<std::vector<std::string>> rows;  // the first row is the header row

    std::size_t hashValue() const;

    bool operator==(const OnboardingTableBlock&) const = default;
};

struct OnboardingSourceCard {
    std::string kicker;
    std::string kickerSystemName;
    std::optional<std::string> timestamp;  // printed on the card; not the row's clock time
    std::string title;
    std::optional<std::string> provenance;
    std::vector<OnboardingSourceCardMeta> headerLines;
    std::string body;
    std::vector<OnboardingSourceCardMeta> meta;
    std::optional<std::string> tag;

    std::size_t hashValue() const;

    bool operator==(const OnboardingSourceCard&) const = default;
};

struct OnboardingChatRow {
    struct HumanAuthor {
        std::string name;
        std::optional<std::string> role;
        WorkspaceMember::AvatarStyle avatar = WorkspaceMember::AvatarStyle::blue;
        std::size_t hashValue() const;
        bool operator==(const HumanAuthor&) const = default;
    };
    struct AgentAuthor {
        std::string name;
        std::optional<std::string> caption;
        std::size_t hashValue() const;
        bool operator==(const AgentAuthor&) const = default;
    };
    using Author = std::variant<HumanAuthor, AgentAuthor>;

    struct Text {
        std::string text;
        std::size_t hashValue() const;
        bool operator==(const Text&) const = default;
    };
    struct Event {
        std::string text;
        std::vector<std::string> agentSeeds;
        std::size_t hashValue() const;
        bool operator==(const Event&) const = default;
    };
    struct TaskChip {
        std::optional<std::string> state;
        std::string title;
        std::size_t hashValue() const;
        bool operator==(const TaskChip&) const = default;
    };
    // Cases in the order of the row format: text, structured, table, event, task chip, source
    // card, authorization.
    using Content = std::variant<Text, OnboardingStructuredBody, OnboardingTableBlock, Event,
                                 TaskChip, OnboardingSourceCard, WorkspaceAuthorization>;

    std::string id;
    std::optional<Author> author;
    Content content;
    std::optional<std::string> workedFor;
    std::optional<std::string> agentChip;  // carried, set by no builder
    std::optional<std::int64_t> dayOffset;
    std::optional<std::string> clockTime;
    std::vector<OnboardingReaction> reactions;

    std::size_t hashValue() const;

    bool operator==(const OnboardingChatRow&) const = default;
};

struct OnboardingChannel {
    enum class Kind { channel, surface, group };

    std::string id;
    std::string name;
    Kind kind = Kind::channel;
    std::optional<std::string> chatTitle;
    std::vector<OnboardingChannel> children;
    std::vector<OnboardingChatRow> rows;

    bool isSelectable() const { return kind != Kind::group; }
    // The node, then each child's own flattened list, in order (depth-first pre-order).
    std::vector<const OnboardingChannel*> flattened() const;

    std::size_t hashValue() const;

    bool operator==(const OnboardingChannel&) const = default;
};

constexpr auto enumNames(OnboardingChannel::Kind) {
    using K = OnboardingChannel::Kind;
    return std::array{std::pair{K::channel, "channel"}, std::pair{K::surface, "surface"},
                      std::pair{K::group, "group"}};
}

struct OnboardingColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double opacity = 1;
    std::size_t hashValue() const;
    bool operator==(const OnboardingColor&) const = default;
};

struct OnboardingTemplateTint {
    OnboardingColor base;
    OnboardingColor secondary;
    std::size_t hashValue() const;
    bool operator==(const OnboardingTemplateTint&) const = default;
};

struct OnboardingConnectorGlyph {
    std::string systemName;
    std::string label;
    OnboardingColor color;

    std::string id() const { return systemName + label; }
    std::size_t hashValue() const;
    bool operator==(const OnboardingConnectorGlyph&) const = default;
};

struct OnboardingTemplate {
    std::string id;
    std::string tabTitle;
    std::string displayTitle;
    std::string summary;
    std::int64_t humanCount = 0;
    std::vector<WorkspaceMember::AvatarStyle> humanAvatars;
    std::int64_t agentCount = 0;  // as stated; not derived from the seeds and the overflow
    std::vector<std::string> agentSeeds;
    std::int64_t agentOverflow = 0;
    std::vector<OnboardingConnectorGlyph> connectorGlyphs;
    OnboardingTemplateTint tint;
    std::vector<OnboardingChannel> channels;
    std::string defaultChannelID;

    std::size_t connectorCount() const { return connectorGlyphs.size(); }
    // The first node, in pre-order over the whole forest, whose id equals `id` exactly.
    const OnboardingChannel* channel(std::string_view id) const;

    std::size_t hashValue() const;

    bool operator==(const OnboardingTemplate&) const = default;
};

}  // namespace velnor
