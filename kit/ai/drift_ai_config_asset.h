#pragma once
// A shared drift tuning: the common driving record plus the drift driver's own.

#include "kit/ai/base_ai_config_asset.h"
#include "kit/ai/drift_ai_config.h"

namespace Torvek::GameBalance {

class DriftAIConfigAsset : public BaseAIConfigAsset {
public:
    ::Torvek::DriftAIConfig DriftAIConfig;

    void reflect(engine::Reflector& r) override;
};

}  // namespace Torvek::GameBalance
