// The store's link to the channel messages of the mounted workspace on the backend: the poll of
// the selected channel, channel creation, publishing, and the naming of remote authors.
//
// Each pass runs on a worker and hops to the main thread for every look at the store; after every
// wait it checks again that tenant work runs, recovery is not blocked and the session it began
// with is still the store's, and drops its result otherwise.

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "core/foundation/exception_description.h"
#include "core/foundation/log.h"
#include "core/platform/text/text.h"
#include "core/stores/workspace/workspace_store.h"

namespace velnor {

namespace {

using ErrorKind = ChannelMessageError::Kind;
using ProjectionKind = ChannelMessageProjectionState::Kind;

// Runs `fn` on the main thread through the store's hop and waits for its answer on this worker.
// CancelledError when `stop` is requested or the store has closed its hop. `fn` must capture by
// value: a cancelled wait leaves it to run (or be dropped) on its own.
template <typename F>
auto runOnMain(StoreHop& hop, std::stop_token stop, F fn) -> std::invoke_result_t<F&> {
    using R = std::invoke_result_t<F&>;
    // Checked before anything is queued, so a caller that is already cancelled leaves no job
    // behind on the main thread.
    if (stop.stop_requested())
        throw CancelledError();
    // Shared between this worker and the queued job: when the wait below gives up, the job still
    // has a valid call to answer.
    auto call = std::make_shared<detail::MainCall<R>>();
    {
        // The job is moved on into the posted closure, so this worker keeps no reference to it. A
        // copy kept here would hold a refused job alive, and the wait below would not get its
        // answer.
        auto job = std::make_shared<detail::MainCallJob<R, F>>(call, std::move(fn));
        // Refused (store gone): releasing the job answers the call with CancelledError.
        hop.post([job = std::move(job)] { (*job)(); });
    }
    std::unique_lock lock(call->mutex);
    // The wait ends on the answer or on the stop, and returns the value of the predicate. An
    // answer already set when the stop is noticed is therefore still delivered.
    if (!call->changed.wait(lock, stop, [&] { return call->result.isSet(); })) {
        // The wait returns with the mutex held again, so the flag is written under the same lock
        // that guards the result.
        call->abandoned = true;
        throw CancelledError();
    }
    return call->result.take();
}

UserFacingError projectionError(std::string code, std::string message) {
    return {std::move(code), std::move(message), UserFacingError::makeCorrelationID(), true};
}

// Turns whatever a pull threw into the state shown for the conversation. Refusals become
// `forbidden` and carry no retry, a lost connection becomes `offline`, and the rest becomes
// `failed` with a retry. An exception of another type is swallowed by the outer catch and ends at
// the general failure at the bottom.
ChannelMessageProjectionState failureState(const std::exception_ptr& error, Timestamp now) {
    try {
        std::rethrow_exception(error);
    } catch (const ChannelMessageError& failure) {
        const auto denied = [](DenialReason::Code code) {
            return ChannelMessageProjectionState::forbidden(DenialReason{code, std::nullopt});
        };
        switch (failure.kind()) {
            case ErrorKind::notSignedIn:
            case ErrorKind::unauthenticated:
                return denied(DenialReason::Code::requiresReauthentication);
            case ErrorKind::workspaceAccessRevoked:
                return denied(DenialReason::Code::membershipRevoked);
            case ErrorKind::channelUnavailable:
                return denied(DenialReason::Code::notAMember);
            case ErrorKind::roleForbidden:
                return denied(DenialReason::Code::insufficientRole);
            case ErrorKind::offline:
                return ChannelMessageProjectionState::of(ProjectionKind::offline);
            // With a delay of 30 seconds and `now` at 12:00:00 the earliest retry is 12:00:30,
            // which pull() copies into the session's `notBefore`. Without a delay `earliest` stays
            // empty and the next pass comes after the usual interval.
            case ErrorKind::rateLimited: {
                std::optional<Timestamp> earliest;
                if (failure.retryAfterSeconds())
                    earliest = now + std::chrono::seconds(*failure.retryAfterSeconds());
                return ChannelMessageProjectionState::failed(
                    projectionError("message_projection_rate_limited",
                                    "This conversation could not be refreshed yet."),
                    RetryDescriptor{1, earliest});
            }
            // Leaves the switch for the general failure below, so a kind not listed here still
            // yields a state that can be retried.
            default:
                break;
        }
    } catch (...) {
    }
    return ChannelMessageProjectionState::failed(
        projectionError("message_projection_failed", "This conversation could not be loaded."),
        RetryDescriptor{1, std::nullopt});
}

// The two states that rest on a completed read. stopChannelMessageSync() turns just these into
// `stale`; `partial`, `loading` and the failures are not counted here.
bool isVerified(const ChannelMessageProjectionState& state) {
    return state.kind == ProjectionKind::verifiedEmpty ||
           state.kind == ProjectionKind::verifiedPopulated;
}

// A server-verified record merged into the local one. The server confirms that the channel
// exists and its visibility; what the local record says about who or what the channel is (an
// emoji, the other member of a direct conversation, the agent it belongs to) stays, with the
// source that vouches for it, so an agent's conversation keeps its agent.
WorkspaceChannel::IdentityRecord mergedIdentity(
    const std::optional<WorkspaceChannel::IdentityRecord>& local,
    WorkspaceChannel::IdentityRecord verified) {
    // One of the four fields is enough to keep the local record. A channel with just an emoji
    // keeps it along with its source and verification time, and takes the kind and revision from
    // the server; a record with none of the four is replaced whole.
    if (!local || !(local->emojiGlyph || local->emojiAccessibilityLabel || local->directMemberID ||
                    local->agentInstallationID))
        return verified;
    auto merged = *local;
    merged.systemKindRawValue = verified.systemKindRawValue;
    merged.revision = verified.revision;
    return merged;
}

}  // namespace

// The worker side of the session, and the main-thread steps it hops to.
class ChannelMessageSyncWork {
  public:
    // What a task carries to find its way back. The store is held weakly, so running work does not
    // keep it alive; the hop and the session are shared, so a worker can still use both after the
    // store is gone.
    struct Context {
        std::weak_ptr<WorkspaceStore> store;
        std::shared_ptr<StoreHop> hop;
        std::shared_ptr<ChannelMessageSyncSession> session;
    };

    // Reads members of the store, so it is called on the main thread, before the task that
    // captures the result starts.
    static Context context(WorkspaceStore& store,
                           const std::shared_ptr<ChannelMessageSyncSession>& session) {
        return {store.weak_from_this(), store.hop_.get(), session};
    }

    // The store, on the main thread, while the session's work may still touch it.
    static std::shared_ptr<WorkspaceStore> live(const Context& c) {
        // The sessions are compared by pointer: one replaced by a later startChannelMessageSync()
        // is turned away even when it was for the same workspace. The returned pointer keeps the
        // store alive for the rest of the main-thread step.
        auto store = c.store.lock();
        if (!store || !store->isTenantWorkActive_ || store->isRecoveryBlocked() ||
            store->channelMessageSession_ != c.session)
            return nullptr;
        return store;
    }

    // The answer holds for the moment it was given. It spares a request whose result would be
    // dropped, but a step that writes to the store still has to call live() itself.
    static bool stillLive(const Context& c, std::stop_token stop) {
        return runOnMain(*c.hop, stop, [c] { return live(c) != nullptr; });
    }

    // Stops the session's work and lets go of its tasks here, on the main thread, so the process
    // takes their workers over at once. The workers hold the session themselves: were the tasks
    // released with it, the last worker would release its own task as it ends, unseen by
    // joinAbandonedWorkers() and possibly after the process has stopped joining workers at exit.
    static void endWork(ChannelMessageSyncSession& session) {
        // The flag turns away a passFinished() that is already queued, and the new ticket voids a
        // timer that is already set. Both are needed, since neither the queued step nor the timer
        // is taken back.
        session.isStopped = true;
        ++session.pollTicket;
        session.passTask = StoreTask();
        session.pullTask = StoreTask();
        session.directoryTask = StoreTask();
        // Callers waiting for a creation or a publication hold copies of its task, so each task is
        // cancelled before the map lets go of its own copy.
        for (auto& [channel, task] : session.ensureTasks)
            task.cancel();
        session.ensureTasks.clear();
        for (auto& [key, task] : session.publishTasks)
            task.cancel();
        session.publishTasks.clear();
    }

    // ---- the loop ----------------------------------------------------------------------------

    static void startPass(WorkspaceStore& store,
                          const std::shared_ptr<ChannelMessageSyncSession>& session, bool first) {
        // One pass of the loop: pull on a worker, then a step on the main thread that sets the
        // timer for the next pass. The first pass reads the directory ahead of the messages, so
        // that the first page already finds the names of its authors.
        session->passTask =
            StoreTask::start([c = context(store, session), first](std::stop_token stop) {
                try {
                    if (first)
                        refreshDirectory(c, false, stop);
                    pull(c, stop);
                } catch (const CancelledError&) {
                    // A cancelled pass posts nothing, and with that the loop has no next pass.
                    return;
                }
                // The loop ends only when the session is stopped: a pass that found tenant work
                // down or recovery blocked pulled nothing, and the next one looks again.
                c.hop->post([c] {
                    auto store = c.store.lock();
                    if (store && !c.session->isStopped)
                        passFinished(*store, c.session);
                });
            });
    }

    // The next pass one interval after this one ended, or later when the server asked for a
    // pause: polling sooner would only be refused again.
    static void passFinished(WorkspaceStore& store,
                             const std::shared_ptr<ChannelMessageSyncSession>& session) {
        // With an interval of 5 seconds and a pause that ends in 30, the next pass comes after 30
        // seconds; with a pause that ends in 2, it comes after 5. A pause already over changes
        // nothing.
        auto delay = session->configuration.interval;
        const auto now = store.clock_.now();
        if (session->notBefore && *session->notBefore > now)
            delay = std::max(delay, std::chrono::duration_cast<std::chrono::milliseconds>(
                                        *session->notBefore - now));
        // The timer keeps the number it was set with. A later passFinished() or endWork() raises
        // the session's number, so an older timer finds a mismatch and starts no second loop.
        const auto ticket = ++session->pollTicket;
        store.executor_.postAfter(delay, [weak = store.weak_from_this(), session, ticket] {
            auto self = weak.lock();
            if (!self || session->isStopped || session->pollTicket != ticket)
                return;
            startPass(*self, session, false);
        });
    }

    // ---- one pull of the selected channel ------------------------------------------------------

    static void pull(const Context& c, std::stop_token stop) {
        // The channel is picked once. If the selection changes while this pull runs, the page, the
        // cursor and the projection still belong to the channel picked here, and the next pull
        // takes up the new one.
        const auto channel = runOnMain(*c.hop, stop, [c]() -> std::optional<Uuid> {
            auto store = live(c);
            return store ? store->selectedChannelID() : std::nullopt;
        });
        if (!channel)
            return;
        // The answer is ignored on purpose of the read: a channel this user may not create can
        // still be readable, and if it is not, the fetch reports that itself.
        ensureChannel(c, *channel, stop);
        // `go` stays false when the session is no longer live. `cursor` is empty until apply() has
        // noted a highest sequence for the channel in this session.
        struct Start {
            bool go = false;
            std::optional<std::int64_t> cursor;
        };
        const auto start = runOnMain(*c.hop, stop, [c, channel = *channel] {
            auto store = live(c);
            if (!store)
                return Start{};
            Start s{true, std::nullopt};
            if (const auto it = c.session->cursors.find(channel); it != c.session->cursors.end())
                s.cursor = it->second;
            // A session without a tenant, one whose workspace is not the mounted one, still merges
            // messages but records no projections, here or further down.
            if (c.session->tenant)
                store->recordChannelMessageProjection(
                    ChannelMessageProjectionState::of(ProjectionKind::loading), channel,
                    *c.session->tenant);
            return s;
        });
        if (!start.go)
            return;
        const auto& configuration = c.session->configuration;
        ChannelMessagePage page;
        // The request runs on the worker with no lock held. Its limit must stay the one apply()
        // compares the row count with, or a full page would no longer be told from a short one.
        try {
            page =
                configuration.repository->fetch(configuration.workspaceID, *channel, start.cursor,
                                                ChannelMessageRepositing::kDefaultPageLimit, stop);
        } catch (const CancelledError&) {
            // Has to come before the general handler, which would otherwise record a cancelled
            // pull as a failed conversation.
            throw;
        } catch (...) {
            // The exception travels in the closure as a pointer that keeps it alive, because the
            // state is worked out on the main thread with the store's clock.
            runOnMain(*c.hop, stop, [c, channel = *channel, error = std::current_exception()] {
                auto store = live(c);
                if (!store)
                    return false;
                const auto now = store->clock_.now();
                auto state = failureState(error, now);
                // Of the failures, a rate limit that names a delay is the one that carries an
                // earliest time. Other failures leave `notBefore` as it was. The pause is noted
                // even without a tenant, since it governs the loop and not the display.
                if (state.kind == ProjectionKind::failed && state.retry &&
                    state.retry->earliestRetry)
                    c.session->notBefore = state.retry->earliestRetry;
                if (c.session->tenant)
                    store->recordChannelMessageProjection(std::move(state), channel,
                                                          *c.session->tenant);
                return true;
            });
            // The cursor was not moved, so the next pull asks for the same rows again.
            return;
        }
        // Three answers: empty when the session is no longer live, otherwise whether some author
        // has no name yet. The messages are copied because the page itself is still needed below.
        const auto unresolved =
            runOnMain(*c.hop, stop, [c, messages = page.messages]() -> std::optional<bool> {
                auto store = live(c);
                if (!store)
                    return std::nullopt;
                return std::ranges::any_of(messages, [&](const RemoteChannelMessage& m) {
                    return unresolvedAuthor(*store, *c.session, m);
                });
            });
        if (!unresolved)
            return;
        // An author missing from the directory may have joined since it was read, so the reload is
        // forced past `directoryLoaded`. Whoever is still missing afterwards is shown as the
        // unknown author.
        if (*unresolved) {
            refreshDirectory(c, true, stop);
            // refreshDirectory() returns normally when the session has ended under it, so this has
            // to be asked again.
            if (!stillLive(c, stop))
                return;
        }
        // Must run before apply(), which leaves out the rows rejected here and names agents from
        // the authors gathered here. It gets the cursor the page was fetched with, so both
        // requests start from the same place.
        ingestAgentAuthorship(c, page.messages, *channel, start.cursor, stop);
        runOnMain(*c.hop, stop, [c, channel = *channel, page = std::move(page)] {
            auto store = live(c);
            if (!store)
                return false;
            apply(*store, *c.session, channel, page);
            return true;
        });
    }

    // Runs on the main thread as one step, so messages, cursor and projection change together. Two
    // pulls can overlap, the loop's and one asked for by pullSelectedChannelFromServer(), so a
    // page may arrive after a newer one.
    static void apply(WorkspaceStore& store, ChannelMessageSyncSession& session,
                      const Uuid& channel, const ChannelMessagePage& page) {
        std::vector<WorkspaceMessage> incoming;
        incoming.reserve(page.messages.size());
        for (const auto& message : page.messages) {
            // A row whose claim to an agent author was rejected is shown under no name at all,
            // rather than under a wrong one.
            if (session.rejectedAgentRows.contains(message.id))
                continue;
            incoming.push_back(message.asWorkspaceMessage(author(store, session, message)));
        }
        // The merge comes before the count of held messages below, so that count includes the rows
        // just received.
        store.mergeRemoteMessages(std::move(incoming), channel);
        session.skippedRowCount += page.skippedRowCount;
        // A successful read ends a pause asked for earlier, and the loop returns to its usual
        // interval.
        session.notBefore.reset();
        if (session.tenant) {
            ChannelMessageProjectionState state;
            // A page filled to the limit may have more rows behind it, so the conversation counts
            // as partly read and the next pull goes on from the new cursor.
            if (page.rowCount >=
                static_cast<std::size_t>(ChannelMessageRepositing::kDefaultPageLimit)) {
                state = ChannelMessageProjectionState::of(ProjectionKind::partial);
            } else {
                // Counts what the store holds, not what the page brought. If the page had rows but
                // all were left out and nothing is held, the count would be 0; it is raised to 1
                // so that the state stays a populated one. A page with no rows leaves the choice
                // to verified().
                const auto held = static_cast<std::int64_t>(store.messages(channel).size());
                if (page.rowCount > 0)
                    state = ChannelMessageProjectionState::verifiedPopulated(
                        std::max<std::int64_t>(held, 1));
                else
                    state = ChannelMessageProjectionState::verified(held, store.clock_.now());
            }
            store.recordChannelMessageProjection(std::move(state), channel, *session.tenant);
        }
        // Every row read counts, those left out included: the cursor never stops at a bad one.
        if (page.highestSequence) {
            // The cursor moves forward only. If it stands at 40 and a late page ends at 37, it
            // stays at 40. A channel with no cursor starts from the smallest value, so whatever
            // sequence comes first is taken. A page without a highest sequence leaves it alone.
            const auto it = session.cursors.find(channel);
            const auto old =
                it == session.cursors.end() ? std::numeric_limits<std::int64_t>::min() : it->second;
            session.cursors[channel] = std::max(old, *page.highestSequence);
        }
    }

    // ---- channel creation ----------------------------------------------------------------------

    struct EnsurePlan {
        // Either the answer is known at once and the task is empty, or the answer is empty and the
        // task is the creation to wait for.
        std::optional<bool> answer;
        SharedTask<bool> task;
    };

    // True when the channel is known to exist on the server. Concurrent callers share one
    // creation.
    static bool ensureChannel(const Context& c, const Uuid& channel, std::stop_token stop) {
        // Looking for a running creation and entering a new one happen in a single main-thread
        // step, so two workers cannot both start one for the same channel.
        auto plan = runOnMain(*c.hop, stop, [c, channel] { return planEnsure(c, channel); });
        if (plan.answer)
            return *plan.answer;
        bool created = false;
        try {
            created = plan.task.get(stop);
        } catch (const CancelledError&) {
            // There are two ways to be cancelled here. The caller's own stop goes on up; a
            // creation that was cancelled by itself, as endWork() does, counts as not created.
            if (stop.stop_requested())
                throw;
        } catch (...) {
            // Not known to exist: the read goes ahead all the same.
        }
        // Several callers may come through here for one creation. The entry is erased only while
        // it is still this task, so a slow caller does not remove a newer attempt. With the entry
        // gone, a failed creation can be tried again.
        return runOnMain(*c.hop, stop, [c, channel, task = plan.task, created] {
            auto& tasks = c.session->ensureTasks;
            if (const auto it = tasks.find(channel); it != tasks.end() && it->second == task)
                tasks.erase(it);
            if (!live(c) || !created)
                return false;
            // Remembered for the session, so later pulls and publications get their answer from
            // planEnsure() without a request.
            c.session->ensuredChannels.insert(channel);
            return true;
        });
    }

    // Runs on the main thread and asks the cheapest questions first: already known to exist,
    // already refused, already being created. A new task is started when none of these settles it.
    static EnsurePlan planEnsure(const Context& c, const Uuid& channel) {
        auto store = live(c);
        if (!store)
            return {false, {}};
        auto& session = *c.session;
        if (session.ensuredChannels.contains(channel))
            return {true, {}};
        if (session.creationRefused.contains(channel))
            return {false, {}};
        if (const auto it = session.ensureTasks.find(channel); it != session.ensureTasks.end())
            return {std::nullopt, it->second};
        const auto& channels = store->channels();
        const auto local = std::ranges::find(channels, channel, &WorkspaceChannel::id);
        // The name and the visibility come from the local record, so without one nothing can be
        // created. The pull reads the channel regardless; a publication gives up.
        if (local == channels.end())
            return {false, {}};
        // A name the store kept longer than the server takes goes out cut at a character
        // boundary; the local name stays as it is.
        auto name = text::prefixGraphemes(text::trimmed(local->name),
                                          ChannelMessageRepositing::kChannelNameLimit);
        // A direct conversation goes out as private whatever `isPublic` says. Other kinds are
        // private when `isPublic` equals false, and public otherwise.
        const bool isPrivate =
            local->kind == WorkspaceChannel::Kind::directMessage || local->isPublic == false;
        const auto visibility = isPrivate ? RemoteChannelVisibility::privateChannel
                                          : RemoteChannelVisibility::publicChannel;
        // Taken now, on the main thread, so that it stands for the tenant the request is made for;
        // create() looks at it again once the reply is in. Without a gate, create() answers false
        // even after the server has replied.
        const auto gate = store->captureAgentExecutionValidityGate();
        SharedTask<bool> task(
            [c, channel, name = std::move(name), visibility, gate](std::stop_token stop) {
                return create(c, channel, name, visibility, gate, stop);
            });
        // The erase in ensureChannel() is a main-thread step as well, so it cannot come before
        // this entry is made, however fast the creation ends.
        session.ensureTasks[channel] = task;
        return {std::nullopt, task};
    }

    // The body of the shared task. True means that the server confirmed the channel and that the
    // local record was updated for a tenant still in place; what it returns or throws reaches each
    // caller that waits in ensureChannel().
    static bool create(const Context& c, const Uuid& channel, const std::string& name,
                       RemoteChannelVisibility visibility,
                       const std::optional<AgentExecutionValidityGate>& gate,
                       std::stop_token stop) {
        // The session may have ended between the planning step and the moment this worker began.
        if (!stillLive(c, stop))
            return false;
        const auto& configuration = c.session->configuration;
        CreatedChannel created;
        try {
            // The idempotency key is made from the channel's ID alone, so an attempt repeated
            // after a lost reply carries the same key as the first.
            created = configuration.repository->createChannel(
                configuration.workspaceID, channel, name, visibility,
                channelCreationIdempotencyKey(channel), stop);
        } catch (const ChannelMessageError& error) {
            // A refusal for the role is the one outcome kept: planEnsure() then answers false for
            // the rest of the session, without a request on each pass. Offline, rate-limited and
            // other errors are not kept, so the next caller tries again.
            if (error.kind() == ErrorKind::roleForbidden)
                runOnMain(*c.hop, stop, [c, channel] {
                    if (!live(c))
                        return false;
                    c.session->creationRefused.insert(channel);
                    return true;
                });
            return false;
        } catch (const CancelledError&) {
            throw;
        } catch (...) {
            // Nothing to remember: the next pass or publication asks again.
            return false;
        }
        if (stop.stop_requested())
            return false;
        // False here also keeps the channel out of `ensuredChannels`, so the current tenant's next
        // pass asks for itself.
        return runOnMain(*c.hop, stop, [c, channel, created, gate] {
            // A reply for a tenant that has since moved on says nothing about the current one.
            auto store = live(c);
            if (!store || !gate || !gate->isValid())
                return false;
            applyServerVerifiedIdentity(*store, created, channel, store->clock_.now());
            return true;
        });
    }

    static void applyServerVerifiedIdentity(WorkspaceStore& store, const CreatedChannel& created,
                                            const Uuid& channel, Timestamp verifiedAt) {
        if (!store.isTenantWorkActive_ || store.isRecoveryBlocked())
            return;
        const auto& channels = store.channels();
        const auto local = std::ranges::find(channels, channel, &WorkspaceChannel::id);
        // The channel may have been removed locally while the request was out; then there is no
        // record to update.
        if (local == channels.end())
            return;
        // The merged record is a new value, complete before setChannelIdentity() is entered, so
        // the store may change its channel list while storing it.
        store.setChannelIdentity(
            mergedIdentity(local->identity,
                           WorkspaceStore::serverVerifiedIdentityRecord(created, verifiedAt)),
            channel);
        store.touchSyncKey("customChannels");
        store.pushUserStateToSync();
    }

    // ---- the people who write messages ---------------------------------------------------------

    static void refreshDirectory(const Context& c, bool force, std::stop_token stop) {
        // Reads the members page by page into a map of its own and swaps it in at the end, so
        // authors are not looked up in a half-read list. Without `force`, a directory that is
        // already loaded is left as it is.
        struct Source {
            std::shared_ptr<TeamAccessRepository> repository;
            std::optional<TenantID<WorkspaceScope>> workspaceID;
        };
        // The people are listed where the store's team access points now.
        const auto source = runOnMain(*c.hop, stop, [c, force] {
            auto store = live(c);
            if (!store || (!force && c.session->directoryLoaded) || !store->teamAccessRepository_ ||
                !store->teamAccessWorkspaceID_)
                return Source{};
            return Source{store->teamAccessRepository_, store->teamAccessWorkspaceID_};
        });
        if (!source.repository)
            return;
        std::map<Uuid, WorkspaceMember> directory;
        std::optional<std::string> cursor;
        // At most ten pages are read. Members beyond them are not in the directory, and their
        // messages appear under the unknown author.
        for (int pages = 0; pages < 10; ++pages) {
            // Asked before each request and again after it: a dropped session sends no further
            // requests, and a page that arrived too late is not used.
            if (!stillLive(c, stop))
                return;
            MemberPage page;
            try {
                page = source.repository->listMembers(*source.workspaceID, cursor,
                                                      RosterFilter::none(), stop);
            } catch (const CancelledError&) {
                throw;
            } catch (...) {
                // If the third page fails, the members of the first two are still applied below.
                // If the first one fails, the map is empty and the session keeps the directory it
                // had.
                break;  // silent; keeps what earlier pages brought
            }
            if (!stillLive(c, stop))
                return;
            for (const auto& member : page.members)
                directory[member.userID.rawValue] = WorkspaceStore::remoteAuthor(member);
            // An empty cursor ends the list just as a missing one does.
            if (!page.nextCursor || page.nextCursor->empty())
                break;
            cursor = page.nextCursor;
        }
        runOnMain(*c.hop, stop, [c, directory = std::move(directory)] {
            // An empty result replaces nothing and does not set `directoryLoaded`, so a later call
            // without `force` still asks the server.
            if (!live(c) || directory.empty())
                return false;
            c.session->authorDirectory = directory;
            c.session->directoryLoaded = true;
            return true;
        });
    }

    // Empty when nobody is signed in or the ID does not parse as a UUID. Compared with an author's
    // ID an empty result is unequal, so then no message counts as the user's own.
    static std::optional<Uuid> signedInUser(const WorkspaceStore& store) {
        const auto& id = store.signedInAuthUserID();
        return id ? Uuid::parse(*id) : std::nullopt;
    }

    // Decides whether pull() reloads the directory. A message with no author ID cannot be helped
    // by a reload, and the user's own name comes from the store, so neither asks for one.
    static bool unresolvedAuthor(const WorkspaceStore& store,
                                 const ChannelMessageSyncSession& session,
                                 const RemoteChannelMessage& message) {
        if (!message.authorUserID || *message.authorUserID == signedInUser(store))
            return false;
        return !session.authorDirectory.contains(*message.authorUserID);
    }

    // Two lookups, from the message to the installation and from the installation to its record.
    // If the first fails there is no installation to name, hence the default ID; if the second
    // fails, the real ID is kept with the unavailable author.
    static AgentAuthorPresentation agentAuthor(const ChannelMessageSyncSession& session,
                                               const RemoteChannelMessage& message) {
        const auto it = session.agentAuthors.find(message.id);
        if (it == session.agentAuthors.end())
            return AgentAuthorPresentation::unavailable(AgentInstallationID{});
        if (const auto record = session.agentDirectory.find(it->second);
            record != session.agentDirectory.end())
            return AgentAuthorPresentation::installed(record->second);
        return AgentAuthorPresentation::unavailable(it->second);
    }

    // The order decides. An agent's message is named as an agent's even if it carries a user ID,
    // and the user's own messages show the store's current identity, not the entry in the
    // directory.
    static WorkspaceMember author(const WorkspaceStore& store,
                                  const ChannelMessageSyncSession& session,
                                  const RemoteChannelMessage& message) {
        if (message.authorType == RemoteMessageAuthorType::agent)
            return agentAuthor(session, message).workspaceMember();
        if (!message.authorUserID)
            return WorkspaceStore::unknownRemoteAuthor();
        if (*message.authorUserID == signedInUser(store))
            return store.effectiveIdentity();
        if (const auto it = session.authorDirectory.find(*message.authorUserID);
            it != session.authorDirectory.end())
            return it->second;
        return WorkspaceStore::unknownRemoteAuthor();
    }

    static void ingestAgentAuthorship(const Context& c,
                                      const std::vector<RemoteChannelMessage>& messages,
                                      const Uuid& channel, std::optional<std::int64_t> after,
                                      std::stop_token stop) {
        // Rejections visible in the rows themselves are recorded first, even when no row claims an
        // agent or no reader exists, because apply() relies on them. The extra request is made
        // only when some row claims an agent and the repository has a reader.
        const auto proceed = runOnMain(*c.hop, stop, [c, messages] {
            if (!live(c))
                return false;
            bool claimsAgent = false;
            for (const auto& message : messages) {
                if (const auto rejection = message.agentAuthorshipRejection())
                    c.session->rejectedAgentRows[message.id] = *rejection;
                claimsAgent = claimsAgent || message.claimsAgentAuthorship();
            }
            return claimsAgent && c.session->configuration.repository->agentAuthorReader();
        });
        if (!proceed)
            return;
        const auto& configuration = c.session->configuration;
        AgentAuthorDecoding decoding;
        try {
            // The same start and limit as the fetch of the messages, so the answer covers the same
            // stretch of the channel.
            decoding = configuration.repository->agentAuthorReader()->fetchAgentAuthors(
                configuration.workspaceID, channel, after,
                ChannelMessageRepositing::kDefaultPageLimit, stop);
        } catch (const CancelledError&) {
            throw;
        } catch (...) {
            // The messages matter more than the names: the page is still applied, and agents
            // without a known author appear as unavailable.
            log::warning("workspace", "agent authors not read: {}", describeCurrentException());
            return;
        }
        const auto needed = runOnMain(
            *c.hop, stop,
            [c, messages, decoding]() -> std::optional<std::unordered_set<AgentInstallationID>> {
                if (!live(c))
                    return std::nullopt;
                auto& session = *c.session;
                // Starts from what the session already holds, so the results of earlier pages are
                // still there after the merge. The session's maps are then replaced by the merged
                // ones.
                AgentAuthorDecoding held{session.agentAuthors, session.rejectedAgentRows, 0};
                held.merge(decoding);
                session.agentAuthors = std::move(held.authors);
                session.rejectedAgentRows = std::move(held.rejected);
                // Just the installations behind this page's messages, so that an agent from an
                // older page does not cause a new read of the directory.
                std::unordered_set<AgentInstallationID> needed;
                for (const auto& message : messages)
                    if (message.claimsAgentAuthorship())
                        if (const auto it = session.agentAuthors.find(message.id);
                            it != session.agentAuthors.end())
                            needed.insert(it->second);
                return needed;
            });
        // An empty set is passed on as well: refreshInstallations() still reads the directory if
        // that has not been done in this session.
        if (needed)
            refreshInstallations(c, *needed, stop);
    }

    static void refreshInstallations(const Context& c, const std::unordered_set<AgentInstallationID>& needed,
                                     std::stop_token stop) {
        using Missing = std::optional<std::unordered_set<AgentInstallationID>>;
        // Empty means that no read is needed or possible. A set means read, and it may itself be
        // empty on the first read.
        const auto missing = runOnMain(*c.hop, stop, [c, needed]() -> Missing {
            auto store = live(c);
            if (!store || !c.session->configuration.repository->agentInstallationReader())
                return std::nullopt;
            auto& session = *c.session;
            std::unordered_set<AgentInstallationID> missing;
            // An agent that an earlier read did not find is in `agentDirectoryMisses` and is not
            // looked for again; otherwise each page with one of its messages would read the whole
            // directory anew.
            for (const auto& id : needed)
                if (!session.agentDirectory.contains(id) &&
                    !session.agentDirectoryMisses.contains(id))
                    missing.insert(id);
            if (session.agentDirectoryLoaded && missing.empty())
                return std::nullopt;
            return missing;
        });
        if (!missing)
            return;
        const auto& configuration = c.session->configuration;
        std::vector<AgentInstallationRecord> records;
        try {
            // Every page: an agent past the first would otherwise stay unnamed.
            records =
                readAllAgentInstallations(*configuration.repository->agentInstallationReader(),
                                          configuration.workspaceID, stop,
                                          ChannelMessageRepositing::kDefaultPageLimit)
                    .records;
        } catch (const CancelledError&) {
            throw;
        } catch (...) {
            log::warning("workspace", "agent directory not read: {}", describeCurrentException());
            // Neither the directory nor the misses are touched, so the next page with an unnamed
            // agent tries again.
            return;
        }
        runOnMain(*c.hop, stop, [c, records = std::move(records), missing = *missing] {
            auto store = live(c);
            if (!store)
                return false;
            auto& session = *c.session;
            // Built aside and swapped in whole, so an agent no longer listed loses its record.
            // Records that belong to another workspace are left out.
            std::unordered_map<AgentInstallationID, AgentInstallationRecord> directory;
            for (const auto& record : records)
                if (record.workspaceID == session.configuration.workspaceID)
                    directory.insert_or_assign(record.id, record);
            session.agentDirectory = std::move(directory);
            session.agentDirectoryLoaded = true;
            // If A and B were looked for and the list has just A, then B becomes a miss, and
            // neither one causes another read on the next page.
            for (const auto& id : missing)
                if (!session.agentDirectory.contains(id))
                    session.agentDirectoryMisses.insert(id);
            return true;
        });
    }

    // ---- publishing ----------------------------------------------------------------------------

    // Hands the message to a publication task of the session and waits for its end. The caller's
    // own `stop` leaves with CancelledError; a publication the session's stop cancelled did not
    // reach the server, which is offline to the caller.
    static void publish(const Context& c, const WorkspaceMessage& message, const Uuid& channel,
                        std::stop_token stop) {
        // `notLive` is the default, so a Start built without arguments reports a session that can
        // no longer be used.
        enum class Plan { notLive, skip, send };
        struct Start {
            Plan plan = Plan::notLive;
            SharedTask<void> task;
        };
        // The task is created on the main thread and belongs to the session, not to the caller,
        // which is how endWork() can cancel it.
        const auto start = runOnMain(*c.hop, stop, [c, message, channel] {
            if (!live(c))
                return Start{};
            if (!ChannelMessagePublishing::belongsOnServer(message))
                return Start{Plan::skip, {}};
            // A key of its own instead of the message's ID, since the same message may be sent
            // again while an earlier attempt still runs; each attempt then has its own entry to
            // erase.
            const auto key = Uuid::random();
            SharedTask<void> task([c, key, message, channel](std::stop_token stop) {
                publication(c, key, message, channel, stop);
            });
            c.session->publishTasks[key] = task;
            return Start{Plan::send, task};
        });
        if (start.plan == Plan::skip)
            return;  // nothing of it belongs on the server
        if (start.plan == Plan::notLive)
            throw ChannelMessageError(ErrorKind::offline);
        // Just cancellation is translated here. Other errors of the publication, such as an
        // unavailable channel, pass through to the caller unchanged.
        try {
            start.task.get(stop);
        } catch (const CancelledError&) {
            if (stop.stop_requested())
                throw;
            throw ChannelMessageError(ErrorKind::offline);
        }
    }

    static void publication(const Context& c, const Uuid& key, const WorkspaceMessage& message,
                            const Uuid& channel, std::stop_token stop) {
        // Whatever the outcome, the task leaves the session's map (a stop has emptied it already).
        struct Release {
            // The reference is valid because this object lives inside the call that received `c`.
            // The posted step runs after that call has returned, so it takes copies. The map
            // belongs to the main thread, hence the post instead of an erase on this worker.
            const Context& c;
            Uuid key;
            ~Release() {
                c.hop->post([c = c, key = key] { c.session->publishTasks.erase(key); });
            }
        } release{c, key};
        // Unlike a pull, a send stops here when the channel is not known to exist, whether its
        // creation was refused, failed or could not be started.
        if (!ensureChannel(c, channel, stop))
            throw ChannelMessageError(ErrorKind::channelUnavailable);
        // Creating the channel may have taken a while, so the session is checked once more right
        // before the message goes out.
        if (!stillLive(c, stop))
            throw ChannelMessageError(ErrorKind::offline);
        if (stop.stop_requested())
            throw CancelledError();
        // The kind is dereferenced below without a test. That rests on publish(), which starts
        // this task only for messages that belongsOnServer() accepted.
        const auto& configuration = c.session->configuration;
        // The message's own ID as the client mutation ID: a retried send is answered with the
        // message the server already holds.
        configuration.repository->send(configuration.workspaceID, channel, message.text,
                                       *representing(message.kind), message.id, message.id, stop);
    }
};

// ---- the store's operations ---------------------------------------------------------------------

// A store that goes with its session still running ends that session's work (see endWork). The
// writer finishes whatever it was handed on its own thread; nothing here waits for it.
WorkspaceStore::~WorkspaceStore() {
    // endWork() changes state that belongs to the main thread, so it is called only when the store
    // is destroyed there. By now the weak pointers to the store no longer lock, so steps still
    // queued find no store and do nothing.
    if (channelMessageSession_ && thread_.isCurrent())
        ChannelMessageSyncWork::endWork(*channelMessageSession_);
    // Board pushes still on their way have no tenant left to land on; their callers hear so on
    // the main thread, never from inside this destructor.
    for (auto& [ticket, completion] : boardPushCompletions_)
        executor_.post([completion = std::move(completion)] {
            // The closure owns its completion and uses nothing of the store, which is gone by the
            // time it runs.
            completion(LocalWorkspaceTaskPush::stale);
        });
}

void WorkspaceStore::startChannelMessageSync(ChannelMessageSyncConfiguration configuration) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // Leaves before the stop below: called while tenant work is down or recovery is blocked, it
    // starts nothing and also leaves a session that exists as it is.
    if (!isTenantWorkActive_ || isRecoveryBlocked())
        return;
    // The old session is ended first, so its timers and tasks are void and its verified
    // projections are stale before the new one records its own.
    stopChannelMessageSync();
    // With a stand-by repository in place, the worker steps can call it without testing for null.
    if (!configuration.repository)
        configuration.repository = std::make_shared<UnavailableChannelMessageRepository>();
    // Set only when the mounted tenant is the workspace being synced. Otherwise it stays empty,
    // and the session runs without recording projections.
    std::optional<SecondaryNavigationTenant> tenant;
    if (tenantPresentation_ && tenantPresentation_->isMounted() &&
        tenantPresentation_->tenant().workspaceID == configuration.workspaceID)
        tenant = tenantPresentation_->tenant();
    auto session = std::make_shared<ChannelMessageSyncSession>(std::move(configuration), tenant);
    // Must be set before the pass starts and the publisher is attached: live() compares against
    // it, and work of a session not stored here would be dropped.
    channelMessageSession_ = session;
    // Recorded at once, because the first pull gets to it only after the directory has been read
    // and the channel ensured.
    if (tenant && state_.selectedChannelID)
        recordChannelMessageProjection(ChannelMessageProjectionState::of(ProjectionKind::loading),
                                       *state_.selectedChannelID, *tenant);
    // Another kind of publisher, or none, makes the cast yield null and is left alone.
    if (auto publisher =
            std::dynamic_pointer_cast<ChannelMessageSessionPublisher>(messagePublisher_))
        publisher->attach(weak_from_this(), hop_.get(), session);
    ChannelMessageSyncWork::startPass(*this, session, true);
}

void WorkspaceStore::stopChannelMessageSync() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // Cleared before the work is ended, so live() already refuses the old session. A second call
    // finds nothing and returns.
    const auto session = std::exchange(channelMessageSession_, nullptr);
    if (!session)
        return;
    ChannelMessageSyncWork::endWork(*session);
    if (auto publisher =
            std::dynamic_pointer_cast<ChannelMessageSessionPublisher>(messagePublisher_))
        publisher->detach(session);
    if (!session->tenant)
        return;
    bool changed = false;
    // Only what was verified for this session's tenant becomes stale. Failures, refusals and the
    // entries of other tenants keep their state. Observers are told once at the end, however many
    // entries changed.
    for (auto& [scope, state] : channelMessageProjections_) {
        if (scope.tenant == *session->tenant && isVerified(state)) {
            state = ChannelMessageProjectionState::of(ProjectionKind::stale);
            changed = true;
        }
    }
    if (changed)
        observable_.notify(
            WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::channelProjections));
}

// Returns a reference to the store's own pointer, which changes with the next start or stop; copy
// it to hold on to the session.
const std::shared_ptr<ChannelMessageSyncSession>& WorkspaceStore::channelMessageSession() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return channelMessageSession_;
}

void WorkspaceStore::pullSelectedChannelFromServer() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    const auto session = channelMessageSession_;
    if (!session || !isTenantWorkActive_ || isRecoveryBlocked())
        return;
    // Runs beside the loop and leaves its timer alone. Storing the task lets go of an earlier
    // extra pull. A pause this pull notes or clears in `notBefore` takes effect when the loop next
    // sets its timer.
    session->pullTask = StoreTask::start(
        [c = ChannelMessageSyncWork::context(*this, session)](std::stop_token stop) {
            try {
                ChannelMessageSyncWork::pull(c, stop);
            } catch (const CancelledError&) {
            }
        });
}

// `done` runs even when nothing was refreshed: at once, before this returns, if there is no usable
// session, and otherwise in a later main-thread step. If the hop is already closed by then, that
// step is refused.
void WorkspaceStore::refreshAuthorDirectory(bool force, std::function<void()> done) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!done)
        done = [] {};
    const auto session = channelMessageSession_;
    if (!session || !isTenantWorkActive_ || isRecoveryBlocked()) {
        done();
        return;
    }
    session->directoryTask =
        StoreTask::start([c = ChannelMessageSyncWork::context(*this, session), force,
                          done = std::move(done)](std::stop_token stop) mutable {
            // Cancellation is caught here so that the post below is still reached and the caller
            // is not left waiting.
            try {
                ChannelMessageSyncWork::refreshDirectory(c, force, stop);
            } catch (const CancelledError&) {
            }
            // After the directory was applied: that happened on the main thread already.
            c.hop->post(std::move(done));
        });
}

void WorkspaceStore::recordChannelMessageProjection(ChannelMessageProjectionState state,
                                                    const Uuid& channelID,
                                                    const SecondaryNavigationTenant& tenant) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // Told on every record, the state already held included.
    channelMessageProjections_[{tenant, channelID}] = std::move(state);
    observable_.notify(WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::channelProjections));
}

ChannelMessageProjectionState WorkspaceStore::channelMessageProjection(
    const Uuid& channelID, const SecondaryNavigationTenant& tenant) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // A lookup that adds nothing: a channel with no record for this tenant yields the default
    // state. The tenant is part of the key, so the same channel under two tenants has two states.
    const auto it = channelMessageProjections_.find({tenant, channelID});
    return it == channelMessageProjections_.end() ? ChannelMessageProjectionState{} : it->second;
}

// Gathers one consistent picture on the main thread and leaves the decision to
// ChannelStartState::decide(). It changes nothing in the store.
ChannelStartStateDecision WorkspaceStore::channelStartState() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    ChannelStartStateInput input;
    if (tenantPresentation_ && tenantPresentation_->isMounted())
        input.mountedTenant = tenantPresentation_->tenant();
    // The projection below is looked up under the mounted tenant, so the two tenants are the same
    // here, including when both are empty.
    input.projectionTenant = input.mountedTenant;
    const auto* channel = selectedChannel();
    if (channel)
        input.channelID = TenantID<ChannelScope>(channel->id);
    input.isConversation = state_.activeSurface == WorkspaceSurface::workspace &&
                           state_.selectedTab == WorkspaceTab::channel;
    input.isBoard = channel && channel->isBoard.value_or(false);
    // No selected channel is treated like one the user may not view, so the input carries a denial
    // in both cases.
    if (!channel || !canView(*channel))
        input.permission.forbidden = DenialReason{DenialReason::Code::notAMember, std::nullopt};
    if (channel && input.mountedTenant)
        input.messageProjection = channelMessageProjection(channel->id, *input.mountedTenant);
    input.isCoveredBySecondarySurface =
        secondary_.isPeoplePresented || secondary_.isMarketplacePresented ||
        secondary_.isAgentDirectoryPresented || secondary_.isAvatarGalleryPresented;
    return ChannelStartState::decide(input);
}

// One shared member, built on first use, stands for all authors without a name. They all have the
// same ID, so it cannot tell two unknown people apart.
const WorkspaceMember& WorkspaceStore::unknownRemoteAuthor() {
    static const WorkspaceMember author{Uuid::fromLiteral("00000000-0000-4000-8000-000000000002"),
                                        "Workspace member",
                                        "",
                                        WorkspaceMember::AvatarStyle::neutral,
                                        WorkspaceMember::Presence::offline,
                                        false,
                                        std::nullopt};
    return author;
}

WorkspaceChannel::IdentityRecord WorkspaceStore::serverVerifiedIdentityRecord(
    const CreatedChannel& created, Timestamp verifiedAt) {
    WorkspaceChannel::IdentityRecord record;
    record.systemKindRawValue = created.visibility == RemoteChannelVisibility::privateChannel
                                    ? "privateChannel"
                                    : "publicChannel";
    record.sourceRawValue = "serverProjection";
    record.verifiedAt = verifiedAt;
    // The last sequence as decimal text: 12 becomes "12". mergedIdentity() carries this and the
    // kind over even when it keeps the local record.
    record.revision = std::to_string(created.lastSequence);
    return record;
}

WorkspaceMember WorkspaceStore::remoteAuthor(const WorkspaceRosterMember& member) {
    std::string role;
    // An unknown role leaves the text empty. Otherwise the first letter is raised by plain
    // arithmetic: 'm' is 109, and 109 - 97 + 65 gives 77, 'M'. This needs a name that is not empty
    // and starts with a lowercase ASCII letter.
    if (member.role != WorkspaceRole::unknown) {
        role = std::string(enumName(member.role));
        role[0] = static_cast<char>(role[0] - 'a' + 'A');
    }
    // The member's ID is derived from the text of the user ID. It is separate from the raw user
    // ID, which is the key refreshDirectory() files this member under.
    return WorkspaceMember{stableMemberID(member.userID.description()),
                           member.displayName,
                           std::move(role),
                           WorkspaceMember::AvatarStyle::neutral,
                           WorkspaceMember::Presence::offline,
                           false,
                           member.avatarURL};
}

// ---- the publisher ------------------------------------------------------------------------------

void ChannelMessageSessionPublisher::attach(std::weak_ptr<WorkspaceStore> store,
                                            std::shared_ptr<StoreHop> hop,
                                            std::shared_ptr<ChannelMessageSyncSession> session) {
    // The three are replaced under one lock, so a publish() on another thread does not see the new
    // session with the old hop.
    std::lock_guard lock(mutex_);
    store_ = std::move(store);
    hop_ = std::move(hop);
    session_ = std::move(session);
}

void ChannelMessageSessionPublisher::detach(
    const std::shared_ptr<ChannelMessageSyncSession>& session) {
    std::lock_guard lock(mutex_);
    // Lets go only of the session it was given, so a late call for an old one does not cut off its
    // successor. The store and the hop stay; an empty session is enough to make publish() report
    // offline.
    if (session_ == session)
        session_.reset();
}

// Must be called off the main thread: it blocks until the main thread has answered its steps and
// the send has ended.
void ChannelMessageSessionPublisher::publish(const WorkspaceMessage& message, const Uuid& channelID,
                                             std::stop_token stop) {
    ChannelMessageSyncWork::Context context;
    {
        // The lock covers just the copy. The store calls attach() and detach() on the main thread,
        // and the publication waits for that same thread, so holding the mutex for its length
        // could leave each waiting for the other.
        std::lock_guard lock(mutex_);
        context = {store_, hop_, session_};
    }
    // Not attached yet, or already detached. A session that ends after the copy was taken is
    // caught by live() on the main thread and reported as offline too.
    if (!context.session || !context.hop)
        throw ChannelMessageError(ErrorKind::offline);
    ChannelMessageSyncWork::publish(context, message, channelID, stop);
}

}  // namespace velnor
