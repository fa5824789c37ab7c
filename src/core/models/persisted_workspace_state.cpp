#include "core/models/persisted_workspace_state.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_set>

#include "core/models/agent_usage_ledger.h"
#include "core/models/issue_board_operations.h"
#include "core/models/model_json.h"
#include "core/models/remote_user_state_text.h"
#include "core/models/seeded_channel_ids.h"
#include "core/models/workspace_event.h"
#include "core/models/workspace_reply_rules.h"
#include "core/platform/json/json_document.h"
#include "core/platform/json/json_value_conversion.h"
#include "core/platform/text/text.h"

namespace velnor {

namespace {

std::string_view toStringView(ByteView bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Whether the top-level "version" (the last one, as the document reader takes) is written as a
// positive integer too large for 64 signed bits. The document reader keeps such a number only
// as a double, so its literal is looked at here: "1e19" and "9223372036854775808.0" are not
// integers, "9223372036854775808" is.
class VersionBeyond64BitsReader final : public nlohmann::json_sax<Json> {
  public:
    bool beyond64Bits = false;

    bool null() override { return scalar(false); }
    bool boolean(bool) override { return scalar(false); }
    bool number_integer(number_integer_t) override { return scalar(false); }
    bool number_unsigned(number_unsigned_t value) override {
        return scalar(value > static_cast<number_unsigned_t>(INT64_MAX));
    }
    bool number_float(number_float_t, const string_t& literal) override {
        return scalar(!literal.empty() &&
                      std::ranges::all_of(literal, [](char c) { return c >= '0' && c <= '9'; }));
    }
    bool string(string_t&) override { return scalar(false); }
    bool binary(binary_t&) override { return scalar(false); }
    bool start_object(std::size_t) override { return open(); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(); }
    bool end_array() override { return close(); }
    bool key(string_t& name) override {
        if (depth_ == 1)
            atVersion_ = name == "version";
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        beyond64Bits = false;
        return false;
    }

  private:
    bool scalar(bool beyond) {
        if (depth_ == 1 && atVersion_)
            beyond64Bits = beyond;
        return true;
    }
    bool open() {
        scalar(false);
        ++depth_;
        return true;
    }
    bool close() {
        --depth_;
        return true;
    }
    int depth_ = 0;
    bool atVersion_ = false;
};

bool versionBeyond64Bits(std::string_view text) {
    VersionBeyond64BitsReader reader;
    return Json::sax_parse(text, &reader) && reader.beyond64Bits;
}

// ---- encoding ----------------------------------------------------------------------------------

Json encodeEnvelope(const PersistedUserStateSyncEnvelope& envelope) {
    return Json{{"generation", envelope.generation}, {"state", envelope.state.get()}};
}

// ---- decoding ----------------------------------------------------------------------------------

std::optional<JsonValue> present(const JsonValue& root, std::string_view key) {
    auto found = root.find(key);
    if (!found || found->isNull())
        return std::nullopt;
    return found;
}

std::vector<Json> objectList(const JsonValue& v, std::string_view key) {
    if (!v.isArray())
        throw DecodingError(std::string(key) + ": expected an array");
    std::vector<Json> list;
    list.reserve(v.size());
    for (const JsonValue element : v) {
        if (!element.isObject())
            throw DecodingError(std::string(key) + ": expected objects");
        list.push_back(toNlohmannJson(element));
    }
    return list;
}

std::optional<std::vector<Json>> optionalObjectList(const JsonValue& root, std::string_view key) {
    if (auto found = present(root, key))
        return objectList(*found, key);
    return std::nullopt;
}

std::uint64_t unsignedValue(const JsonValue& v, std::string_view key) {
    const auto value = v.unsignedIntegerValue();
    if (!value)
        throw DecodingError(std::string(key) + ": expected an unsigned integer");
    return *value;
}

// A list whose every element decodes as `decode` reads it; kept in its JSON form.
template <typename Decode>
std::optional<std::vector<Json>> optionalCheckedList(const JsonValue& root, std::string_view key,
                                                     Decode decode) {
    auto list = optionalObjectList(root, key);
    if (list)
        for (std::size_t i = 0; i < list->size(); ++i)
            decode((*list)[i], i);
    return list;
}

// The board's columns, each of which must decode, kept in their JSON form with their keys in the
// stored order.
std::optional<std::vector<OrderedJson>> optionalOrderedBoard(const JsonValue& root,
                                                             std::string_view key) {
    auto found = present(root, key);
    if (!found)
        return std::nullopt;
    if (!found->isArray())
        throw DecodingError(std::string(key) + ": expected an array");
    std::vector<OrderedJson> columns;
    columns.reserve(found->size());
    std::size_t i = 0;
    for (const JsonValue element : *found) {
        if (!element.isObject())
            throw DecodingError(std::string(key) + ": expected objects");
        columns.push_back(toOrderedNlohmannJson(element));
        (void)decodeIssueColumn(Json(columns.back()), i++);
    }
    return columns;
}

PersistedUserStateSyncEnvelope decodeEnvelope(const JsonValue& v) {
    requireObject(v, "pendingUserStateSync");
    PersistedUserStateSyncEnvelope envelope;
    envelope.generation = unsignedValue(requiredValue(v, "generation"), "generation");
    const JsonValue state = requiredValue(v, "state");
    // Carried in its JSON form, but only a state that reads as the synced record is one.
    RemoteUserState decoded;
    decodeJsonValue(state, decoded);
    envelope.state = toNlohmannJson(state);
    return envelope;
}

// ---- limits ------------------------------------------------------------------------------------

bool isBlank(std::string_view value) {
    for (const unsigned char c : value) {
        if (c >= 0x80)
            return text::trimmed(value).empty();
        if (c != ' ' && (c < '\t' || c > '\r'))
            return false;
    }
    return true;
}

// Counted in user-perceived characters; never more of them than bytes.
bool atMostCharacters(std::string_view value, std::size_t limit) {
    return value.size() <= limit || text::graphemeCount(value) <= limit;
}

// A message's text: at most `limit` characters, as records saved by earlier builds counted them,
// and at most ten code points a character on the whole, so that no one character of millions of
// marks holds megabytes (the composer and an answer's cut now count code points, so new
// messages stay within `limit` of them).
bool atMostMessageCharacters(std::string_view value, std::size_t limit) {
    return value.size() <= limit ||
           (text::codePointCount(value) <= 10 * limit && text::graphemeCount(value) <= limit);
}

bool isFileURL(std::string_view url) {
    return url_text::filePath(url).has_value();
}

template <typename Range, typename Key>
bool allUnique(const Range& range, Key key, std::unordered_set<Uuid>& seen) {
    for (const auto& item : range)
        if (!seen.insert(key(item)).second)
            return false;
    return true;
}

bool validAttachment(const WorkspaceAttachment& a) {
    return isFileURL(a.url) && !isBlank(a.name) && atMostCharacters(a.name, 1024) &&
           (!a.byteCount || *a.byteCount >= 0);
}

// A calendar event in its own form; nothing when it does not decode as one.
std::optional<WorkspaceEvent> eventView(const Json& event) {
    try {
        return event.get<WorkspaceEvent>();
    } catch (const DecodingError&) {
        return std::nullopt;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

}  // namespace

std::string encodePersistedWorkspaceStateHead(const PersistedWorkspaceState& s) {
    if (s.purchasedCredits && !std::isfinite(*s.purchasedCredits))
        throw PersistedStateEncodingError("purchasedCredits is not finite");
    // Ordered, so that the channels and spaces keep their own records' key order.
    OrderedJson j = OrderedJson::object();
    j["version"] = s.version;
    j["customChannels"] = s.customChannels;
    putOptional(j, "selectedChannelID", s.selectedChannelID);
    j["selectedTab"] = s.selectedTab;
    j["sidebarFilter"] = s.sidebarFilter;
    j["isDriveAuthorized"] = s.isDriveAuthorized;
    j["driveDisplayPath"] = s.driveDisplayPath;
    j["pendingAttachments"] = Json(s.pendingAttachments);
    putOptional(j, "connectedFolderURL", s.connectedFolderURL);
    putOptional(j, "isSidebarCollapsed", s.isSidebarCollapsed);
    putOptional(j, "hasCompletedOnboarding", s.hasCompletedOnboarding);
    putOptional(j, "archivedChannelIDs", s.archivedChannelIDs);
    putOptional(j, "pinnedChannelIDs", s.pinnedChannelIDs);
    putOptional(j, "workspaceSpaces", s.workspaceSpaces);
    putOptional(j, "activeSpaceID", s.activeSpaceID);
    putOptional(j, "agentUsageLedger", s.agentUsageLedger);
    putOptional(j, "purchasedCredits", s.purchasedCredits);
    putOptional(j, "lastUserStateSyncGeneration", s.lastUserStateSyncGeneration);
    if (s.pendingUserStateSync)
        j["pendingUserStateSync"] = encodeEnvelope(*s.pendingUserStateSync);
    putOptional(j, "customCalendarEvents", s.customCalendarEvents);
    putOptional(j, "accountUsername", s.accountUsername);
    putOptional(j, "accountProfileDisplayName", s.accountProfileDisplayName);
    putOptional(j, "personalizationNickname", s.personalizationNickname);
    putOptional(j, "personalizationInstructions", s.personalizationInstructions);
    putOptional(j, "memoryEnabled", s.memoryEnabled);
    putOptional(j, "backgroundSwatchIndex", s.backgroundSwatchIndex);
    putOptional(j, "issueBoardStamp", s.issueBoardStamp);
    putOptional(j, "motionEffectsEnabled", s.motionEffectsEnabled);
    putOptional(j, "motionEasing", s.motionEasing);
    putOptional(j, "localAttachmentURLs", s.localAttachmentURLs);

    std::string text;
    try {
        text = j.dump();
        text.pop_back();
        // The board keeps its records' key order, which an object of sorted keys would lose.
        if (s.issueBoardColumns) {
            text += ",\"issueBoardColumns\":";
            text += OrderedJson(*s.issueBoardColumns).dump();
        }
    } catch (const nlohmann::json::exception& e) {
        throw PersistedStateEncodingError(e.what());
    }
    // The message list is the bulk of the record: written straight as text and spliced in.
    text += ",\"userMessages\":";
    return text;
}

std::string encodePersistedWorkspaceState(const PersistedWorkspaceState& s) {
    std::string text = encodePersistedWorkspaceStateHead(s);
    text += encodeWorkspaceMessages(s.userMessages);
    text += '}';
    return text;
}

PersistedWorkspaceState decodePersistedWorkspaceState(JsonText text) {
    const JsonDocument document = JsonDocument::parse(text);
    const JsonValue root = document.root();
    requireObject(root, "persisted workspace state");

    PersistedWorkspaceState s;
    s.version = required<std::int64_t>(root, "version");
    s.customChannels = required<std::vector<WorkspaceChannel>>(root, "customChannels");
    s.userMessages = required<std::vector<WorkspaceMessage>>(root, "userMessages");
    s.selectedChannelID = optional<Uuid>(root, "selectedChannelID");
    s.selectedTab = required<WorkspaceTab>(root, "selectedTab");
    s.sidebarFilter = required<SidebarFilter>(root, "sidebarFilter");
    s.isDriveAuthorized = required<bool>(root, "isDriveAuthorized");
    s.driveDisplayPath = required<std::string>(root, "driveDisplayPath");
    s.pendingAttachments = required<std::vector<WorkspaceAttachment>>(root, "pendingAttachments");
    s.connectedFolderURL = optional<std::string>(root, "connectedFolderURL");
    s.isSidebarCollapsed = optional<bool>(root, "isSidebarCollapsed");
    s.hasCompletedOnboarding = optional<bool>(root, "hasCompletedOnboarding");
    s.archivedChannelIDs = optional<std::vector<Uuid>>(root, "archivedChannelIDs");
    s.pinnedChannelIDs = optional<std::vector<Uuid>>(root, "pinnedChannelIDs");
    s.issueBoardColumns = optionalOrderedBoard(root, "issueBoardColumns");
    s.workspaceSpaces = optional<std::vector<WorkspaceSpace>>(root, "workspaceSpaces");
    s.activeSpaceID = optional<Uuid>(root, "activeSpaceID");
    if (auto ledger = present(root, "agentUsageLedger")) {
        if (!ledger->isObject())
            throw DecodingError("agentUsageLedger: expected an object");
        s.agentUsageLedger = toNlohmannJson(*ledger);
        (void)s.agentUsageLedger->get<AgentUsageLedger>();
    }
    s.purchasedCredits = optional<double>(root, "purchasedCredits");
    if (auto generation = present(root, "lastUserStateSyncGeneration"))
        s.lastUserStateSyncGeneration = unsignedValue(*generation, "lastUserStateSyncGeneration");
    if (auto pending = present(root, "pendingUserStateSync"))
        s.pendingUserStateSync = decodeEnvelope(*pending);
    s.customCalendarEvents = optionalCheckedList(
        root, "customCalendarEvents",
        [](const Json& event, std::size_t) { (void)event.get<WorkspaceEvent>(); });
    s.accountUsername = optional<std::string>(root, "accountUsername");
    s.accountProfileDisplayName = optional<std::string>(root, "accountProfileDisplayName");
    s.personalizationNickname = optional<std::string>(root, "personalizationNickname");
    s.personalizationInstructions = optional<std::string>(root, "personalizationInstructions");
    s.memoryEnabled = optional<bool>(root, "memoryEnabled");
    s.backgroundSwatchIndex = optional<std::int64_t>(root, "backgroundSwatchIndex");
    s.issueBoardStamp = optional<std::int64_t>(root, "issueBoardStamp");
    s.motionEffectsEnabled = optional<bool>(root, "motionEffectsEnabled");
    s.motionEasing = optional<std::string>(root, "motionEasing");
    s.localAttachmentURLs = optional<std::vector<std::string>>(root, "localAttachmentURLs");
    return s;
}

bool PersistedWorkspaceStateValidator::satisfiesCalendarEventRule(const std::vector<Json>& events) {
    std::unordered_set<Uuid> ids;
    for (const Json& event : events) {
        const auto view = eventView(event);
        if (!view || !ids.insert(view->id).second)
            return false;
        if (view->isSeeded == true || isBlank(view->title) || view->end < view->start)
            return false;
    }
    return true;
}

bool PersistedWorkspaceStateValidator::isValidMessage(const WorkspaceMessage& message) {
    if (!atMostMessageCharacters(message.text, 100'000) || message.attachments.size() > 100)
        return false;
    if (message.kind == WorkspaceMessage::Kind::authorization && !message.authorization)
        return false;
    return std::ranges::all_of(message.attachments, validAttachment);
}

bool PersistedWorkspaceStateValidator::isSemanticallyValidVersionOne(
    const PersistedWorkspaceState& s) {
    return isSemanticallyValidVersionOne(s, s.customChannels);
}

bool PersistedWorkspaceStateValidator::isSemanticallyValidVersionOne(
    const PersistedWorkspaceState& s, const std::vector<WorkspaceChannel>& customChannels) {
    if (s.version != 1)
        return false;
    if (customChannels.size() > kMaxCustomChannels || s.userMessages.size() > kMaxUserMessages ||
        s.pendingAttachments.size() > 1000)
        return false;
    if (s.archivedChannelIDs && s.archivedChannelIDs->size() > 1000)
        return false;
    if (s.pinnedChannelIDs && s.pinnedChannelIDs->size() > 1000)
        return false;
    if (s.localAttachmentURLs &&
        (s.localAttachmentURLs->size() > kMaxLocalAttachmentURLs ||
         !std::ranges::all_of(*s.localAttachmentURLs,
                              [](const std::string& url) { return isFileURL(url); })))
        return false;

    if (s.issueBoardColumns) {
        if (s.issueBoardColumns->size() > 100)
            return false;
        std::size_t tasks = 0;
        for (const auto& column : *s.issueBoardColumns)
            if (auto found = column.find("tasks"); found != column.end() && found->is_array())
                tasks += found->size();
        if (tasks > 10000)
            return false;
    }

    if (isBlank(s.driveDisplayPath) || !atMostCharacters(s.driveDisplayPath, 1024))
        return false;
    if (s.connectedFolderURL && !isFileURL(*s.connectedFolderURL))
        return false;

    const Uuid& defaultSpace = WorkspaceSpace::defaultID();
    std::unordered_set<Uuid> spaces;
    if (s.workspaceSpaces) {
        if (s.workspaceSpaces->size() > 100)
            return false;
        for (const auto& space : *s.workspaceSpaces) {
            if (space.id == defaultSpace || !spaces.insert(space.id).second)
                return false;
            if (isBlank(space.name) || !atMostCharacters(space.name, 512))
                return false;
            if (space.templateID && !atMostCharacters(*space.templateID, 512))
                return false;
        }
    }
    auto isKnownSpace = [&](const Uuid& id) { return id == defaultSpace || spaces.contains(id); };
    if (s.activeSpaceID && !isKnownSpace(*s.activeSpaceID))
        return false;

    std::unordered_set<Uuid> channels;
    for (const auto& channel : customChannels) {
        if (!channels.insert(channel.id).second || SeededChannelIDs::contains(channel.id))
            return false;
        if (channel.isSeeded || isBlank(channel.name) || !atMostCharacters(channel.name, 512))
            return false;
        if (channel.unreadCount < 0 || channel.unreadCount > 1'000'000)
            return false;
        if (channel.memberCount < 1 || channel.memberCount > 10'000)
            return false;
        if (channel.spaceID && !isKnownSpace(*channel.spaceID))
            return false;
    }
    auto isKnownChannel = [&](const Uuid& id) {
        return channels.contains(id) || SeededChannelIDs::contains(id);
    };
    if (s.selectedChannelID && !isKnownChannel(*s.selectedChannelID))
        return false;

    std::unordered_set<Uuid> messages;
    messages.reserve(s.userMessages.size());
    for (const auto& message : s.userMessages) {
        if (!messages.insert(message.id).second || message.isSeeded)
            return false;
        if (!isKnownChannel(message.channelID) || !isValidMessage(message))
            return false;
    }

    if (s.customCalendarEvents && !satisfiesCalendarEventRule(*s.customCalendarEvents))
        return false;

    std::unordered_set<Uuid> attachments;
    for (const auto& attachment : s.pendingAttachments)
        if (!attachments.insert(attachment.id).second || !validAttachment(attachment))
            return false;
    for (const auto& message : s.userMessages)
        for (const auto& attachment : message.attachments)
            if (!attachments.insert(attachment.id).second || !validAttachment(attachment))
                return false;
    return true;
}

namespace {

// Whether a message an earlier build saved would be refused now, or slow to lay out: the earlier
// rule's bound (atMostMessageCharacters) broken, or one character (cluster) of more code points
// than a whole message may hold now, as one "a" with a million marks is (a letter with a few
// dozen marks, as decorated text has, lays out at once). Only `text` of more than
// kMaxMessageCharacters code points is asked about.
bool isPastTheEarlierBound(std::string_view text) {
    if (!atMostMessageCharacters(text, reply_rules::kMaxMessageCharacters))
        return true;
    const auto boundaries = text::graphemeBoundaries(text);
    for (std::size_t i = 0; i + 1 < boundaries.size(); ++i)
        if (boundaries[i + 1] - boundaries[i] > reply_rules::kMaxMessageCharacters &&
            text::codePointCount(text.substr(boundaries[i], boundaries[i + 1] - boundaries[i])) >
                reply_rules::kMaxMessageCharacters)
            return true;
    return false;
}

// A message saved by an earlier build (which counted clusters) may hold more code points than a
// message now holds. One that build kept within its own bound, with no character longer than a
// whole message may be (50,001 flags, Hindi text, decorated letters), comes back whole, byte for
// byte, or its tail would be lost at the next save. Only one past that bound, or with one
// character of more marks than that (seconds to lay out), comes back cut as an answer is cut: to its first 100,000 code
// points and where a character ends when one ends that near, marked so. The record is not
// refused for it.
void cutOverlongMessages(PersistedWorkspaceState& state) {
    for (auto& message : state.userMessages) {
        if (message.text.size() <= reply_rules::kMaxMessageCharacters ||
            text::codePointCount(message.text) <= reply_rules::kMaxMessageCharacters ||
            !isPastTheEarlierBound(message.text))
            continue;
        const auto kept = reply_rules::keptAnswerLength(message.text);
        if (kept == message.text.size())
            continue;
        message.text.resize(kept);  // a code point boundary: still UTF-8
        message.isCutAtLimit = true;
    }
}

std::optional<PersistedWorkspaceState> decodeValid(JsonText text) {
    try {
        auto state = decodePersistedWorkspaceState(text);
        cutOverlongMessages(state);
        if (!PersistedWorkspaceStateValidator::isSemanticallyValidVersionOne(state))
            return std::nullopt;
        return state;
    } catch (const DecodingError&) {
        return std::nullopt;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

}  // namespace

std::optional<PersistedWorkspaceState> PersistedWorkspaceStateValidator::decodeValidVersionOne(
    ByteView bytes) {
    return decodeValid(toStringView(bytes));
}

std::optional<PersistedWorkspaceState> PersistedWorkspaceStateValidator::decodeValidVersionOne(
    const Bytes& bytes) {
    return decodeValid(JsonText(toStringView(bytes), bytes.capacity()));
}

PersistedWorkspaceStateValidator::Classification PersistedWorkspaceStateValidator::classify(
    ByteView bytes) {
    if (decodeValidVersionOne(bytes))
        return Classification::validVersionOne;
    try {
        const JsonDocument document = JsonDocument::parse(toStringView(bytes));
        const JsonValue root = document.root();
        if (!root.isObject())
            return Classification::invalid;
        const auto version = root.find("version");
        // Only an integral number counts: not true, not 2.5, not "2", not 2e0. One beyond 64 bits
        // is a version this build has never heard of, so newer, not damaged.
        if (version && version->type() == JsonValue::Type::integer && version->integerValue() > 1)
            return Classification::newerVersionRequired;
        if (version && version->type() == JsonValue::Type::floating &&
            versionBeyond64Bits(toStringView(bytes)))
            return Classification::newerVersionRequired;
    } catch (const DecodingError&) {
    }
    return Classification::invalid;
}

}  // namespace velnor
