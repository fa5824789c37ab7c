#include "core/stores/workspace/workspace_seed.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

#include "core/agents/agent_org_catalog.h"
#include "core/stores/workspace/demo_fixtures.h"

namespace velnor {

namespace {

using A = WorkspaceMember::AvatarStyle;
using Presence = WorkspaceMember::Presence;

Timestamp offset(Timestamp reference, std::int64_t seconds) {
    return reference + std::chrono::seconds(seconds);
}

WorkspaceMember member(std::string_view id, std::string name, std::string role, A avatar,
                       Presence presence, bool isAgent) {
    return {Uuid::fromLiteral(id), std::move(name), std::move(role), avatar, presence, isAgent, {}};
}

struct ChannelDefinition {
    std::size_t idIndex;
    std::string_view name;
    WorkspaceChannel::Kind kind;
    std::int64_t activityOffset;
    std::int64_t unreadCount;
    std::int64_t memberCount;
};

constexpr std::array<ChannelDefinition, 8> kChannels{{
    {0, "New channel", WorkspaceChannel::Kind::channel, -3600, 0, 4},
    {1, "Issue tracking", WorkspaceChannel::Kind::channel, -7200, 3, 12},
    {2, "Vantrel PR delivery", WorkspaceChannel::Kind::channel, -86400, 1, 9},
    {3, "Brisol", WorkspaceChannel::Kind::channel, -172800, 0, 7},
    {4, "Todo List Application", WorkspaceChannel::Kind::channel, -259200, 2, 6},
    {5, "Product Delivery Pod", WorkspaceChannel::Kind::channel, -900, 0, 18},
    {6, "Change agents avatars", WorkspaceChannel::Kind::channel, -432000, 0, 5},
    {7, "Teku", WorkspaceChannel::Kind::directMessage, -2592000, 1, 2},
}};

constexpr std::string_view kTekuMemberID = "EFEBAFE1-81C0-4C34-8760-1DDBDB3B4DFE";

struct PersonRow {
    std::string_view role;
    A avatar;
    Presence presence;
};

constexpr std::array<PersonRow, 11> kPeople{{
    {"Design lead", A::yellow, Presence::online},
    {"Founding engineer", A::orange, Presence::working},
    {"Data science", A::coral, Presence::online},
    {"Full-stack engineer", A::pink, Presence::away},
    {"User research", A::yellow, Presence::online},
    {"Infrastructure", A::yellow, Presence::online},
    {"Head of growth", A::coral, Presence::away},
    {"Product manager", A::coral, Presence::online},
    {"Quality engineering", A::coral, Presence::working},
    {"ML engineer", A::yellow, Presence::offline},
    {"Operations manager", A::pink, Presence::online},
}};

constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kExtraAgents{{
    {"FA Agent", "Fundraising associate"},
    {"Nutritionist", "Lunch planning"},
    {"Fundraising Storyteller", "Narrative and outreach"},
    {"Agent Team Advisor", "Team composition"},
    {"Breadcrumb Monk", "Context tracking"},
    {"Captain Tangent", "Idea exploration"},
    {"Loomwright Ops Specialist", "Operations automation"},
    {"Loomwright Tool Planner", "Tool planning"},
    {"Calendar Assistant", "Scheduling"},
}};

}  // namespace

bool WorkspaceSeed::isSeededChannelID(const Uuid& id) {
    return SeededChannelIDs::contains(id);
}

const WorkspaceSeed& WorkspaceSeed::empty() {
    static const WorkspaceSeed seed;
    return seed;
}

const WorkspaceMember& WorkspaceSeed::currentUser() {
    static const WorkspaceMember user =
        member("7F91FF62-818A-4DC0-B9A9-BFD572C8D810", "You", "Workspace member", A::currentUser,
               Presence::online, false);
    return user;
}

WorkspaceSeed WorkspaceSeed::make(Timestamp ref, const EnvironmentPolicy& policy) {
    WorkspaceSeed seed;

    const std::array<WorkspaceMember, 6> fixed{
        member("5D986E19-748B-46FC-A1CE-0C98BEF68AC9", "Soline", "Workspace coordinator", A::orange,
               Presence::working, true),
        member("DD41219E-25E6-47CB-B18F-706C1DDECB79", "Research Agent", "Research and synthesis",
               A::blue, Presence::online, true),
        member("6047C1B7-5ABC-471A-9CE1-6E7A3BF7E49D", "Delivery Agent", "Delivery planning",
               A::pink, Presence::working, true),
        member("CA269363-15D2-4EBA-88BD-0F1E1944CCB8", "QA Agent", "Quality assurance", A::yellow,
               Presence::online, true),
        member("B4FCBC17-A859-4E8B-91E2-96997BE888EF", "Risk Agent", "Risk monitoring", A::coral,
               Presence::online, true),
        member(kTekuMemberID, "Teku", "Product lead", A::teku, Presence::online, false),
    };
    seed.members.assign(fixed.begin(), fixed.end());
    seed.members.push_back(currentUser());
    for (std::size_t i = 0; i < kPeople.size(); ++i) {
        char id[64];
        std::snprintf(id, sizeof id, "A11A%04u-0000-4000-8000-%012u", unsigned(i + 1),
                      unsigned(i + 1));
        const auto& row = kPeople[i];
        seed.members.push_back(member(id, std::string(demoCastName(row.role)),
                                      std::string(row.role), row.avatar, row.presence, false));
    }
    for (std::size_t i = 0; i < kExtraAgents.size(); ++i) {
        char id[64];
        std::snprintf(id, sizeof id, "B22B%04u-0000-4000-8000-00000000000%u", unsigned(i + 1),
                      unsigned(i));
        seed.members.push_back(member(id, std::string(kExtraAgents[i].first),
                                      std::string(kExtraAgents[i].second), A::neutral,
                                      Presence::online, true));
    }
    for (auto& agent : AgentOrgCatalog::members(policy))
        seed.members.push_back(std::move(agent));

    for (const auto& row : kChannels) {
        const auto id = SeededChannelIDs::all()[row.idIndex];
        const auto lastActivity = offset(ref, row.activityOffset);
        const auto created = offset(lastActivity, -86400);
        std::optional<WorkspaceChannel::IdentityRecord> identity;
        if (row.kind == WorkspaceChannel::Kind::directMessage) {
            WorkspaceChannel::IdentityRecord record;
            record.directMemberID = Uuid::fromLiteral(kTekuMemberID);
            record.sourceRawValue = "directMessage";
            record.verifiedAt = created;
            identity = record;
        }
        seed.channels.emplace_back(
            id, std::string(row.name), row.kind, created, lastActivity, row.unreadCount,
            row.memberCount, true, std::nullopt,
            row.name == "Issue tracking" ? std::optional<bool>(true) : std::nullopt, std::nullopt,
            std::nullopt, identity);
    }

    const auto& pod = WorkspaceChannel::productDeliveryPodID();
    using K = WorkspaceMessage::Kind;
    auto message = [&](std::string_view id, std::optional<WorkspaceMember> author, K kind,
                       std::int64_t at, std::string text, std::optional<std::string> worked) {
        WorkspaceMessage m;
        m.id = Uuid::fromLiteral(id);
        m.channelID = pod;
        m.author = std::move(author);
        m.text = std::move(text);
        m.timestamp = offset(ref, at);
        m.kind = kind;
        m.workedDuration = std::move(worked);
        m.isSeeded = true;
        return m;
    };
    const auto& soline = seed.members[0];
    const auto& delivery = seed.members[2];
    const auto& qa = seed.members[3];
    auto& messages = seed.messagesByChannel[pod];
    messages.push_back(message(
        "2F7E8435-07E0-432F-A1B4-64AA8244EE12", currentUser(), K::prompt, -480,
        "@Soline  Create a v1 delivery plan for the new OKR dashboard. Include milestones, "
        "owners, risks, and success metrics. Pull context from our roadmap and recent stand-ups.",
        std::nullopt));
    messages.push_back(message(
        "9F38487D-5ECE-4D50-B760-1E1D6D66C2FD", std::nullopt, K::system, -420,
        "Soline added Research Agent, Delivery Agent, QA Agent, and Risk Agent to the channel",
        std::nullopt));
    messages.push_back(message(
        "F13C6871-95EB-4EC9-93C5-84C908B6A296", soline, K::message, -300,
        "I\u2019ve created the OKR dashboard v1 delivery plan. It includes a phased timeline, "
        "clear ownership, risk log, and success metrics aligned to our Q2 goals. I\u2019ve also "
        "synced dependencies from the roadmap and today\u2019s stand-ups.",
        "Worked for 2 min"));
    auto grant =
        message("4803A3A9-B551-40F4-867C-0A97D23C5E42", std::nullopt, K::authorization, -220,
                "This grant lets Delivery Agent read requirements, design docs, and meeting notes.",
                std::nullopt);
    grant.authorization = WorkspaceAuthorization{"Google Drive", "Delivery Agent", grant.text,
                                                 "Google Drive / Product",
                                                 WorkspaceAuthorization::Status::authorized};
    messages.push_back(std::move(grant));
    messages.push_back(message(
        "5B36A82D-D5E2-45AF-B960-C3713F4A39D6", delivery, K::message, -120,
        "I\u2019ve drafted the delivery plan v1 with milestones, owners, risks, and success "
        "metrics. Please review and confirm so I can share it with the team.",
        "Worked for 2 min"));
    messages.push_back(message(
        "C5411CD1-3ABC-45AB-94C7-290906D9297D", qa, K::message, -60,
        "I\u2019ve reviewed the plan and added QA checkpoints for each milestone. Let me know if "
        "there are any areas you want me to expand on.",
        "Worked for 1 min"));
    messages.push_back(message("DA469ED1-8724-4449-9E5F-46A708900C3F", delivery, K::message, -30,
                               "Thanks! I\u2019ll incorporate the QA feedback and finalize v1. "
                               "I\u2019ll post the updated plan once it\u2019s ready.",
                               "Worked for 1 min"));

    using S = Milestone::Status;
    seed.milestones = {
        Milestone(Uuid::fromLiteral("7E27639C-527C-4145-AAB9-1E66063E24E8"), "Research and scope",
                  seed.members[1], timestampFromMillis(1784376000LL * 1000), S::complete, 1.0),
        Milestone(Uuid::fromLiteral("0DD5A1A4-5CCB-44D5-A19C-F29186EE5E0B"),
                  "Dashboard implementation", seed.members[2],
                  timestampFromMillis(1784808000LL * 1000), S::onTrack, 0.62),
        Milestone(Uuid::fromLiteral("760B475A-6305-4035-A623-DCB091EAC0F4"), "QA and rollout",
                  seed.members[3], timestampFromMillis(1785326400LL * 1000), S::planned, 0.18),
    };

    using L = WorkspaceSignal::Level;
    seed.signals = {
        {Uuid::fromLiteral("0FB10AEF-CB71-4522-8A95-9BC5F8D2D449"), "Requirements synced",
         "Roadmap and stand-up context is available to the delivery agents.", L::positive,
         offset(ref, -300)},
        {Uuid::fromLiteral("38A7B3DE-1825-4E12-866B-33C59FE9BAAE"), "Dependency risk",
         "The analytics API contract is due before dashboard implementation can close.", L::warning,
         offset(ref, -240)},
        {Uuid::fromLiteral("54059FAE-9609-4166-9C51-F00B3C52C6F2"), "Launch confidence",
         "Success metrics are aligned to the Q2 goals.", L::informational, offset(ref, -180)},
    };
    return seed;
}

}  // namespace velnor
