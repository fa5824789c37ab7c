/*
 * Sends a text through the first rung and, when that rung refuses with recipientNeverInbound,
 * tries the later rungs one after another under a rolling cap. Two stores carry state from one
 * send to the next: the send log supplies the count for the cap, the preference store the later
 * rung to try first. Both identify the recipient by a hash of the normalised address. The cap
 * check, the escalated attempts and their records happen under the log's turn lock, taken only
 * after the primary has refused. The in-memory and JSON-file preference stores share the same
 * lookup and replace helpers.
 */
#include "core/services/messaging/channel_ladder.h"

#include <algorithm>
#include <stdexcept>

#include "core/foundation/log.h"
#include "core/services/messaging/imessage_send_rails.h"
#include "core/services/messaging/sender_address_normalizer.h"

namespace velnor {

Json writeChannelPreferenceJson(const ChannelLadderPreference& preference) {
    return Json{{"recipientHash", preference.recipientHash},
                {"channelID", preference.channelID},
                {"decidedAt", referenceDateSeconds(preference.decidedAt)}};
}

ChannelLadderPreference decodeChannelPreference(const JsonValue& record) {
    requireObject(record);
    return {required<std::string>(record, "recipientHash"),
            required<std::string>(record, "channelID"), requiredReferenceDate(record, "decidedAt")};
}

// An element that fails to decode ends the whole call with its exception, so callers get the full
// list or nothing.
std::vector<ChannelLadderPreference> decodeChannelPreferences(std::string_view text) {
    const JsonDocument document = JsonDocument::parse(text);
    const JsonValue root = document.root();
    if (!root.isArray())
        throw DecodingError("expected an array");
    std::vector<ChannelLadderPreference> out;
    out.reserve(root.size());
    for (const JsonValue element : root)
        out.push_back(decodeChannelPreference(element));
    return out;
}

namespace {

// Returns a copy, so the result stays valid after a store has released its lock or dropped the
// list it loaded.
std::optional<ChannelLadderPreference> firstWithHash(
    const std::vector<ChannelLadderPreference>& list, std::string_view hash) {
    for (const auto& preference : list)
        if (preference.recipientHash == hash)
            return preference;
    return std::nullopt;
}

// Erasing before appending leaves one entry for the recipient and puts the newest last: recording
// a new choice for A in [A, B, C] gives [B, C, A].
void replaceOrAppend(std::vector<ChannelLadderPreference>& list,
                     const ChannelLadderPreference& preference) {
    std::erase_if(list, [&](const auto& p) { return p.recipientHash == preference.recipientHash; });
    list.push_back(preference);
}

}  // namespace

InMemoryChannelPreferenceStore::InMemoryChannelPreferenceStore(
    std::vector<ChannelLadderPreference> preferences)
    : preferences_(std::move(preferences)) {}

std::optional<ChannelLadderPreference> InMemoryChannelPreferenceStore::preference(
    std::string_view recipientHash) {
    std::lock_guard guard(mutex_);
    return firstWithHash(preferences_, recipientHash);
}

void InMemoryChannelPreferenceStore::record(const ChannelLadderPreference& preference) {
    std::lock_guard guard(mutex_);
    replaceOrAppend(preferences_, preference);
}

std::vector<ChannelLadderPreference> InMemoryChannelPreferenceStore::allPreferences() {
    std::lock_guard guard(mutex_);
    return preferences_;
}

JSONFileChannelPreferenceStore::JSONFileChannelPreferenceStore(const std::filesystem::path& fileURL)
    : file_(MessagingJsonFile::at(fileURL)) {}

std::optional<std::filesystem::path> JSONFileChannelPreferenceStore::defaultURL() {
    return messagingFilePath(kFileName);
}

std::optional<ChannelLadderPreference> JSONFileChannelPreferenceStore::preference(
    std::string_view recipientHash) {
    return firstWithHash(allPreferences(), recipientHash);
}

void JSONFileChannelPreferenceStore::record(const ChannelLadderPreference& preference) {
    file_->update<ChannelLadderPreference>(
        decodeChannelPreference,
        [&](std::vector<ChannelLadderPreference>& list) {
            replaceOrAppend(list, preference);
            return true;
        },
        [](const std::vector<ChannelLadderPreference>& list) {
            return encodeJsonList(list, writeChannelPreferenceJson);
        });
}

std::vector<ChannelLadderPreference> JSONFileChannelPreferenceStore::allPreferences() {
    return file_->load<ChannelLadderPreference>(decodeChannelPreference);
}

std::shared_ptr<ChannelPreferenceStoring> makeDefaultChannelPreferenceStore() {
    if (const auto path = JSONFileChannelPreferenceStore::defaultURL())
        return std::make_shared<JSONFileChannelPreferenceStore>(*path);
    log::warning("messaging", "no application-support folder; channel preferences stay in memory");
    return std::make_shared<InMemoryChannelPreferenceStore>();
}

ChannelLadder::ChannelLadder(Dependencies dependencies) : deps_(std::move(dependencies)) {
    // An empty rung list passes this check and is reported later as providerNotConfigured; a null
    // rung is refused here because the other methods dereference rungs without testing them.
    if (!deps_.preferences || !deps_.log ||
        std::any_of(deps_.rungs.begin(), deps_.rungs.end(), [](const auto& r) { return !r; }))
        throw std::invalid_argument("ChannelLadder needs preferences, a log and non-null rungs");
}

std::optional<AvailabilityReason> ChannelLadder::unavailableReason() const {
    if (deps_.rungs.empty())
        return AvailabilityReason::providerNotConfigured;
    for (const auto& rung : deps_.rungs)
        if (!rung->unavailableReason())
            return std::nullopt;
    return deps_.rungs.front()->unavailableReason();
}

MessagingReceipt ChannelLadder::send(const std::string& to, const std::string& body,
                                     std::stop_token stop) {
    if (deps_.rungs.empty())
        throw MessagingSendError::channelUnavailable(AvailabilityReason::providerNotConfigured);
    // Two spellings that normalise to the same address share one hash and so one preference; the
    // rungs still receive `to` as given.
    const std::string hash =
        IMessageSendRails::recipientHash(SenderAddressNormalizer::normalize(to));
    const auto& primary = deps_.rungs.front();
    // An unavailable primary ends the send here, since the later rungs are reached only through
    // its recipientNeverInbound refusal.
    if (const auto reason = primary->unavailableReason())
        throw MessagingSendError::channelUnavailable(*reason);
    try {
        return primary->send(to, body, stop);
    } catch (const MessagingSendError& e) {
        if (e.kind() != MessagingSendErrorKind::recipientNeverInbound)
            throw;
    }

    // The cap check, the escalated sends and their records run as one step per log, so
    // escalations started together never both pass the cap. The primary rung takes the same
    // turn for its own sends, so it is never held while the primary runs.
    CancellableMutex& turn = deps_.log->sendTurn();
    turn.lock(stop);
    // Adopts the lock taken above, so each return or throw below releases the turn.
    std::unique_lock held(turn, std::adopt_lock);

    const auto record = [&](std::string_view outcome) {
        deps_.log->record({hash, deps_.clock.now(), std::string(outcome)});
    };
    const Timestamp cutoff = deps_.clock.now() - rollingWindow;
    const auto entries = deps_.log->loadEntries();
    // Only delivered escalations count, for all recipients together, and one exactly 24 hours old
    // still does. With the default cap of 20, nineteen such entries let this send go on and twenty
    // refuse it.
    const auto escalated = std::count_if(entries.begin(), entries.end(), [&](const auto& entry) {
        return entry.outcome == Outcome::escalatedSend && entry.sentAt >= cutoff;
    });
    if (escalated >= deps_.maxEscalatedSendsPer24Hours) {
        // Logged under an outcome the count ignores, so refused attempts do not use up the cap.
        record(Outcome::escalationRefusedByCap);
        throw MessagingSendError::sendCapExceeded();
    }

    std::vector<std::shared_ptr<MessagingChannel>> candidates(deps_.rungs.begin() + 1,
                                                              deps_.rungs.end());
    if (const auto preferred = deps_.preferences->preference(hash)) {
        const auto it = std::find_if(candidates.begin(), candidates.end(), [&](const auto& c) {
            return c->id() == preferred->channelID;
        });
        // Moves the preferred rung to the front and keeps the order of the rest: [A, B, C] with C
        // preferred becomes [C, A, B]. A preference for a rung that is not among the candidates
        // leaves the order alone.
        if (it != candidates.end())
            std::rotate(candidates.begin(), it, it + 1);
    }
    for (const auto& candidate : candidates) {
        if (candidate->unavailableReason())
            continue;
        try {
            MessagingReceipt receipt = candidate->send(to, body, stop);
            record(Outcome::escalatedSend);
            deps_.preferences->record({hash, std::string(candidate->id()), deps_.clock.now()});
            return receipt;
        } catch (const std::exception&) {
            record(Outcome::escalationFailed);
        }
    }
    // With no later rung having delivered, the caller gets the primary's refusal, not the later
    // rungs' own errors.
    throw MessagingSendError::recipientNeverInbound();
}

}  // namespace velnor
