/*
 * Enters the prop classes in the component registry under fixed names, together with the two
 * CurveController methods that are started by name. A repeated call finds the first entry and
 * leaves the registry as it is.
 */
#include "game/props/prop_components.h"
#include "game/props/couple_at_start.h"
#include "game/props/pursue_player.h"
#include "game/props/wake_children.h"

#include "engine/core/component_registry.h"
#include "game/props/ai_destroy.h"
#include "game/props/camera_path_enabled_disabled.h"
#include "game/props/collide_with_player.h"
#include "game/props/cull_fixer.h"
#include "game/props/curve_controller.h"
#include "game/props/move_car.h"
#include "game/props/move_rb.h"
#include "game/props/rotator.h"
#include "game/props/scroll_texture.h"
#include "game/props/showcase_driver.h"
#include "game/props/sound_trigger.h"
#include "game/props/tractor_controller.h"
#include "game/props/win_cracker_script.h"

void registerPropComponents() {
    engine::ComponentRegistry& r = engine::ComponentRegistry::instance();
    // ShowcaseDriver stands for the whole set, so it must stay among the classes added here, and
    // registering it elsewhere beforehand would make this function skip all the others.
    if (r.find("ShowcaseDriver")) return;
    // The strings are what content files refer to, so renaming a class must not change its string.
    r.add<ShowcaseDriver>("ShowcaseDriver");
    r.add<PursuePlayer>("PursuePlayer");
    r.add<CoupleAtStart>("CoupleAtStart");
    r.add<WakeChildren>("WakeChildren");
    r.add<Move_Car>("Move_Car");
    r.add<Move_Car1>("Move_Car1");
    r.add<Move_Car2>("Move_Car2");
    r.add<Ai_destroy>("Ai_destroy");
    r.add<Collide_with_Player>("Collide_with_Player");
    r.add<Collider_Script>("Collider_Script");
    r.add<WinCrackerScript>("WinCrackerScript");
    r.add<Sound_trigger>("Sound_trigger");
    r.add<scroll_texture>("scroll_texture");
    r.add<Rotator>("Rotator");
    r.add<Camera_path_Enabled_disabled>("Camera_path_Enabled_disabled");
    r.add<cullFixer>("cullFixer");
    r.add<MoveRB>("MoveRB");
    r.add<CurveController>("CurveController");
    // CurveController::onCreated passes these names to invokeRepeating, so a change of name has to
    // be made in both places.
    r.addMethod<CurveController>("XCurve", &CurveController::XCurve);
    r.addMethod<CurveController>("YCurve", &CurveController::YCurve);
    r.add<TractorController>("TractorController");
}
