/*
 * Keeps one process-wide table of 32 layer names, preset on first use; numbers are masked with 31,
 * so layer 33 means entry 1.
 */
#include "engine/core/layers.h"

#include <array>

namespace engine::layers {
namespace {

std::array<std::string, kLayerCount>& names() {
    static std::array<std::string, kLayerCount> n = [] {
        std::array<std::string, kLayerCount> a;
        a[0] = "Default";
        a[1] = "TransparentFX";
        a[2] = "Ignore Raycast";
        a[4] = "Water";
        a[5] = "UI";
        return a;
    }();
    return n;
}

}  // namespace

int byName(std::string_view name) {
    auto& n = names();
    // Unnamed slots are skipped, so an empty name gives -1; for duplicates the lowest number wins.
    for (int i = 0; i < kLayerCount; ++i)
        if (!n[i].empty() && n[i] == name) return i;
    return -1;
}

const std::string& name(int layer) {
    return names()[layer & 31];
}

void setName(int layer, std::string name) {
    names()[layer & 31] = std::move(name);
}

}  // namespace engine::layers
