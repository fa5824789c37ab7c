/*
 * Checks how an Observable tells its observers which aspect of it changed, and how tokens control
 * who is told. observe() returns a token that keeps the subscription alive; set() assigns and
 * notifies if the value differs, while notify() announces unconditionally. The harder cases change
 * the set of observers, or destroy the Observable itself, while a notification round is still
 * running.
 */
#include "core/platform/concurrency/observable.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velnor {
namespace {

enum class StoreAspect { channels, messages, selection };

struct Store : Observable<StoreAspect> {
    std::vector<std::string> channels;
    std::optional<std::string> selection;
};

TEST(Observable, SetNotifiesOnlyRealChanges) {
    Store store;
    std::vector<StoreAspect> heard;
    auto token = store.observe([&](StoreAspect aspect) { heard.push_back(aspect); });

    EXPECT_TRUE(store.set(store.selection, std::string("general"), StoreAspect::selection));
    EXPECT_FALSE(store.set(store.selection, std::string("general"), StoreAspect::selection));
    EXPECT_TRUE(store.set(store.selection, std::nullopt, StoreAspect::selection));
    EXPECT_TRUE(store.set(store.channels, std::vector<std::string>{"a"}, StoreAspect::channels));
    EXPECT_FALSE(store.set(store.channels, std::vector<std::string>{"a"}, StoreAspect::channels));
    store.notify(StoreAspect::messages);  // in-place change: always announced

    // Of the five set() calls, the two that repeat the current value add nothing; the other three
    // and the explicit notify() make four entries.
    const std::vector<StoreAspect> expected{StoreAspect::selection, StoreAspect::selection,
                                            StoreAspect::channels, StoreAspect::messages};
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(store.selection, std::nullopt);
}

TEST(Observable, AspectFilterAndTokenLifetime) {
    Store store;
    int channelNotes = 0;
    int all = 0;
    // A filtered callback takes no argument and hears just the listed aspects, so the messages
    // note below raises "all" but not "channelNotes".
    auto filtered = store.observe({StoreAspect::channels}, [&] { ++channelNotes; });
    ObservationToken everything = store.observe([&](StoreAspect) { ++all; });
    store.notify(StoreAspect::messages);
    store.notify(StoreAspect::channels);
    EXPECT_EQ(channelNotes, 1);
    EXPECT_EQ(all, 2);

    // Moving a token hands over the subscription without a gap: the next note still raises "all",
    // from 2 to 3.
    ObservationToken moved = std::move(everything);
    EXPECT_FALSE(everything.isActive());
    store.notify(StoreAspect::channels);
    EXPECT_EQ(all, 3);

    moved.reset();
    // Assigning an empty token over an active one ends the old subscription, just as reset() does.
    filtered = ObservationToken();
    EXPECT_EQ(store.observerCount(), 0u);
    store.notify(StoreAspect::channels);
    EXPECT_EQ(channelNotes, 2);
    EXPECT_EQ(all, 3);
}

TEST(Observable, CallbacksMayUnsubscribeThemselvesOthersOrSubscribeDuringANotification) {
    Store store;
    std::vector<std::string> heard;
    // Declared before the callbacks so that these can capture the tokens by reference and reset or
    // replace them.
    ObservationToken first, second, late;
    first = store.observe([&](StoreAspect) {
        heard.push_back("first");
        // The callback is still running here and goes on to use its captures, so it has to outlive
        // its own unsubscription.
        first.reset();   // itself
        second.reset();  // an observer still to be called in this round: skipped
        late = store.observe([&](StoreAspect) { heard.push_back("late"); });
    });
    second = store.observe([&](StoreAspect) { heard.push_back("second"); });

    store.notify(StoreAspect::channels);
    EXPECT_EQ(heard, std::vector<std::string>{"first"});  // "late" joined after this round began
    // In this second round "late" is the one observer left, which adds a single entry.
    store.notify(StoreAspect::channels);
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "late"}));
}

TEST(Observable, TokenOutlivingItsObservableAndObservableReleasedInsideACallback) {
    ObservationToken token;
    {
        Store store;
        token = store.observe([](StoreAspect) {});
    }
    token.reset();  // the Observable is gone: nothing to do, no crash

    auto store = std::make_shared<Store>();
    int calls = 0;
    auto dropper = store->observe([&](StoreAspect) {
        ++calls;
        // This drops the last shared pointer, so the Store is destroyed while its own notify() is
        // still on the call stack. The second observer is nevertheless called, which brings the
        // count to 2.
        store.reset();  // a view closing its store from inside a notification
    });
    auto after = store->observe([&](StoreAspect) { ++calls; });
    store->notify(StoreAspect::selection);
    EXPECT_EQ(store, nullptr);
    EXPECT_EQ(calls, 2);  // the round in progress completes
}

TEST(ThreadChecker, KnowsItsThread) {
    ThreadChecker checker;
    EXPECT_TRUE(checker.isCurrent());
    // Starts as true, so the check also fails if the thread never stores a result.
    bool elsewhere = true;
    std::thread([&] { elsewhere = checker.isCurrent(); }).join();
    EXPECT_FALSE(elsewhere);
}

}  // namespace
}  // namespace velnor
