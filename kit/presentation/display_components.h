#pragma once

namespace Torvek {

/// Registers the dashboard, the car lamps and the world texts with the content loader.
void registerDisplayComponents();

}  // namespace Torvek
