/*
 * Checks which handlers an event calls, and in what order, while handlers subscribe, unsubscribe,
 * clear or raise again from inside the call. The handlers record their calls in local variables
 * captured by reference, and each record is compared with the expected one.
 */
#include "engine/core/event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

TEST(Events, EverySubscriberHearsEachRaiseInOrder) {
    Event<int, const std::string&> e;
    std::vector<std::string> heard;
    e.subscribe([&](int n, const std::string& s) { heard.push_back("a" + s + std::to_string(n)); });
    // Only this second token is kept. The first is dropped and its handler still runs, so a token
    // does not unsubscribe when it goes away.
    Subscription b = e.subscribe(
        [&](int n, const std::string& s) { heard.push_back("b" + s + std::to_string(n)); });
    EXPECT_TRUE(b);
    EXPECT_EQ(e.size(), 2u);
    e.invoke(1, ":");
    e.unsubscribe(b);
    EXPECT_FALSE(b);
    e.invoke(2, ":");
    EXPECT_EQ(heard, (std::vector<std::string>{"a:1", "b:1", "a:2"}));
    EXPECT_EQ(e.size(), 1u);
}

TEST(Events, RaisingWithNoSubscriberDoesNothing) {
    Event<int> e;
    EXPECT_TRUE(e.empty());
    e.invoke(3);
    Subscription s = e.subscribe([](int) { FAIL() << "unsubscribed handler called"; });
    e.unsubscribe(s);
    e.invoke(4);
    EXPECT_TRUE(e.empty());
    // Unsubscribing twice, or a token never issued, is harmless.
    e.unsubscribe(s);
    Subscription none;
    e.unsubscribe(none);
    EXPECT_TRUE(e.empty());
}

TEST(Events, AHandlerMayUnsubscribeItselfOrAnotherDuringARaise) {
    Event<> e;
    std::vector<std::string> heard;
    Subscription self, later;
    e.subscribe([&] { heard.push_back("first"); });
    // The tokens must be captured by reference: self is assigned only after subscribe() returns,
    // and later further down, so copies would be empty.
    self = e.subscribe([&] {
        heard.push_back("self");
        e.unsubscribe(self);
        e.unsubscribe(later);
    });
    later = e.subscribe([&] { heard.push_back("later"); });
    e.subscribe([&] { heard.push_back("last"); });
    e.invoke();
    e.invoke();
    // A handler removed in a raise is not called from then on, in this raise
    // or the next; the others still run.
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "self", "last", "first", "last"}));
    EXPECT_EQ(e.size(), 2u);
}

TEST(Events, AHandlerAddedDuringARaiseWaitsForTheNextOne) {
    Event<> e;
    int added = 0, calls = 0;
    e.subscribe([&] {
        ++calls;
        // Many at once, so the list grows under the raise.
        if (added++ == 0)
            for (int i = 0; i < 64; ++i) e.subscribe([&] { ++calls; });
    });
    e.invoke();
    EXPECT_EQ(calls, 1);
    e.invoke();
    // The old handler runs once per raise and adds its 64 only the first time, so the second raise
    // makes 65 calls, 66 in all.
    EXPECT_EQ(calls, 1 + 1 + 64);
}

TEST(Events, ClearingDuringARaiseStopsTheRest) {
    Event<> e;
    int calls = 0;
    e.subscribe([&] {
        ++calls;
        e.clear();
    });
    e.subscribe([&] { ++calls; });
    e.invoke();
    e.invoke();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(e.empty());
}

TEST(Events, ARaiseInsideARaiseIsSafe) {
    Event<int> e;
    std::vector<int> heard;
    Subscription s;
    s = e.subscribe([&](int depth) {
        heard.push_back(depth);
        // The raise nests from 0 down to 2, where the handler removes itself while its two outer
        // calls are still running; the second invoke(0) then finds nobody.
        if (depth < 2) e.invoke(depth + 1);
        if (depth == 2) e.unsubscribe(s);
    });
    e.invoke(0);
    e.invoke(0);
    EXPECT_EQ(heard, (std::vector<int>{0, 1, 2}));
}

}  // namespace
