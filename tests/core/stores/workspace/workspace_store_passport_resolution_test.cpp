/*
 * Drives a WorkspaceStore through loading, opening, closing and stopping, and checks which
 * installation a member or an installation id resolves to at each point. The snapshot comes from a
 * reader passed to startAgentConversationRuntime and is read through the fixture's executor, so a
 * test has to pump the executor until the start callback fires before it can expect a resolved
 * answer. Until then a member of the catalogue resolves to loading; afterwards, an id that is not
 * held resolves to notInstalled. The direct conversation test takes the same lookup one step
 * further, to the agent that writes the reply.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>

#include "core/agents/first_party_agent_catalog.h"
#include "tests/core/navigation/navigation_test_support.h"
#include "tests/core/stores/workspace/agent_installation_fixture.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"

namespace velnor::testing_workspace {
namespace {

using namespace navigation_test;
using K = AgentInstallationResolution::Kind;
using Aspect = WorkspaceStoreAspect;

struct PassportResolution : WorkspaceStoreFixture {
    std::shared_ptr<WorkspaceStore> store = makeStore();
    // This binds a reference, so all() has to hand out a container that outlives the fixture.
    const FirstPartyCatalogAgent& catalogAgent = FirstPartyAgentCatalog::all().front();
    const Uuid installation = Uuid::random();
    int presentationWakes = 0;
    // Declared last because members are initialised in order: the initialiser needs store, and the
    // callback increments presentationWakes. It is also destroyed first, ahead of both.
    ObservationToken token =
        store->observe({Aspect::of(Aspect::Kind::presentation)}, [this] { ++presentationWakes; });

    // The id is the catalogue's runtime id, not the installation's, so a resolution that yields
    // installation must have gone through the snapshot record. Each call builds an equal member,
    // which lets tests compare separate copies.
    WorkspaceMember agentMember() const {
        WorkspaceMember member;
        member.id = catalogAgent.legacyRuntimeAgentID;
        member.name = catalogAgent.displayName;
        member.isAgent = true;
        return member;
    }

    // Starts the runtime with one record and waits for its callback. The callback writes to a
    // local by reference, so the wait has to stay inside this function. A failed ASSERT here
    // returns from the helper only; the calling test carries on.
    void loadSnapshot() {
        auto reader = std::make_shared<OnePageReader>();
        reader->records = {activeRecord(catalogAgent, tenant().workspaceID, installation)};
        bool finished = false;
        store->startAgentConversationRuntime(
            reader, std::make_shared<UnavailableAgentConversationRepository>(), tenant(),
            [&] { finished = true; });
        ASSERT_TRUE(executor.runUntil([&] { return finished; }));
    }
};

// The presented member follows the snapshot: loading until it arrives, resolved once it holds the
// member's installation, loading again when the runtime stops.
TEST_F(PassportResolution, PresentedMembersResolveAgainWheneverTheSnapshotChanges) {
    const auto member = agentMember();
    EXPECT_EQ(store->resolveAgentPassportSubject(member).kind, K::loading);  // no presentation
    store->mountTenantPresentation(tenant());

    // Plain auto takes a copy, so a route change made by the open call would show up in the
    // comparison below.
    const auto routeBefore = store->tenantPresentation()->navigation();
    EXPECT_EQ(store
                  ->openAgentPassport(member, SecondaryPrimaryDestination::agents(),
                                      control("directory:open"))
                  .kind,
              K::loading);
    EXPECT_EQ(store->tenantPresentation()->navigation(), routeBefore);  // nothing to open yet
    EXPECT_EQ(store->presentedPassportAgent(), member);
    EXPECT_EQ(store->presentedPassportResolution()->kind, K::loading);

    // Counted after mounting and opening, which may have woken the observer already. The check
    // asks for more wakes, not an exact number, so the load may notify more than once.
    const auto wakes = presentationWakes;
    loadSnapshot();
    const AgentInstallationID id(installation);
    EXPECT_EQ(store->presentedPassportResolution()->installationID(), id);
    EXPECT_GT(presentationWakes, wakes);
    // No profile has been presented, and resolving the passport must not fill in the profile's own
    // resolution.
    EXPECT_EQ(store->presentedAgentProfileResolution(), std::nullopt);

    // By installation: the snapshot is complete, so an unknown one is not installed.
    EXPECT_EQ(store->resolveAgentPassportSubject(id).installationID(), id);
    EXPECT_EQ(store->resolveAgentPassportSubject(AgentInstallationID(Uuid::random())).kind,
              K::notInstalled);
    // A person without an installation also gets a final answer once the snapshot is in, rather
    // than staying at loading.
    WorkspaceMember person;
    person.id = Uuid::random();
    person.name = "Ana";
    EXPECT_EQ(store->resolveAgentPassportSubject(person).kind, K::notInstalled);

    // The dereference below relies on the member still being presented: stopping takes away the
    // installation, not the presentation.
    store->stopAgentConversationRuntime();
    EXPECT_EQ(store->presentedPassportResolution()->kind, K::loading);
}

// The reverse order of the test above: the snapshot is loaded first, so the open call itself
// returns the installation and the router moves to it at once.
TEST_F(PassportResolution, AResolvedMemberOpensItsPassportAndClosingClearsTheResolution) {
    store->mountTenantPresentation(tenant());
    loadSnapshot();
    const auto member = agentMember();
    const AgentInstallationID id(installation);
    const auto opener = control("avatar-gallery:passport-open");
    EXPECT_EQ(store->openAgentPassport(member, SecondaryPrimaryDestination::agents(), opener)
                  .installationID(),
              id);
    EXPECT_EQ(store->secondaryRouter().agentPassportInstallationID(), id);
    // at() throws when the id has no entry, which fails the test just as a wrong member would.
    EXPECT_EQ(store->passportDisplaySnapshots().at(id), member);
    EXPECT_EQ(store->presentedPassportResolution()->installationID(), id);

    // The profile presents the same member separately, so the close below can show that only the
    // passport's resolution is cleared.
    store->setPresentedAgentProfile(member);
    EXPECT_EQ(store->presentedAgentProfileResolution()->installationID(), id);

    store->closeAgentPassport();
    EXPECT_EQ(store->presentedPassportAgent(), std::nullopt);
    EXPECT_EQ(store->presentedPassportResolution(), std::nullopt);
    EXPECT_EQ(store->presentedAgentProfileResolution()->installationID(), id);
}

// A road that answers at once and remembers whom it was asked to answer as.
struct RecordingRoad final : AgentReplyRoad {
    // Guards responder, which respond writes and the test reads back. Both sides take the lock, so
    // respond may run on another thread.
    std::mutex mutex;
    std::optional<Uuid> responder;
    bool hasModelProvider() const override { return true; }
    void respond(const AgentReplyRequest& request, AgentReplyWriter& writer,
                 std::stop_token) override {
        {
            // The inner scope releases the mutex before the writer is called, so no code behind
            // append runs while it is held.
            std::lock_guard lock(mutex);
            responder = request.responder.id;
        }
        writer.append("Hello.");
    }
};

// A direct conversation with an installed agent is answered by the member behind that
// installation, not by the coordinator every other channel falls back to; an installation the
// snapshot does not hold leaves the conversation without an answer.
TEST_F(PassportResolution, ADirectConversationWithAnInstalledAgentIsAnsweredByThatAgent) {
    // The second catalogue entry, distinct from the fixture's catalogAgent. at(1) throws if the
    // catalogue holds fewer than two agents.
    const auto& specialist = FirstPartyAgentCatalog::all().at(1);
    // Each round builds its own road, store and reader, so nothing from the installed round can
    // answer the second one.
    for (const bool installed : {true, false}) {
        SCOPED_TRACE(installed ? "installed" : "not in the snapshot");
        auto road = std::make_shared<RecordingRoad>();
        auto answering = makeAnsweringStore(road);
        answering->mountTenantPresentation(tenant());
        auto reader = std::make_shared<OnePageReader>();
        const auto id = Uuid::random();
        // In the second round the reader gets no record but the load still finishes, so id is
        // absent from a completed snapshot rather than waiting for one.
        if (installed)
            reader->records = {activeRecord(specialist, tenant().workspaceID, id)};
        bool loaded = false;
        answering->startAgentConversationRuntime(
            reader, std::make_shared<UnavailableAgentConversationRepository>(), tenant(),
            [&] { loaded = true; });
        ASSERT_TRUE(executor.runUntil([&] { return loaded; }));
        // Adds the specialist only when the roster lacks that id, which avoids listing the same
        // member twice.
        if (std::ranges::find(answering->members(), specialist.legacyRuntimeAgentID,
                              &WorkspaceMember::id) == answering->members().end()) {
            WorkspaceMember member;
            member.id = specialist.legacyRuntimeAgentID;
            member.name = specialist.displayName;
            member.isAgent = true;
            answering->addMembers({member});
        }

        WorkspaceChannel direct(Uuid::random(), specialist.displayName,
                                WorkspaceChannel::Kind::directMessage, kReference, kReference, 0, 2,
                                false);
        // This is the link under test: the channel carries the same id as the reader's record, and
        // that record leads to the specialist.
        WorkspaceChannel::IdentityRecord identity;
        identity.agentInstallationID = id;
        identity.sourceRawValue = "agentInstallation";
        identity.verifiedAt = kReference;
        direct.identity = identity;
        // sendMessage takes only text, so the channel has to be installed and opened first to be
        // the one that receives it.
        answering->installSpace({Uuid::random(), "Direct", std::nullopt, kReference}, {direct}, {});
        answering->openChannel(direct.id);
        // True in both rounds: the message is accepted even when no agent can answer it.
        ASSERT_TRUE(answering->sendMessage("Can you look at this?"));
        // Checked straight after the send, without running the executor: no reply may ever become
        // pending, and the runtime state has to carry a reason.
        if (!installed) {
            EXPECT_FALSE(answering->isReplyPending(direct.id));
            EXPECT_TRUE(answering->agentRuntimeState().availabilityReason().has_value());
            continue;
        }
        ASSERT_TRUE(executor.runUntil([&] { return !answering->isReplyPending(direct.id); }));
        {
            std::lock_guard lock(road->mutex);
            EXPECT_EQ(road->responder, specialist.legacyRuntimeAgentID);
        }
        // The reply is appended after the user's own message, so it is the last entry once nothing
        // is pending.
        const auto& answer = answering->messages(direct.id).back();
        EXPECT_EQ(answer.text, "Hello.");
        // ASSERT rather than EXPECT, because the next line dereferences author.
        ASSERT_TRUE(answer.author);
        EXPECT_EQ(answer.author->id, specialist.legacyRuntimeAgentID);
    }
}

struct FailingReader final : AgentInstallationDirectoryReading {
    std::vector<AgentInstallationRecord> listInstallations(const TenantID<WorkspaceScope>&, int,
                                                           std::stop_token) override {
        // The exception leaves the read itself, so the store has to turn it into the failed state
        // and still call the start callback.
        throw std::runtime_error("offline");
    }
};

// The directory shows its loading row only while a read runs: the store says so, and says when
// the read failed; a read that succeeds, or the runtime stopping, leaves nothing running. The
// member stays loading without a snapshot.
TEST_F(PassportResolution, TheStoreSaysWhetherAnInstallationReadRunsOrFailed) {
    using Read = WorkspaceStore::AgentInstallationRead;
    store->mountTenantPresentation(tenant());
    EXPECT_EQ(store->agentInstallationRead(), Read::idle);
    bool finished = false;
    store->startAgentConversationRuntime(std::make_shared<FailingReader>(),
                                         std::make_shared<UnavailableAgentConversationRepository>(),
                                         tenant(), [&] { finished = true; });
    // Read before the executor is driven, so the start call must set this state before it returns.
    EXPECT_EQ(store->agentInstallationRead(), Read::reading);
    ASSERT_TRUE(executor.runUntil([&] { return finished; }));
    EXPECT_EQ(store->agentInstallationRead(), Read::failed);
    EXPECT_EQ(store->agentInstallationSnapshot(), std::nullopt);
    // A failed read proves nothing about what is installed, so the answer is loading and not
    // notInstalled.
    EXPECT_EQ(store->resolveAgentPassportSubject(agentMember()).kind, K::loading);

    // Starts again without a stop in between: a failed read must not block the next one, and its
    // success clears the failed state.
    loadSnapshot();
    EXPECT_EQ(store->agentInstallationRead(), Read::idle);
    EXPECT_TRUE(store->agentInstallationSnapshot().has_value());
    EXPECT_EQ(store->resolveAgentPassportSubject(agentMember()).installationID(),
              AgentInstallationID(installation));
    store->stopAgentConversationRuntime();
    EXPECT_EQ(store->agentInstallationRead(), Read::idle);

    // The name the directory takes on arrival.
    store->setDirectoryPassportAgentName("Scout");
    EXPECT_EQ(store->directoryPassportAgentName(), "Scout");
}

}  // namespace
}  // namespace velnor::testing_workspace
