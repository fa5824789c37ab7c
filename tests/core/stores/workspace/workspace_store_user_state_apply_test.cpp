/*
 * Checks how a store takes a remote user-state record into its own state and projects that state
 * back out as such a record. An entry pairs a value with the time it was written; an accepted
 * entry keeps its remote time, and an unstamped key is projected at a fixed distant past. Several
 * records hold values that cannot stand as received, and the tests check which are dropped,
 * replaced or kept, and that the result can still be saved.
 */
#include "tests/core/stores/workspace/workspace_store_fixture.h"

namespace velnor::testing_workspace {
namespace {

using UserStateApply = WorkspaceStoreFixture;

// The remote times used below, such as 10 and 20, are later than this, so their entries are newer
// than an unstamped key.
constexpr std::int64_t kUnstampedMillis = -62'135'769'600'000;

// Builds one field of a record; a field left unset means the record says nothing about that key.
// The value type is deduced from the argument, so text must be passed as std::string, not as a
// bare literal.
template <typename Value>
std::optional<RemoteUserState::Entry<Value>> at(Value value, std::int64_t millis) {
    return RemoteUserState::Entry<Value>{std::move(value), timestampFromMillis(millis)};
}

WorkspaceChannel channel(std::string name, std::optional<Uuid> space = std::nullopt) {
    return WorkspaceChannel(Uuid::random(), std::move(name), WorkspaceChannel::Kind::channel,
                            kReference, kReference, 0, 1, false, std::nullopt, std::nullopt,
                            std::nullopt, space);
}

// Takes the times as given, even backwards, and an identifier only when two events have to share
// one.
WorkspaceEvent event(std::string title, std::int64_t start, std::int64_t end,
                     std::optional<Uuid> id = std::nullopt) {
    WorkspaceEvent e;
    e.id = id.value_or(Uuid::random());
    e.title = std::move(title);
    e.start = timestampFromMillis(start);
    e.end = timestampFromMillis(end);
    return e;
}

TEST_F(UserStateApply, AFreshStoreProjectsEveryEntryUnstampedAndTheSameTwice) {
    const auto store = makeStore();
    store->archiveChannel(WorkspaceChannel::productDeliveryPodID());
    const auto first = store->currentRemoteUserState();
    // Projecting must not change the store or its stamps, or the second result would differ from
    // the first.
    EXPECT_EQ(first, store->currentRemoteUserState());
    EXPECT_EQ(decodeRemoteUserState(encodeRemoteUserState(first)), first);
    // Archiving stamps its key; the rest stay at the distant past.
    EXPECT_NE(millisSinceEpoch(first.archivedChannelIDs->updatedAt), kUnstampedMillis);
    EXPECT_EQ(millisSinceEpoch(first.nickname->updatedAt), kUnstampedMillis);
    EXPECT_EQ(millisSinceEpoch(first.purchasedCredits->updatedAt), kUnstampedMillis);
    EXPECT_EQ(first.isDriveAuthorized->updatedAt, first.driveDisplayPath->updatedAt);
    EXPECT_TRUE(first.selectedChannelID.has_value());
    for (const auto& c : first.customChannels->value)
        EXPECT_FALSE(c.isSeeded);
    // The default space stays out of the record, as the seeded channels do; the store makes its
    // own when it rebuilds the list.
    for (const auto& space : first.workspaceSpaces->value)
        EXPECT_NE(space.id, WorkspaceSpace::defaultID());
}

TEST_F(UserStateApply, ARecordTheStoredRecordWouldRefuseStillLeavesASavableStore) {
    const auto store = makeStore();
    // Neither local channel is in the remote list applied below. This one survives because it
    // holds a message; the empty one goes, and as it is the selected one, the selection has to
    // move to a channel that exists.
    const auto kept = store->addChannel("kept");
    ASSERT_TRUE(store->insertMessage(message(kept.id, "keep me", 5)));
    const auto dropped = store->addChannel("dropped");  // selected, no messages
    ASSERT_EQ(store->state().selectedChannelID, dropped.id);

    const auto remote = channel("remote");
    const auto lostSpace = channel("in a lost space", Uuid::random());
    RemoteUserState record;
    // The blank name is dropped. The channel whose space does not exist is kept, but outside any
    // space.
    record.customChannels =
        at(SharedVector<WorkspaceChannel>({remote, channel("   "), lostSpace}), 10);
    record.memoryEnabled = at(true, 10);
    record.purchasedCredits = at(-5.0, 10);
    // Not a known easing, so the state falls back to smooth.
    record.motionEasing = at(std::string("bouncy"), 10);
    // The second identifier names no channel and must not stay in the archived set.
    record.archivedChannelIDs = at(SharedVector<Uuid>({remote.id, Uuid::random()}), 10);
    record.activeSpaceID = at(Uuid::random(), 10);
    store->applyRemoteUserState(record);

    const auto& s = store->state();
    std::vector<std::string> custom;
    for (const auto& c : s.channels)
        if (!c.isSeeded)
            custom.push_back(c.name);
    // The remote channels come first, in the record's order, and the surviving local one follows.
    EXPECT_EQ(custom, (std::vector<std::string>{"remote", "in a lost space", "kept"}));
    const auto moved = std::ranges::find(s.channels, lostSpace.id, &WorkspaceChannel::id);
    EXPECT_EQ(moved->spaceID, std::nullopt);
    EXPECT_NE(s.selectedChannelID, dropped.id);
    ASSERT_TRUE(s.selectedChannelID);
    EXPECT_TRUE(std::ranges::any_of(s.channels,
                                    [&](const auto& c) { return c.id == *s.selectedChannelID; }));
    EXPECT_EQ(s.archivedChannelIDs, std::set<Uuid>{remote.id});
    EXPECT_EQ(s.activeSpaceID, WorkspaceSpace::defaultID());
    EXPECT_EQ(s.purchasedCredits, 0);
    EXPECT_EQ(s.motionEasing, MotionEasing::smooth);
    // The synced preference is kept as received; the closed capability snapshot only keeps it
    // from acting, and the projection hands "on" back under the remote stamp.
    EXPECT_TRUE(s.memoryEnabled);
    EXPECT_FALSE(store->isMemoryActive());
    EXPECT_EQ(store->currentRemoteUserState().memoryEnabled, at(true, 10));
    // The -5 was raised to 0 under the remote time 10: correcting a value does not count as a
    // newer local change.
    EXPECT_EQ(store->currentRemoteUserState().purchasedCredits, at(0.0, 10));

    // The apply persisted once; the record was accepted and lands on the device.
    settle(*store);
    EXPECT_EQ(s.persistenceFailure, std::nullopt);
    EXPECT_FALSE(s.hasUnsavedChanges);
    const auto saved = repository->record();
    ASSERT_TRUE(saved);
    // The same three custom channels as in memory; the single message is the one that saved its
    // channel.
    EXPECT_EQ(saved->customChannels.size(), 3u);
    EXPECT_EQ(saved->userMessages.size(), 1u);
}

// The spaces are rebuilt in the remote order behind a default space made afresh, created at the
// same distant past the projection writes for an unstamped key.
TEST_F(UserStateApply, SpacesAreRebuiltBehindTheDefaultSpace) {
    const auto store = makeStore();
    const WorkspaceSpace research{Uuid::random(), "Research", std::nullopt, kReference};
    RemoteUserState record;
    record.workspaceSpaces = at(std::vector{research}, 10);
    store->applyRemoteUserState(record);
    const auto& spaces = store->state().workspaceSpaces;
    ASSERT_EQ(spaces.size(), 2u);
    EXPECT_EQ(spaces[0].id, WorkspaceSpace::defaultID());
    EXPECT_EQ(spaces[0].name, "My workspace");
    EXPECT_EQ(spaces[0].templateID, std::nullopt);
    EXPECT_EQ(millisSinceEpoch(spaces[0].createdAt), kUnstampedMillis);
    // Compared whole, so the remote creation time has to come through unchanged as well.
    EXPECT_EQ(spaces[1], research);
}

TEST_F(UserStateApply, ProfileRulesRejectWithoutStampingAndInactiveStoresTakeNothing) {
    const auto store = makeStore();
    RemoteUserState record;
    record.accountUsername = at(std::string("no spaces allowed"), 10);
    record.nickname = at(std::string("Ada"), 10);
    store->applyRemoteUserState(record);
    const auto projected = store->currentRemoteUserState();
    // Entries are judged one by one: the username is refused and its key stays unstamped, while
    // the nickname from the same record is taken with its time.
    EXPECT_EQ(millisSinceEpoch(projected.accountUsername->updatedAt), kUnstampedMillis);
    EXPECT_EQ(projected.nickname, at(std::string("Ada"), 10));

    store->tearDownTenantWork();
    // At 20 this is newer than the stored 10 and would win on time, so only the tear-down can keep
    // it out.
    record.nickname = at(std::string("Grace"), 20);
    store->applyRemoteUserState(record);
    EXPECT_EQ(store->state().personalizationNickname, "Ada");
}

TEST_F(UserStateApply, CalendarSanitiserDropsRepeatsBlanksAndBackwardsEvents) {
    const auto store = makeStore();
    const auto twin = Uuid::random();
    const std::vector<WorkspaceEvent> input{
        event("Standup", 0, 0),        // zero length stays
        event("  Padded  ", 0, 10),    // kept, spaces and all
        event(" \n", 0, 10),           // blank
        event("Backwards", 10, 0),     // ends before it starts
        event("Twin A", 0, 10, twin),  // a repeated identifier drops every copy
        event("Twin B", 0, 10, twin),
    };
    auto seeded = event("Seeded", 0, 10);
    seeded.isSeeded = true;
    // A copy, because the input is applied again below without the seeded event and must give the
    // same result.
    auto withSeeded = input;
    withSeeded.push_back(seeded);
    const auto kept = store->sanitizedCustomCalendarEvents(withSeeded);
    std::vector<std::string> titles;
    for (const auto& e : kept)
        titles.push_back(e.title);
    // Of the seven events two are left: the seeded one is dropped too, though its title and times
    // are valid.
    EXPECT_EQ(titles, (std::vector<std::string>{"Standup", "  Padded  "}));

    RemoteUserState record;
    record.customCalendarEvents = at(input, 42);
    const auto cleaned = store->sanitizingCalendarEvents(record);
    // Cleaning the list keeps its time, so it does not pass for a newer edit.
    EXPECT_EQ(cleaned.customCalendarEvents->updatedAt, timestampFromMillis(42));
    EXPECT_EQ(cleaned.customCalendarEvents->value, kept);
    // A missing entry stays missing; an empty list in its place would be a value of its own.
    EXPECT_EQ(store->sanitizingCalendarEvents(RemoteUserState{}), RemoteUserState{});
}

}  // namespace
}  // namespace velnor::testing_workspace
