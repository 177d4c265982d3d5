/*
 * Makes the menu's components, their callable operations and one asset type known to the engine
 * under text names. Types go to the component registry, and methods are added beside them so that
 * scene events such as MenuButton's onClick can call them by name. The strings are therefore a
 * contract with scene data: renaming a class or method in code is harmless while its string stays,
 * but changing a string breaks scenes that use it.
 */
#include "game/flow/menu_components.h"

#include "engine/core/component_registry.h"
#include "engine/core/resources.h"
#include "game/flow/car_select.h"
#include "game/flow/check_internet.h"
#include "game/flow/level_button.h"
#include "game/flow/level_selection.h"
#include "game/flow/menu_button.h"
#include "game/flow/scene_loader.h"
#include "game/flow/share_script.h"
#include "game/flow/sound_halndler.h"
#include "game/flow/store_links.h"

void registerMenuComponents() {
    auto& r = engine::ComponentRegistry::instance();
    r.add<Car_Select>("Car_Select");
    // The first entry spells out std::pair to fix the element type, which lets the rest be plain
    // braces. All methods in the table must therefore share one signature; one with another
    // parameter list needs its own addMethod call.
    for (auto [name, method] : {std::pair{"Next_Scene", &Car_Select::Next_Scene},
                                {"Back_menu", &Car_Select::Back_menu},
                                {"Next_Vehicle", &Car_Select::Next_Vehicle},
                                {"Pre_Vehicle", &Car_Select::Pre_Vehicle},
                                {"Select_Car", &Car_Select::Select_Car},
                                {"Buy_Vehicle", &Car_Select::Buy_Vehicle},
                                {"Free_coins", &Car_Select::Free_coins},
                                {"Quit_Game", &Car_Select::Quit_Game},
                                {"more_games", &Car_Select::more_games},
                                {"Privacy_policy", &Car_Select::Privacy_policy}})
        r.addMethod<Car_Select>(name, method);

    r.add<level_selection>("level_selection");
    r.addMethod<level_selection>("Lvl_srt", &level_selection::Lvl_srt);
    // No operations are added for LevelButton or MenuButton, as they subscribe to their button
    // themselves.
    r.add<LevelButton>("LevelButton");
    r.add<MenuButton>("MenuButton");
    r.add<SceneLoader>("SceneLoader");
    r.addMethod<SceneLoader>("Load", &SceneLoader::Load);

    r.add<Sound_handler>("Sound_handler");
    // Sound_handler is named as the second type here, and the sound operations below are added for
    // Sound_handler alone.
    r.add<Sound_Halndler, Sound_handler>("Sound_Halndler");
    r.addMethod<Sound_handler>("Music_enable", &Sound_handler::Music_enable);
    r.addMethod<Sound_handler>("Music_Disable", &Sound_handler::Music_Disable);
    r.addMethod<Sound_handler>("Mute_sound", &Sound_handler::Mute_sound);
    r.addMethod<Sound_handler>("Un_Mute_sound", &Sound_handler::Un_Mute_sound);

    r.add<Share_Script>("Share_Script");
    r.addMethod<Share_Script>("OnAndroidTextSharingClick",
                              &Share_Script::OnAndroidTextSharingClick);
    r.addMethod<Share_Script>("OniOSTextSharingClick", &Share_Script::OniOSTextSharingClick);
    r.addMethod<Share_Script>("RateUs", &Share_Script::RateUs);

    r.add<Check_Internet>("Check_Internet");
    r.addMethod<Check_Internet>("Try_Again", &Check_Internet::Try_Again);

    // StoreLinks is an asset type, so it is registered with Resources instead of the component
    // registry.
    engine::Resources::registerAssetType<StoreLinks>("StoreLinks");
}
