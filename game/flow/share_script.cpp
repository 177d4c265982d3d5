/*
 * Offers the game's invitation through the platform's share sheet and opens the rating link. Both
 * depend on StoreLinks, which may be absent: the invitation then goes out without a link, and
 * RateUs does nothing.
 */
#include "game/flow/share_script.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/platform_services.h"
#include "engine/platform/share_sheet.h"
#include "game/flow/store_links.h"

void Share_Script::onCreated() {
    // Fixed when made, not authored: the link comes from the settings.
    const StoreLinks* links = StoreLinks::Get();
    // Overwrites an earlier body. The invitation ends in a space, so the link can follow directly.
    body = std::string(kInvitation) + (links ? links->storePage : std::string());
}

void Share_Script::OnAndroidTextSharingClick() {
    startRoutine(ShareAndroidText());
}

void Share_Script::OniOSTextSharingClick() {}

engine::Routine Share_Script::ShareAndroidText() {
    // The click handler returns first; the share sheet is asked at the end of the frame.
    co_await engine::EndOfFrame{};
    const engine::ShareIntent intent = engine::ShareIntent::plainText(subject, body);
    if (!engine::PlatformServices::of(*world()).shareSheet().share(intent))
        engine::Log::info("[Share_Script] The platform could not offer the share");
}

void Share_Script::RateUs() {
    if (const StoreLinks* links = StoreLinks::Get())
        StoreLinks::Open(*world(), links->rateLink, "rating");
}
