/*
 * Works out which agent installation wrote each message, and collects a workspace's installations
 * page by page. decode sorts the rows of one answer into authors, rejections and a count of rows
 * without a usable id, and merge folds another result into it. A broken structure throws and loses
 * the whole answer, while a contradictory row costs only itself. The installation listing is a
 * separate path that asks a reader for rising offsets until a short page or the page limit stops
 * it.
 */
#include "core/services/channel_sync/agent_authorship.h"

#include <nlohmann/json.hpp>

#include "core/foundation/log.h"
#include "core/services/channel_sync/postgrest_transport.h"

namespace velnor {

namespace {

using Kind = ChannelMessageError::Kind;

// A member that is absent or null is none; a string is its text; anything else fails the read.
std::optional<std::string> optionalText(const nlohmann::json& row, std::string_view key) {
    const auto it = row.find(key);
    if (it == row.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw ChannelMessageError(Kind::malformedResponse);
    return it->get<std::string>();
}

}  // namespace

// Adds the installation column to a comma-separated list unless it is already there. Whole pieces
// are compared, so a longer name that merely contains the column's name does not count. A list
// that has the column comes back untouched; otherwise empty pieces are dropped, so "id,,body,"
// becomes "id,body," plus the column, and an empty list becomes the column alone.
std::string remote_agent_author_column::selectList(std::string_view appendingTo) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= appendingTo.size()) {
        const auto comma = appendingTo.find(',', start);
        const auto end = comma == std::string_view::npos ? appendingTo.size() : comma;
        if (end > start)
            pieces.push_back(appendingTo.substr(start, end - start));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    for (const auto piece : pieces)
        if (piece == installationID)
            return std::string(appendingTo);
    std::string joined;
    for (const auto piece : pieces) {
        joined += piece;
        joined += ',';
    }
    joined += installationID;
    return joined;
}

std::string_view diagnostic(AgentAuthorRejection rejection) {
    switch (rejection) {
        case AgentAuthorRejection::agentAuthorWithoutInstallation:
            return "agent-authored row carried no installation id";
        case AgentAuthorRejection::dualAuthor:
            return "row claimed a user author and an agent installation";
        case AgentAuthorRejection::userAuthorWithInstallation:
            return "user-authored row carried an agent installation id";
        case AgentAuthorRejection::unreadableIdentifier:
            return "row carried an identifier that is not a UUID";
    }
    // Reached only by a value outside the four enumerators. Leaving out a default lets compilers
    // warn when a new one is not handled.
    return {};
}

AgentAuthorDecoding AgentAuthorDecoding::decode(std::string_view body) {
    // With exceptions turned off, unparsable text gives a discarded value, which is not an array,
    // so bad JSON and a wrong top-level type both fail at the next check.
    const auto parsed = nlohmann::json::parse(body, nullptr, false);
    if (!parsed.is_array())
        throw ChannelMessageError(Kind::malformedResponse);
    AgentAuthorDecoding decoding;
    for (const auto& row : parsed) {
        if (!row.is_object())
            throw ChannelMessageError(Kind::malformedResponse);
        // All four members are read before the id is judged, so a member of the wrong type fails
        // the whole answer even in a row that would otherwise just be counted.
        const auto idText = optionalText(row, remote_agent_author_column::messageID);
        const auto type = optionalText(row, remote_agent_author_column::authorType);
        const auto user = optionalText(row, remote_agent_author_column::authorUserID);
        const auto installation = optionalText(row, remote_agent_author_column::installationID);
        const auto id = idText ? Uuid::parse(*idText) : std::nullopt;
        if (!id) {
            // Without an id there is no key to file a rejection under, so the row can only be
            // counted.
            ++decoding.unreadableRowCount;
            continue;
        }
        // Tested before the type, so a row with both ids is a dual author whatever its type says.
        // The user branch below therefore sees an installation only when the user id is absent.
        if (user && installation) {
            decoding.rejected[*id] = AgentAuthorRejection::dualAuthor;
            continue;
        }
        // A user row without an installation leaves no entry, and neither does a row whose type is
        // absent or something else.
        if (type == "user") {
            if (installation)
                decoding.rejected[*id] = AgentAuthorRejection::userAuthorWithInstallation;
        } else if (type == "agent") {
            if (!installation) {
                decoding.rejected[*id] = AgentAuthorRejection::agentAuthorWithoutInstallation;
            } else if (const auto installationID = AgentInstallationID::parse(*installation)) {
                decoding.authors[*id] = *installationID;
            } else {
                decoding.rejected[*id] = AgentAuthorRejection::unreadableIdentifier;
            }
        }
    }
    return decoding;
}

// The other result wins for each message it mentions, and the erase calls keep such a message out
// of the opposite map. Rejections are applied last, so a message in both of the other's maps ends
// up rejected.
void AgentAuthorDecoding::merge(const AgentAuthorDecoding& other) {
    for (const auto& [message, installation] : other.authors) {
        authors[message] = installation;
        rejected.erase(message);
    }
    for (const auto& [message, rejection] : other.rejected) {
        rejected[message] = rejection;
        authors.erase(message);
    }
    unreadableRowCount += other.unreadableRowCount;
}

std::string AgentAuthorPresentation::accessibleName() const {
    if (!record)
        return std::string(unavailableName);
    return record->displayNameSnapshot.accessibleLabel() + std::string(agentSuffix);
}

// The members are filled by position, so a change to their order in WorkspaceMember must be
// repeated here. Without a record the name is the unavailable one, and presence is offline in
// either case.
WorkspaceMember AgentAuthorPresentation::workspaceMember() const {
    return WorkspaceMember{installationID().rawValue,
                           accessibleName(),
                           "",
                           WorkspaceMember::AvatarStyle::neutral,
                           WorkspaceMember::Presence::offline,
                           true,
                           std::nullopt};
}

std::vector<AgentInstallationRecord> UnavailableAgentInstallationDirectory::listInstallations(
    const TenantID<WorkspaceScope>&, int, std::stop_token) {
    // Throwing keeps this from being taken for a workspace that has no agents.
    throw ChannelMessageError(ChannelMessageError::Kind::notSignedIn);
}

// With a limit of 100, the offsets are 0, 100, 200; 250 rows end on the third page, which has 50.
// Exactly 200 rows need a third, empty page to show the end, so with maximumPages at 2 isComplete
// is not set although every row was read. pageLimit must be positive: at 0 no page ever counts as
// short. An exception from the reader passes through and loses the rows gathered so far.
AgentInstallationListing readAllAgentInstallations(AgentInstallationDirectoryReading& reader,
                                                   const TenantID<WorkspaceScope>& workspaceID,
                                                   std::stop_token stop, int pageLimit,
                                                   int maximumPages) {
    AgentInstallationListing listing;
    for (int page = 0; page < maximumPages; ++page) {
        auto rows = reader.listInstallationsPage(workspaceID, pageLimit, page * pageLimit, stop);
        // A skipped row still takes its place in the page, so only the table's end makes it short.
        const bool isShort = rows.rowCount() < static_cast<std::size_t>(pageLimit);
        // The logged number is the row's position in the whole listing: index 7 on the third page
        // of 100 is row 207.
        for (const auto& rejected : rows.rejected)
            log::warning("channel-sync", "skipped unreadable agent installation row {}: {}",
                         static_cast<std::size_t>(page) * static_cast<std::size_t>(pageLimit) +
                             rejected.index,
                         rejected.detail);
        listing.skippedRowCount += rows.rejected.size();
        listing.records.insert(listing.records.end(), std::make_move_iterator(rows.records.begin()),
                               std::make_move_iterator(rows.records.end()));
        if (isShort) {
            listing.isComplete = true;
            break;
        }
    }
    return listing;
}

}  // namespace velnor
