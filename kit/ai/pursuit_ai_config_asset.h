#pragma once
// A shared pursuit tuning: the common driving record plus the pursuit driver's own.

#include "kit/ai/base_ai_config_asset.h"
#include "kit/ai/pursuit_ai_config.h"

namespace Torvek::GameBalance {

class PursuitAIConfigAsset : public BaseAIConfigAsset {
public:
    ::Torvek::PursuitAIConfig PursuitAIConfig;

    void reflect(engine::Reflector& r) override;
};

}  // namespace Torvek::GameBalance
