#pragma once
// Registers the scene-prop component classes under their content-file names.

void registerPropComponents();
