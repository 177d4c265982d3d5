#include "game/flow/progress_store.h"

#include "engine/core/prefs.h"

using engine::Prefs;

std::string ProgressStore::PurchasedVehicleKey(int carIndex) {
    return PurchasedVehiclePrefix + std::to_string(carIndex);
}

std::string ProgressStore::CameraIndexKey(int playerIndex) {
    return CameraIndexPrefix + std::to_string(playerIndex);
}

void ProgressStore::UpdateLevelProgress(int sceneIndexNowPlaying) {
    Prefs::SetInt(CurrentLevelNumber, Prefs::GetInt(CurrentLevelNumber) + 1);
    if (Prefs::GetInt(CurrentLevelNumberLock) < Prefs::GetInt(CurrentLevelNumber))
        Prefs::SetInt(CurrentLevelNumberLock, Prefs::GetInt(CurrentLevelNumber));
    Prefs::SetInt(LevelIndexNumber, sceneIndexNowPlaying);
}
