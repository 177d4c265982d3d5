#pragma once
// Everything the game remembers between runs: integers under these keys in
// the preferences store. Absent keys read as their defaults; none is ever
// deleted.

#include <string>

struct ProgressStore {
    static constexpr const char* TotalCoin = "Total_Coin";
    static constexpr const char* CurrentCar = "Current_Car";
    static constexpr const char* PurchasedVehiclePrefix = "PrchasedVehicle";
    static constexpr const char* CurrentLevelNumber = "Current_Level_number";
    static constexpr const char* CurrentLevelNumberLock = "Current_Level_number_lock";
    static constexpr const char* LevelIndexNumber = "Level_index_number";
    static constexpr const char* CameraIndexPrefix = "CameraIndex";
    static constexpr const char* GamePadP1 = "GamePadP1";
    static constexpr const char* GamePadP2 = "GamePadP2";
    static constexpr const char* Quality = "Quality";

    /// "PrchasedVehicle3" for car 3: the index in plain decimal, no separator.
    static std::string PurchasedVehicleKey(int carIndex);
    static std::string CameraIndexKey(int playerIndex);

    /// After a finish or a skip: one more level done, the lock raised to the
    /// count, and the scene just played remembered. Each step reads the store
    /// again.
    static void UpdateLevelProgress(int sceneIndexNowPlaying);

    /// At start, once the store is loaded: a coin balance below 0 (a file
    /// edited by hand or broken) becomes 0, with an error line. The balance
    /// never goes below 0 in play.
    static void RepairStoredValues();
};
