#pragma once
// A shared race tuning: the common driving record plus the race driver's own.

#include "kit/ai/base_ai_config_asset.h"
#include "kit/ai/race_ai_config.h"

namespace Torvek::GameBalance {

class RaceAIConfigAsset : public BaseAIConfigAsset {
public:
    ::Torvek::RaceAIConfig RaceAIConfig;

    void reflect(engine::Reflector& r) override;
};

}  // namespace Torvek::GameBalance
