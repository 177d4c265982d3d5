#pragma once
// The advertising account's settings, a data asset ("AdSettings" under
// content/settings): which interstitial unit every load asks for.

#include "engine/core/asset.h"

#include <string>

class AdSettings : public engine::Asset {
public:
    static constexpr const char* kAssetName = "AdSettings";

    std::string interstitialAdUnitId;  ///< the interstitial unit of the game's account

    void reflect(engine::Reflector& r) override;

    /// The loaded asset, or null (logged) when it is missing.
    static AdSettings* Get();
};
