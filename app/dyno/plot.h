#pragma once
// A small chart of a full-throttle run: speed (blue, km/h on the left),
// engine speed (red, rpm on the right) and gear (green steps, numbered)
// against time, on a grid of 10 s and 50 km/h. Written as PNG, labelled
// with the game's own font.

#include "manoeuvres.h"

#include <string>

namespace dyno {

/// Empty string on success, otherwise the reason.
std::string writeRunPlot(const std::vector<RunSample>& run, const std::string& title, float maxRpm,
                         int gears, const std::string& fontFile, const std::string& path);

}  // namespace dyno
