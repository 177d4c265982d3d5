#pragma once
// The game's links, a data asset ("StoreLinks" under content/settings): its
// store page (shared and rated), the maker's other games and the privacy
// policy. Only web links are ever opened.

#include "engine/core/asset.h"

#include <string>

namespace engine {
class World;
}

class StoreLinks : public engine::Asset {
public:
    static constexpr const char* kAssetName = "StoreLinks";

    std::string storePage;      ///< the game's page in the store; goes into shares
    std::string rateLink;       ///< where the player rates the game
    std::string moreGames;      ///< the store's search page for the maker's games
    std::string privacyPolicy;  ///< the privacy-policy page

    void reflect(engine::Reflector& r) override;

    /// The loaded asset, or null (logged) when it is missing.
    static StoreLinks* Get();
    /// Opens a link through the platform; an empty link is logged, not opened.
    static void Open(engine::World& world, const std::string& link, const char* what);
};
