#pragma once
// Registers the advertising components and settings asset with the content loader.

void registerAdsComponents();
