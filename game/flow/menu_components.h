#pragma once
// Registers the menu scene's components (garage, level list, sound, sharing,
// connectivity, button wiring) and the links asset with the content loader.

void registerMenuComponents();
