/*
 * Checks the desktop side of the platform services: network state and handheld mode, the share
 * intent, and the queue that carries work to another thread. The first two tests reach the
 * services through a World, while the share sheet and queue tests build their objects directly.
 * Nothing posted to the queue runs by itself, so its tests follow the path post, drain, then look
 * at what ran.
 */
#include "engine/platform/platform_services.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/main_thread_queue.h"
#include "engine/platform/network_reachability.h"
#include "engine/platform/share_sheet.h"

#include <gtest/gtest.h>

#include <thread>

using namespace engine;

namespace {

TEST(Reachability, DesktopIsReachableUnlessOffline) {
    World w;
    PlatformServices& p = PlatformServices::of(w);
    EXPECT_TRUE(p.network().reachable());
    EXPECT_EQ(p.network().reachability(), Reachability::ViaLocalAreaNetwork);
    p.setOffline(true);
    EXPECT_FALSE(p.network().reachable());
    EXPECT_EQ(p.network().reachability(), Reachability::NotReachable);
    p.setOffline(false);
    EXPECT_TRUE(p.network().reachable());
}

TEST(Handheld, MobileMakesTheMouseAFinger) {
    World w;
    PlatformServices& p = PlatformServices::of(w);
    EXPECT_FALSE(p.handheld());
    p.setHandheld(true);
    EXPECT_TRUE(p.handheld());
    // The switch also reaches the Input of the same World, so mouse and platform state change with
    // one call.
    EXPECT_TRUE(Input::of(w).isMobilePlatform());
    EXPECT_TRUE(Input::of(w).mouseAsTouch());
}

TEST(ShareSheet, TheIntentCarriesSubjectTextAndChooserTitle) {
    ShareIntent i = ShareIntent::plainText("Vandrel", "Install and Play this game");
    EXPECT_EQ(i.intentClass, "android.content.Intent");
    EXPECT_EQ(i.actionField, "ACTION_SEND");
    EXPECT_EQ(i.type, "text/plain");
    EXPECT_EQ(i.chooserTitle, "Share Via");
    ASSERT_EQ(i.extras.size(), 2u);
    // The stored key is the full Android string, but extra() is asked by the constant's name,
    // EXTRA_SUBJECT. It gives null for an extra that was not put in.
    EXPECT_EQ(i.extras[0].key, "android.intent.extra.SUBJECT");
    EXPECT_EQ(*i.extra("EXTRA_SUBJECT"), "Vandrel");
    EXPECT_EQ(*i.extra("EXTRA_TEXT"), "Install and Play this game");
    EXPECT_EQ(i.extra("EXTRA_STREAM"), nullptr);
}

TEST(ShareSheet, DesktopPutsTheTextOnTheClipboardAndInTheLog) {
    Log::setStderr(false);
    for (bool clipboardWorks : {true, false}) {
        LogCapture log;
        std::string clipboard;
        DesktopShareSheet sheet([&](const std::string& t) {
            clipboard = t;
            return clipboardWorks;
        });
        // The clipboard function's result becomes share()'s result. The intent is remembered and
        // logged either way, so a failed copy still leaves the text in the log.
        EXPECT_EQ(sheet.share(ShareIntent::plainText("Subj", "Body text")), clipboardWorks);
        EXPECT_EQ(clipboard, "Body text");
        ASSERT_TRUE(sheet.lastShared());
        EXPECT_EQ(*sheet.lastShared()->extra("EXTRA_SUBJECT"), "Subj");
        bool logged = false;
        for (const auto& line : log.lines())
            logged = logged || line.text.find("Share Via: subject \"Subj\", text \"Body text\"") !=
                                   std::string::npos;
        EXPECT_TRUE(logged);
        EXPECT_TRUE(log.errors().empty());  // no clipboard is not an error
    }
}

TEST(MainThreadQueue, ReportsFromOtherThreadsRunOnTheDrainingThreadInOrder) {
    MainThreadQueue q;
    std::vector<int> order;
    std::vector<std::thread::id> ranOn;
    std::thread sdk([&] {
        for (int i = 0; i < 100; ++i)
            q.post([&, i] {
                order.push_back(i);
                ranOn.push_back(std::this_thread::get_id());
            });
    });
    // Joining first means all 100 posts are in, so drain() can promise an exact count.
    sdk.join();
    EXPECT_TRUE(order.empty());  // nothing runs until the frame drains
    EXPECT_EQ(q.drain(), 100u);
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(order[i], i);
        EXPECT_EQ(ranOn[i], std::this_thread::get_id());
    }
}

TEST(MainThreadQueue, APostFromAHandlerWaitsForTheNextDrain) {
    MainThreadQueue q;
    int runs = 0;
    std::function<void()> again = [&] {
        ++runs;
        q.post(again);
    };
    q.post(again);
    // A drain leaves work posted during it for later. A handler that posts itself therefore runs
    // once per drain instead of keeping the first one busy for ever.
    EXPECT_EQ(q.drain(), 1u);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(q.pending(), 1u);
    q.drain();
    EXPECT_EQ(runs, 2);
}

}  // namespace
