#pragma once
// The data asset that carries an AI driver's tuning, shared by several cars.
// Routes hold one as the fallback for cars that bring none of their own. The
// tuning record itself (`AIConfig`) joins this class together with the AI
// control that reads it.

#include "engine/core/asset.h"

namespace Torvek::GameBalance {

class BaseAIConfigAsset : public engine::Asset {};

}  // namespace Torvek::GameBalance
