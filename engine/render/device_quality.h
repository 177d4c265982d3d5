#pragma once
// The quality level a device starts at when the player has chosen none:
// what its GPU and its memory can carry. Pure, so the rule is tested on
// any machine; the platform layer fills in what the device is.

namespace engine {

struct DeviceTraits {
    bool gles = false;             ///< draws through OpenGL ES, as phones do
    bool tileMultisample = false;  ///< keeps multisamples in the GPU's tile memory
    int systemRamMb = 0;           ///< MB of RAM; 0 when unknown
};

/// A device with less RAM than this starts at Low: 2 GB phones report
/// 1.8–1.9 GB, 3 GB ones about 2.8 GB.
constexpr int kLowMemoryRamMb = 2560;

/// Little RAM: Low. Desktop GL: High. GLES that multisamples in tile
/// memory: High. GLES that allocates its multisampled targets in full:
/// Medium, whose 2× targets at 0.8 scale hold a fifth of High's.
int defaultQualityIndex(const DeviceTraits& device);

}  // namespace engine
