/*
 * Steps a share component through a real World and reads the outcome from captured strings and the
 * share sheet's last intent. The fixture registers a StoreLinks asset, installs a sheet and a link
 * opener that record instead of acting, and creates the component last. Resources holds the asset
 * outside the World, so teardown unloads it. The last test loads the asset from the content
 * directory instead and checks how its links begin.
 */
#include "game/flow/share_script.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/platform/platform_services.h"
#include "engine/platform/share_sheet.h"
#include "game/flow/store_links.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace engine;

namespace {

class Sharing : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setStderr(false);
        auto links = std::make_unique<StoreLinks>();
        links->storePage = "https://example.org/vandrel";
        links->rateLink = "https://example.org/vandrel/rate";
        Resources::add(StoreLinks::kAssetName, std::move(links));
        auto sheet = std::make_unique<DesktopShareSheet>([this](const std::string& t) {
            clipboard = t;
            return true;
        });
        // The raw pointer is taken before the move, because the unique_ptr is empty afterwards;
        // the tests read results through it.
        share = sheet.get();
        services.setShareSheet(std::move(sheet));
        services.setLinkOpener([this](const std::string& url) {
            opened = url;
            return true;
        });
        script = w.createObject("Share")->addComponent<Share_Script>();
    }
    void TearDown() override { Resources::unload(StoreLinks::kAssetName); }

    // Members initialise in declaration order, so w must stay above services, whose initialiser
    // needs it constructed.
    World w;
    PlatformServices& services = PlatformServices::of(w);
    DesktopShareSheet* share = nullptr;
    Share_Script* script = nullptr;
    std::string clipboard, opened;
};

TEST_F(Sharing, TheShareIsAPlainTextSendWithSubjectAndBodyThroughTheChooser) {
    w.runFrames(1, 1.0f / 60.0f);
    script->OnAndroidTextSharingClick();
    EXPECT_FALSE(share->lastShared()) << "it waits for the end of the frame";
    w.runFrames(1, 1.0f / 60.0f);
    ASSERT_TRUE(share->lastShared());
    const ShareIntent& intent = *share->lastShared();
    EXPECT_EQ(intent.intentClass, "android.content.Intent");
    EXPECT_EQ(intent.actionField, "ACTION_SEND");
    EXPECT_EQ(intent.type, "text/plain");
    EXPECT_EQ(intent.chooserTitle, "Share Via");
    ASSERT_EQ(intent.extras.size(), 2u);
    ASSERT_NE(intent.extra("EXTRA_SUBJECT"), nullptr);
    EXPECT_EQ(*intent.extra("EXTRA_SUBJECT"), "Vandrel");
    ASSERT_NE(intent.extra("EXTRA_TEXT"), nullptr);
    EXPECT_EQ(*intent.extra("EXTRA_TEXT"),
              "Install and Play this game & Enjoy your driving https://example.org/vandrel");
    EXPECT_EQ(clipboard, *intent.extra("EXTRA_TEXT"));
}

TEST_F(Sharing, RateOpensTheRatingLinkAndTheOtherPlatformDoesNothing) {
    w.runFrames(1, 1.0f / 60.0f);
    script->RateUs();
    // No frame runs before this check: the link opens within the call, while a share waits for the
    // frame to end.
    EXPECT_EQ(opened, "https://example.org/vandrel/rate");
    script->OniOSTextSharingClick();
    // This frame gives a deferred share time to appear, so its absence below means something.
    w.runFrames(1, 1.0f / 60.0f);
    EXPECT_FALSE(share->lastShared());
}

TEST(Links, TheShippedLinksAreWebLinks) {
    Log::setStderr(false);
    Resources::registerAssetType<StoreLinks>("StoreLinks");
    Resources::setContentRoot(VANDREL_CONTENT_DIR);
    const StoreLinks* links = StoreLinks::Get();
    ASSERT_NE(links, nullptr);
    // rfind from position 0 can match only at the start, so an empty link gives npos and fails.
    for (const std::string* l :
         {&links->storePage, &links->rateLink, &links->moreGames, &links->privacyPolicy})
        EXPECT_EQ(l->rfind("https://", 0), 0u) << *l;
    Resources::clear();
}

}  // namespace
