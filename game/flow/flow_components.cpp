/*
 * Fills the component registry with the classes of the game flow and the methods that can be
 * reached by name. Each class is added before its methods. The strings are what callers look up,
 * so renaming a C++ class or method must leave its string unchanged.
 */
#include "game/flow/flow_components.h"

#include "engine/core/component_registry.h"
#include "game/flow/autopilot.h"
#include "game/flow/collectable_item.h"
#include "game/flow/collecting_animation.h"
#include "game/flow/collecting_effect_controller.h"
#include "game/flow/finish_line.h"
#include "game/flow/game_over_handler.h"
#include "game/flow/gameover_1.h"
#include "game/flow/gameover_script.h"
#include "game/flow/item_displayer.h"
#include "game/flow/method_call.h"
#include "game/flow/on_trigger_collision.h"
#include "game/flow/race_tracker.h"
#include "game/flow/start_grid.h"
#include "game/flow/start_hold.h"

void registerFlowComponents() {
    engine::ComponentRegistry& r = engine::ComponentRegistry::instance();
    // One class stands for the whole set: everything is registered in a single pass, so finding it
    // means an earlier call did the work and a repeat adds nothing.
    if (r.find("On_trigger_collision")) return;
    // These classes are added without named methods, so nothing on them can be called by name
    // through this registration.
    r.add<Autopilot>("Autopilot");
    r.add<FinishLine>("FinishLine");
    r.add<StartGrid>("StartGrid");
    r.add<StartHold>("StartHold");
    r.add<RaceTracker>("RaceTracker");
    r.add<ButtonCall>("ButtonCall");
    r.add<PlayerTriggerCall>("PlayerTriggerCall");

    using F = On_trigger_collision;
    r.add<F>("On_trigger_collision");
    r.addMethod<F>("Show_Particles", &F::Show_Particles);
    r.addMethod<F>("Show_Victory_panel", &F::Show_Victory_panel);
    r.addMethod<F>("Show_Coin_panel", &F::Show_Coin_panel);
    r.addMethod<F>("Call_Claim_cars", &F::Call_Claim_cars);
    r.addMethod<F>("Show_Claim_cars", &F::Show_Claim_cars);
    r.addMethod<F>("Claim_car", &F::Claim_car);
    r.addMethod<F>("LossIt", &F::LossIt);
    r.addMethod<F>("Restart", &F::Restart);
    r.addMethod<F>("Call_Interstitial", &F::Call_Interstitial);

    r.add<gameover_1>("gameover_1");
    using G = gameover_script;
    r.add<G>("gameover_script");
    r.addMethod<G>("Show_particles", &G::Show_particles);
    // Some method names, such as Skip_level and Retry, are registered for more than one class. The
    // class given to addMethod keeps them apart.
    r.addMethod<G>("Skip_level", &G::Skip_level);
    r.addMethod<G>("Retry", &G::Retry);
    r.addMethod<G>("Show_Claim_cars", &G::Show_Claim_cars);
    r.addMethod<G>("Claim_car", &G::Claim_car);
    r.addMethod<G>("Lose_it", &G::Lose_it);
    r.addMethod<G>("Restart", &G::Restart);
    r.addMethod<G>("Home", &G::Home);

    using H = Game_over_handler;
    r.add<H>("Game_over_handler");
    // Calling this more than once does no harm: after the first call checked_var makes it return.
    // Leave and LoadLevelGame are not registered, as they are inner steps of the button methods.
    r.addMethod<H>("Game_Over", &H::Game_Over);
    r.addMethod<H>("Yes_btn", &H::Yes_btn);
    r.addMethod<H>("Show_vehicle_available_panel", &H::Show_vehicle_available_panel);
    r.addMethod<H>("claim_panel", &H::claim_panel);
    r.addMethod<H>("Loose", &H::Loose);
    r.addMethod<H>("Skip_level", &H::Skip_level);
    r.addMethod<H>("No_btn", &H::No_btn);
    r.addMethod<H>("Loss_Me", &H::Loss_Me);
    r.addMethod<H>("Retry", &H::Retry);

    using C = CollectingEffectController;
    r.add<C>("CollectingEffectController");
    // CollectItem has two overloads, so the cast is needed to choose the one without arguments.
    // Call_collectItem also relies on this entry, because it invokes the method by this name.
    r.addMethod<C>("CollectItem", static_cast<void (C::*)()>(&C::CollectItem));
    r.addMethod<C>("Call_collectItem", &C::Call_collectItem);
    r.addMethod<C>("PlayCollectingSound", &C::PlayCollectingSound);
    // The rest of the coin effect needs no named methods: the controller starts the coins, a
    // landing coin credits the counter, and a pick-up reacts to its volume.
    r.add<CollectingAnimation>("CollectingAnimation");
    r.add<ItemDisplayer>("ItemDisplayer");
    r.add<CollectableItem>("CollectableItem");
}
