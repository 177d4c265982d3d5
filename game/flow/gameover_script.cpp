/*
 * Runs the game-over screen as a chain of timed steps. onFrame polls the hazard request and starts
 * GameOver, which schedules Show_particles for the choices. The buttons that leave the level pass
 * through Leave, so one of them wins, and then start a routine that raises the loading screen and
 * ends in LoadScene. LoadScene keeps its load in async, from which onFrame drives the bar.
 * Claim_car relies on the j that Show_Claim_cars stored, so the offer has to be shown first.
 */
#include "game/flow/gameover_script.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/ui/ui_progress_bar.h"
#include "engine/ui/ui_text.h"
#include "game/ads/google_admob_controller.h"
#include "game/flow/car_claim.h"
#include "game/flow/flow_requests.h"
#include "game/flow/level_flow.h"
#include "game/flow/progress_store.h"

#include <fmt/format.h>

namespace {
constexpr float kChoicesDelay = 2.0f;  ///< s from the wrecked image to the choices
// The two waits of a pair add up before loading starts: the first runs in the button's own
// routine, the second at the top of LoadScene. A skip starts loading about 1.0 + 0.4 = 1.4 s after
// the tap, a claim after 1.6 s, a retry after 2.4 s and home after 1.1 s.
constexpr float kSkipWait = 1.0f, kSkipLoadDelay = 0.4f;
constexpr float kClaimWait = 1.0f, kClaimLoadDelay = 0.6f;
constexpr float kRetryWait = 2.0f, kRetryLoadDelay = 0.4f;
constexpr float kHomeWait = 0.5f, kHomeLoadDelay = 0.6f;
}  // namespace

int& gameover_script::gameover_panel_var(engine::World& world) {
    return FlowRequests::of(world).gameover_panel_var;
}

void gameover_script::reflect(engine::Reflector& r) {
    r("loadingScreen", loadingScreen)("loadingBar", loadingBar)("car_claim", car_claim);
    r("Wrecked_img", Wrecked_img)("Skip_retry_panel", Skip_retry_panel);
    r("Yes_No_panel", Yes_No_panel)("Gameover_panel", Gameover_panel);
    r("Car_Unlocked_panel", Car_Unlocked_panel)("Car_Claim_panel", Car_Claim_panel);
    r("Car_claim_position", Car_claim_position)("particle_1", particle_1);
    r("particle_4", particle_4)("particle_5", particle_5)("Hide_controls", Hide_controls);
    r("level_number", level_number)("After_Finish_camera", After_Finish_camera);
    r("After_Finish_camera_2", After_Finish_camera_2)("Claim_car_name", Claim_car_name);
}

void gameover_script::onFirstFrame() {
    // A request raised before this first frame is dropped, so the level does not begin on its
    // game-over screen.
    gameover_panel_var(*world()) = 0;
    if (engine::UIText* label = level_number.get())
        label->setText(fmt::format("LEVEL {0}", world()->scenes().activeIndex()));
}

void gameover_script::onFrame() {
    if (async && !async->done)
        if (engine::UIProgressBar* bar = loadingBar.get()) bar->setValue(async->progress);
    int& request = gameover_panel_var(*world());
    // checked_var goes to 1 in GameOver and nothing here sets it back, so a later hazard hit
    // cannot open the screen again.
    if (request == 1 && checked_var == 0) GameOver();
}

void gameover_script::GameOver() {
    engine::World& w = *world();
    GoogleAdMobController::adcounter(*world()) = 1;
    LevelFlow::SetActive(Hide_controls, false);
    // The length of car_claim doubles as the number of player-car slots: with 3 entries, slots 0
    // to 2 are handled and a Car_3 would be left alone.
    LevelFlow::HidePlayerSlots(w, carCount(), /*gameOverLog=*/true);
    checked_var = 1;
    gameover_panel_var(w) = 0;
    LevelFlow::SetActive(Gameover_panel, true);
    LevelFlow::SetActive(Wrecked_img, true);
    engine::Log::info("[gameover_script] Game over in level {0}", w.scenes().activeIndex());
    // The delayed call names its method by string, so renaming Show_particles means changing this
    // text too.
    invoke("Show_particles", kChoicesDelay);
}

// GameOver switched off just the GamePanelUI child of the controllers; here the whole controller
// objects go, and the wrecked image gives way to the choices.
void gameover_script::Show_particles() {
    // The chase camera would keep the view from the screen's own camera.
    LevelFlow::HidePlayerControllers(*world(), carCount());
    LevelFlow::SetActive(Wrecked_img, false);
    LevelFlow::SetActive(After_Finish_camera, true);
    LevelFlow::SetActive(Skip_retry_panel, true);
    LevelFlow::SetActive(Yes_No_panel, false);
    LevelFlow::SetActive(particle_1, true);
}

// Gives true to the first caller and false afterwards, until LoadScene clears leaving_ because no
// load could start or the load failed.
bool gameover_script::Leave() {
    // One way out per screen: a second tap while the first load is on its
    // way would start another.
    if (leaving_) return false;
    leaving_ = true;
    return true;
}

void gameover_script::Skip_level() {
    if (!Leave()) return;
    GoogleAdMobController::adcounter(*world()) = 1;
    // Takes the index of the level being skipped, not the next one, and is called before the
    // routine starts, so it does not depend on the load succeeding.
    ProgressStore::UpdateLevelProgress(world()->scenes().activeIndex());
    startRoutine(SkipLoadLevelGame(kSkipWait));
}

void gameover_script::Retry() {
    Show_Claim_cars();
}

// Does not call Leave, because the player still has to choose between claiming and declining, and
// those two do.
void gameover_script::Show_Claim_cars() {
    LevelFlow::SetActive(particle_1, false);
    LevelFlow::SetActive(particle_4, true);
    LevelFlow::SetActive(Yes_No_panel, false);
    LevelFlow::SetActive(Skip_retry_panel, false);
    LevelFlow::SetActive(After_Finish_camera, false);
    LevelFlow::SetActive(After_Finish_camera_2, true);
    LevelFlow::SetActive(Car_claim_position, true);
    LevelFlow::SetActive(Car_Claim_panel, true);
    const CarClaim::Offer offer = CarClaim::Find(carCount());
    // Kept in a member because the claim comes in a later click, when Claim_car passes j on.
    j = offer.j;
    Unlocked_car_counter = offer.Unlocked_car_counter;
    std::string name;
    // The label is written only when Show reports success; otherwise it keeps the text it had.
    if (CarClaim::Show(*world(), j, car_claim, Car_claim_position.get(), offered_, &name))
        if (engine::UIText* label = Claim_car_name.get()) label->setText(name);
}

void gameover_script::Claim_car() {
    if (!Leave()) return;
    GoogleAdMobController::adcounter(*world()) = 1;
    LevelFlow::SetActive(particle_5, true);
    LevelFlow::SetActive(Car_Claim_panel, false);
    LevelFlow::SetActive(Car_Unlocked_panel, true);
    // j is 0 until Show_Claim_cars has run, so this must follow an offer.
    CarClaim::Assign(j, carCount());
    startRoutine(LoadLevelGame(kClaimWait));
}

// Declining assigns no car and goes straight to the reload of the current level; Restart takes the
// same path.
void gameover_script::Lose_it() {
    if (!Leave()) return;
    startRoutine(Retry_LoadLevelGame(kRetryWait));
}

void gameover_script::Restart() {
    Lose_it();
}

void gameover_script::Home() {
    if (!Leave()) return;
    startRoutine(Home_LoadLevelGame(kHomeWait));
}

// The common end of the leaving routines. Callers raise the loading screen first; this takes it
// down again if nothing can be loaded.
engine::Routine gameover_script::LoadScene(int index, float wait) {
    co_await engine::WaitSeconds{wait};
    engine::World& w = *world();
    const int target = LevelFlow::LoadableScene(w, index, "gameover_script");
    // Neither the wanted scene nor the menu is available: the level stays, so the loading screen
    // goes and the buttons must work again.
    if (target < 0) {
        LevelFlow::SetActive(loadingScreen, false);
        leaving_ = false;
        co_return;
    }
    // Stored in the member rather than a local so that onFrame can show its progress while this
    // routine waits.
    async = w.scenes().loadAsync(target);
    while (!async->done) co_await engine::NextFrame{};
    // After a successful load leaving_ stays set, which keeps a late tap from starting another.
    if (async->failed) {
        LevelFlow::SetActive(loadingScreen, false);
        leaving_ = false;
    }
}

// Waits before raising the loading screen, which leaves the unlocked panel in view for the first
// second.
engine::Routine gameover_script::LoadLevelGame(float waitTime) {
    co_await engine::WaitSeconds{waitTime};
    LevelFlow::SetActive(loadingScreen, true);
    co_await LoadLevelAsync();
}

engine::Routine gameover_script::LoadLevelAsync() {
    co_await LoadScene(world()->scenes().activeIndex(), kClaimLoadDelay);
}

// Unlike the other routines, raises the loading screen at once and waits behind it, as declining
// has no result to show.
engine::Routine gameover_script::Retry_LoadLevelGame(float waittime) {
    LevelFlow::SetActive(loadingScreen, true);
    co_await engine::WaitSeconds{waittime};
    co_await Retry_LoadLevelAsync();
}

engine::Routine gameover_script::Retry_LoadLevelAsync() {
    co_await LoadScene(world()->scenes().activeIndex(), kRetryLoadDelay);
}

engine::Routine gameover_script::Home_LoadLevelGame(float waitTime) {
    co_await engine::WaitSeconds{waitTime};
    LevelFlow::SetActive(loadingScreen, true);
    co_await Home_LoadLevelAsync();
}

engine::Routine gameover_script::Home_LoadLevelAsync() {
    co_await LoadScene(LevelFlow::kMenuScene, kHomeLoadDelay);
}

engine::Routine gameover_script::SkipLoadLevelGame(float waittime) {
    co_await engine::WaitSeconds{waittime};
    LevelFlow::SetActive(loadingScreen, true);
    co_await SkipLoadLevelAsync();
}

engine::Routine gameover_script::SkipLoadLevelAsync() {
    // The target is worked out from the active scene: skipping level 3 loads 4, and skipping level
    // 10 loads 1.
    co_await LoadScene(LevelFlow::NextLevelIndex(world()->scenes().activeIndex()), kSkipLoadDelay);
}
