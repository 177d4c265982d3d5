#pragma once
// Registers the UI component classes under their content-file names.

namespace engine {

void registerUiComponents();

}  // namespace engine
