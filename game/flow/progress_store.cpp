/*
 * Builds the numbered preference keys, records a finished level and corrects a negative coin
 * balance, all directly on the preferences store with no copy held in memory.
 */
#include "game/flow/progress_store.h"

#include "engine/core/log.h"
#include "engine/core/prefs.h"

using engine::Prefs;

std::string ProgressStore::PurchasedVehicleKey(int carIndex) {
    // The prefix spelling is part of the saved data: changing it would hide cars already bought.
    return PurchasedVehiclePrefix + std::to_string(carIndex);
}

std::string ProgressStore::CameraIndexKey(int playerIndex) {
    return CameraIndexPrefix + std::to_string(playerIndex);
}

void ProgressStore::UpdateLevelProgress(int sceneIndexNowPlaying) {
    Prefs::SetInt(CurrentLevelNumber, Prefs::GetInt(CurrentLevelNumber) + 1);
    // The lock only rises: count 2 with lock 7 becomes 3 and 7, count 7 with lock 7 becomes 8 and
    // 8.
    if (Prefs::GetInt(CurrentLevelNumberLock) < Prefs::GetInt(CurrentLevelNumber))
        Prefs::SetInt(CurrentLevelNumberLock, Prefs::GetInt(CurrentLevelNumber));
    Prefs::SetInt(LevelIndexNumber, sceneIndexNowPlaying);
}

void ProgressStore::RepairStoredValues() {
    if (const int coins = Prefs::GetInt(TotalCoin); coins < 0) {
        engine::Log::error(
            "{0} is {1} in the saved progress; a balance cannot be below 0, it "
            "starts again from 0",
            TotalCoin, coins);
        Prefs::SetInt(TotalCoin, 0);
    }
}
