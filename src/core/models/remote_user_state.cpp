/*
 * Merges two copies of a user's state, turns a state into JSON and back, and measures the encoded
 * size without building the text. Reading and writing walk the slots through forEachEntry, so both
 * use the same keys, while merge names each slot by hand. Both document types are read by
 * decodeState, and both output types are filled by writeState. Sizes come either from a full walk
 * of a Json value or, in encodedJsonSizeFrom, from signed differences added to a size already
 * known.
 */
#include "core/models/remote_user_state.h"

#include <cstdint>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include <simdjson.h>

#include "core/models/model_json.h"
#include "core/models/remote_user_state_text.h"
#include "core/platform/json/json_value_conversion.h"

namespace velnor {

namespace {

// Returns a reference to one of its two arguments, not a copy: unitedEvents compares addresses to
// learn which side won, and both slots must outlive the result.
template <typename Value>
const RemoteUserState::Slot<Value>& chosen(const RemoteUserState::Slot<Value>& local,
                                           const RemoteUserState::Slot<Value>& remote) {
    // With both sides absent this hands back remote, itself empty, so the merged slot stays
    // absent.
    if (!local)
        return remote;
    if (!remote)
        return local;
    // A tie makes the outcome depend on argument order: with both stamps at 500 and different
    // values, merge(a, b) keeps a's entry and merge(b, a) keeps b's.
    return local->updatedAt >= remote->updatedAt ? local : remote;
}

// The winner's list in its order, then the other side's events it lacks, in theirs.
RemoteUserState::Slot<std::vector<WorkspaceEvent>> unitedEvents(
    const RemoteUserState::Slot<std::vector<WorkspaceEvent>>& local,
    const RemoteUserState::Slot<std::vector<WorkspaceEvent>>& remote) {
    const auto& winner = chosen(local, remote);
    // Past this check both slots hold a value, which the dereferences below need.
    if (!local || !remote)
        return winner;
    const auto& other = &winner == &local ? remote : local;
    // The copy keeps the winner's stamp even when older events join it: local [A, B] at 20 and
    // remote [C, B] at 10 give [A, B, C] at 20.
    auto result = winner;
    std::unordered_set<Uuid> known;
    for (const auto& event : result->value)
        known.insert(event.id);
    // An ID on both sides keeps the winner's version of the event. Since each insert also records
    // the ID, a repeat within the other list is dropped too; repeats already in the winner's list
    // stay.
    for (const auto& event : other->value)
        if (known.insert(event.id).second)
            result->value.push_back(event);
    return result;
}

template <typename Value>
struct IsSharedVector : std::false_type {};
template <typename Item>
struct IsSharedVector<SharedVector<Item>> : std::true_type {};

// The branches are tried in order at compile time: the shared list is unwrapped to its vector, and
// the optional is caught before the general test so that a cleared selection is written as an
// explicit null.
template <typename J, typename Value>
void putValue(J& entry, const Value& value) {
    if constexpr (IsSharedVector<Value>::value) {
        entry["value"] = value.vector();
    } else if constexpr (std::is_same_v<Value, std::optional<Uuid>>) {
        entry["value"] = value ? J(*value) : J(nullptr);
    } else if constexpr (std::is_constructible_v<J, const Value&>) {
        entry["value"] = value;
    } else {
        // A record with no ordered form of its own.
        entry["value"] = Json(value);
    }
}

template <typename Value>
Value readPlainValue(const Json& entry, std::string_view key) {
    requireObject(entry, key);
    const auto value = entry.find("value");
    // A missing "value" is an error for every type, the optional one included, so a cleared
    // selection has to be spelt as null.
    if (value == entry.end())
        throw DecodingError(std::string(key) + ".value: missing");
    if constexpr (std::is_same_v<Value, std::optional<Uuid>>) {
        if (value->is_null())
            return std::optional<Uuid>{};
        return std::optional<Uuid>{json_detail::convert<Uuid>(*value, key)};
    } else {
        // A null entry and a null value differ: "nickname": null leaves the slot absent, but an
        // object whose "value" is null fails the whole decode with "nickname.value: missing".
        if (value->is_null())
            throw DecodingError(std::string(key) + ".value: missing");
        return json_detail::convert<Value>(*value, key);
    }
}

// Keeps the rules of the overload above for the other document type. A rule changed in one must
// change in the other, or the two readers would accept different texts.
template <typename Value>
Value readPlainValue(const JsonValue& entry, std::string_view key) {
    requireObject(entry, key);
    const auto value = entry.find("value");
    if (!value)
        throw DecodingError(std::string(key) + ".value: missing");
    if constexpr (std::is_same_v<Value, std::optional<Uuid>>) {
        if (value->isNull())
            return std::optional<Uuid>{};
        return std::optional<Uuid>{json_detail::convert<Uuid>(*value, key)};
    } else {
        if (value->isNull())
            throw DecodingError(std::string(key) + ".value: missing");
        // Events and the ledger have no reader of their own over a document: they are small.
        if constexpr (std::is_same_v<Value, std::vector<WorkspaceEvent>> ||
                      std::is_same_v<Value, AgentUsageLedger>)
            return json_detail::convert<Value>(toNlohmannJson(*value), key);
        else
            return json_detail::convert<Value>(*value, key);
    }
}

// A shared list is read as a plain vector and then wrapped, so the readers above need to know only
// std::vector.
template <typename Value, typename Document>
Value readValue(const Document& entry, std::string_view key) {
    if constexpr (IsSharedVector<Value>::value)
        return Value(readPlainValue<std::vector<typename Value::value_type>>(entry, key));
    else
        return readPlainValue<Value>(entry, key);
}

template <typename Document>
void decodeState(const Document& j, RemoteUserState& state) {
    requireObject(j, "user state");
    // Decoding fills a local state, so an exception at any entry leaves the caller's state as it
    // was.
    RemoteUserState decoded;
    decoded.version = required<std::int64_t>(j, "version");
    RemoteUserState::forEachEntry(decoded, [&](std::string_view key, auto& slot) {
        using Entry = typename std::decay_t<decltype(slot)>::value_type;
        using Value = decltype(Entry::value);
        if constexpr (std::is_same_v<Document, Json>) {
            const auto it = j.find(key);
            // Leaves only the lambda: the slot stays absent and the walk goes on to the next key.
            if (it == j.end() || it->is_null())
                return;
            // Read outside the try because readPlainValue already puts the key in its own
            // messages; inside, a missing value would be reported as "nickname.nickname.value:
            // missing".
            Value value = readValue<Value>(*it, key);
            try {
                slot = Entry{std::move(value), requiredMillisDate(*it, "updatedAt")};
            } catch (const DecodingError& e) {
                // requiredMillisDate is told only "updatedAt", so the entry's key is added here.
                throw DecodingError(std::string(key) + "." + e.detail());
            }
        } else {
            // The same steps as the branch above; only the test for a failed lookup differs, as
            // this result is checked directly and not against end().
            const auto found = j.find(key);
            if (!found || found->isNull())
                return;
            Value value = readValue<Value>(*found, key);
            try {
                slot = Entry{std::move(value), requiredMillisDate(*found, "updatedAt")};
            } catch (const DecodingError& e) {
                throw DecodingError(std::string(key) + "." + e.detail());
            }
        }
    });
    state = std::move(decoded);
}

}  // namespace

RemoteUserState RemoteUserState::merge(const RemoteUserState& local,
                                       const RemoteUserState& remote) {
    // The version is not taken from either side: the merged state carries currentVersion whatever
    // the inputs hold. A slot not assigned below would still compile and come out absent, dropping
    // the user's entry.
    RemoteUserState merged;
    merged.customChannels = chosen(local.customChannels, remote.customChannels);
    merged.selectedChannelID = chosen(local.selectedChannelID, remote.selectedChannelID);
    merged.selectedTab = chosen(local.selectedTab, remote.selectedTab);
    merged.sidebarFilter = chosen(local.sidebarFilter, remote.sidebarFilter);
    merged.isDriveAuthorized = chosen(local.isDriveAuthorized, remote.isDriveAuthorized);
    merged.driveDisplayPath = chosen(local.driveDisplayPath, remote.driveDisplayPath);
    merged.accountUsername = chosen(local.accountUsername, remote.accountUsername);
    merged.accountProfileDisplayName =
        chosen(local.accountProfileDisplayName, remote.accountProfileDisplayName);
    merged.nickname = chosen(local.nickname, remote.nickname);
    merged.customInstructions = chosen(local.customInstructions, remote.customInstructions);
    merged.memoryEnabled = chosen(local.memoryEnabled, remote.memoryEnabled);
    merged.backgroundSwatchIndex =
        chosen(local.backgroundSwatchIndex, remote.backgroundSwatchIndex);
    merged.motionEffectsEnabled = chosen(local.motionEffectsEnabled, remote.motionEffectsEnabled);
    merged.motionEasing = chosen(local.motionEasing, remote.motionEasing);
    merged.customCalendarEvents =
        unitedEvents(local.customCalendarEvents, remote.customCalendarEvents);
    merged.hasCompletedOnboarding =
        chosen(local.hasCompletedOnboarding, remote.hasCompletedOnboarding);
    merged.sidebarCollapsed = chosen(local.sidebarCollapsed, remote.sidebarCollapsed);
    // ID lists are chosen whole, so a removal can win: local [X] at 20 against remote [X, Y] at 10
    // gives [X], where a union would bring Y back.
    merged.archivedChannelIDs = chosen(local.archivedChannelIDs, remote.archivedChannelIDs);
    merged.pinnedChannelIDs = chosen(local.pinnedChannelIDs, remote.pinnedChannelIDs);
    merged.workspaceSpaces = chosen(local.workspaceSpaces, remote.workspaceSpaces);
    merged.activeSpaceID = chosen(local.activeSpaceID, remote.activeSpaceID);
    merged.agentUsageLedger = chosen(local.agentUsageLedger, remote.agentUsageLedger);
    merged.purchasedCredits = chosen(local.purchasedCredits, remote.purchasedCredits);
    return merged;
}

namespace {
template <typename J, typename Value>
J entryJson(const RemoteUserState::Entry<Value>& entry) {
    J j = J::object();
    putValue(j, entry.value);
    model_json::putDate(j, "updatedAt", entry.updatedAt);
    return j;
}

template <typename J>
void writeState(J& j, const RemoteUserState& state) {
    // Any earlier content of j is dropped, and a state with no entries still encodes as an object
    // holding its version.
    j = J::object();
    j["version"] = state.version;
    RemoteUserState::forEachEntry(state, [&](std::string_view key, const auto& slot) {
        if (slot)
            j[std::string(key)] = entryJson<J>(*slot);
    });
}
}  // namespace

void to_json(Json& j, const RemoteUserState& state) {
    writeState(j, state);
}

void from_json(const Json& j, RemoteUserState& state) {
    decodeState(j, state);
}

void decodeJsonValue(const JsonValue& j, RemoteUserState& state) {
    decodeState(j, state);
}

RemoteUserState decodeRemoteUserState(std::string_view text) {
    return parseJson(text).get<RemoteUserState>();
}

std::string encodeRemoteUserState(const RemoteUserState& state) {
    // Ordered, so that the channels and spaces keep their own records' key order.
    OrderedJson j;
    writeState(j, state);
    // dump throws on a string that is not valid UTF-8.
    return j.dump();
}

namespace {

// Counts what the serializer would write: a size check of a state near 1 MiB need not allocate
// and copy the text.
class CountingOutput final : public nlohmann::detail::output_adapter_protocol<char> {
  public:
    void write_character(char) override { ++count; }
    void write_characters(const char*, std::size_t length) override { count += length; }
    std::size_t count = 0;
};

// Walks the value as the compact serializer writes it. Strings, most of a state's bytes, are
// measured in bulk; scalars and text that is not valid UTF-8 (which throws, as dump does) go
// through the serializer itself.
class EncodedSize {
  public:
    std::size_t of(const Json& json) {
        switch (json.type()) {
            case Json::value_t::object: {
                const auto& members = json.get_ref<const Json::object_t&>();
                // Two braces and n - 1 commas make n + 1. For {"a":1,"b":2} that is 3, and each
                // member adds 3 for the quoted key, 1 for the colon and 1 for the digit: 13 in
                // all.
                std::size_t size = members.empty() ? 2 : 1 + members.size();
                for (const auto& [key, value] : members)
                    size += string(key) + 1 + of(value);
                return size;
            }
            case Json::value_t::array: {
                const auto& elements = json.get_ref<const Json::array_t&>();
                std::size_t size = elements.empty() ? 2 : 1 + elements.size();
                for (const auto& element : elements)
                    size += of(element);
                return size;
            }
            case Json::value_t::string:
                return string(json.get_ref<const std::string&>());
            // Numbers, booleans and null go through the serializer, so a number's digits are
            // counted exactly as they would be written.
            default:
                return serialized(json);
        }
    }

  private:
    std::size_t string(const std::string& text) {
        // Starts from the raw bytes and the two quotes; the loop adds only what escaping costs.
        // The three characters a"b give 3 + 2 + 1 = 6.
        std::size_t size = text.size() + 2;
        bool ascii = true;
        for (const char c : text) {
            // Plain char may be signed, and a byte from 0x80 up would then be negative and fall
            // into the control-character branch.
            const auto byte = static_cast<unsigned char>(c);
            if (byte >= 0x80)
                ascii = false;
            else if (byte == '"' || byte == '\\' || byte == '\b' || byte == '\f' || byte == '\n' ||
                     byte == '\r' || byte == '\t')
                size += 1;
            else if (byte < 0x20)
                size += 5;  // written as six characters
        }
        // Most names and identifiers are ASCII: only the rest needs the validator.
        if (!ascii && !simdjson::validate_utf8(text.data(), text.size()))
            return serialized(Json(text));
        return size;
    }

    std::size_t serialized(const Json& json) {
        // The counter runs on across calls, so one value's size is the difference.
        const auto before = output_->count;
        // No pretty printing, no ASCII escaping and no indent, as in a plain dump(). With escaping
        // on, the bulk count of non-ASCII text would be wrong.
        serializer_.dump(json, false, false, 0);
        return output_->count - before;
    }

    // Must stay declared before serializer_, which is built from it: members are initialised in
    // declaration order.
    std::shared_ptr<CountingOutput> output_ = std::make_shared<CountingOutput>();
    nlohmann::detail::serializer<Json> serializer_{output_, ' '};
};

}  // namespace

std::size_t encodedJsonSize(const Json& json) {
    return EncodedSize().of(json);
}

namespace {

// Signed, because callers subtract sizes and an entry may shrink.
std::int64_t sizeOf(const Json& json) {
    return static_cast<std::int64_t>(encodedJsonSize(json));
}

// What one present entry adds to the state's encoded size: its key, the colon, its value and its
// share of the commas and braces (an object of n members spends n + 1 on them).
template <typename Value>
std::int64_t entrySize(std::string_view key, const RemoteUserState::Entry<Value>& entry) {
    Json alone = Json::object();
    alone[std::string(key)] = entryJson<Json>(entry);
    // One brace is taken off and the other stands for the comma: a lone object of 46 characters
    // means 45 more in the state. This holds because "version" is always written, so the state's
    // object is never empty.
    return sizeOf(alone) - 1;
}

// The encoded size of list `now` less that of `before`: only the elements between the ends the
// two share are measured (a list of n elements spends n + 1 on commas and brackets, 2 empty).
template <typename Item>
std::int64_t listSizeChange(const std::vector<Item>& now, const std::vector<Item>& before) {
    std::size_t head = 0;
    // Elements that compare equal are not measured, so Item's equality must cover whatever changes
    // its encoded length.
    while (head < now.size() && head < before.size() && now[head] == before[head])
        ++head;
    std::size_t tail = 0;
    // Subtracting head stops an element from counting in both ends. For [A, A] against [A], head
    // is 1 and tail 0, so the change is one A and one comma.
    while (tail < now.size() - head && tail < before.size() - head &&
           now[now.size() - 1 - tail] == before[before.size() - 1 - tail])
        ++tail;
    const auto measured = [&](const std::vector<Item>& list) {
        // Brackets and commas are counted for the full list, elements only for the middle. From
        // [A, B, C] to [A, C] the sums are 3 and 4 + B, so the change is -1 - B.
        auto size = static_cast<std::int64_t>(list.empty() ? 2 : list.size() + 1);
        for (std::size_t i = head; i < list.size() - tail; ++i)
            size += sizeOf(Json(list[i]));
        return size;
    };
    return measured(now) - measured(before);
}

template <typename Value>
std::int64_t entrySizeChange(std::string_view key, const RemoteUserState::Slot<Value>& now,
                             const RemoteUserState::Slot<Value>& before) {
    // Equal values are spelt alike, but for 0.0 and -0.0.
    if constexpr (!std::is_floating_point_v<Value>)
        if (now == before)
            return 0;
    if constexpr (IsSharedVector<Value>::value) {
        if (now && before) {
            // The frames pair an empty list with the real stamps, so their difference is only the
            // change in the stamp's length; the list's own change is added separately.
            const RemoteUserState::Entry<Value> nowFrame{{}, now->updatedAt};
            const RemoteUserState::Entry<Value> beforeFrame{{}, before->updatedAt};
            return entrySize(key, nowFrame) - entrySize(key, beforeFrame) +
                   listSizeChange(now->value.vector(), before->value.vector());
        }
    }
    // An absent side counts as zero, so an entry that appears adds its whole size and one that
    // disappears takes it away.
    return (now ? entrySize(key, *now) : 0) - (before ? entrySize(key, *before) : 0);
}

}  // namespace

std::size_t encodedJsonSizeFrom(const RemoteUserState& state, const RemoteUserState& known,
                                std::size_t knownSize) {
    // knownSize must be the exact size of `known`, since any error in it carries straight into the
    // result. The total is signed so that shrinking entries can be applied.
    auto size = static_cast<std::int64_t>(knownSize);
    // The key is present in both, so only the digits matter: 9 to 10 adds 1.
    if (state.version != known.version)
        size += sizeOf(Json(state.version)) - sizeOf(Json(known.version));
    RemoteUserState::forEachEntryMember([&](std::string_view key, auto member) {
        // The member pointer picks the same slot from both states, so like is compared with like.
        size += entrySizeChange(key, state.*member, known.*member);
    });
    return static_cast<std::size_t>(size);
}

}  // namespace velnor
