#pragma once
// The data asset that carries an AI driver's tuning, shared by several cars.
// Routes hold one as the fallback for cars that bring none of their own.
// The race, drift and pursuit assets derive from it and add their own record.

#include "engine/core/asset.h"
#include "kit/ai/base_ai_config.h"

namespace Torvek::GameBalance {

class BaseAIConfigAsset : public engine::Asset {
public:
    ::Torvek::BaseAIConfig AIConfig;

    void reflect(engine::Reflector& r) override;
};

}  // namespace Torvek::GameBalance
