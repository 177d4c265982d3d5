#pragma once
// The 32 collision layers, their names, and layer masks.

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

inline constexpr int kLayerCount = 32;

struct LayerMask {
    uint32_t value = 0;

    constexpr LayerMask() = default;
    constexpr explicit LayerMask(uint32_t bits) : value(bits) {}
    static constexpr LayerMask all() { return LayerMask(0xffffffffu); }
    static constexpr LayerMask of(int layer) { return LayerMask(1u << (layer & 31)); }

    constexpr bool contains(int layer) const { return (value >> (layer & 31)) & 1u; }
    constexpr LayerMask operator|(LayerMask o) const { return LayerMask(value | o.value); }
    constexpr LayerMask operator~() const { return LayerMask(~value); }
    constexpr bool operator==(const LayerMask&) const = default;
};

/// One layer number, authored by number or by name.
struct Layer {
    int value = 0;
    constexpr operator int() const { return value; }
};

namespace layers {

/// Layer number for a name, or -1.
int byName(std::string_view name);
const std::string& name(int layer);
void setName(int layer, std::string name);

}  // namespace layers
}  // namespace engine
