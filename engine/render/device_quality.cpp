/*
 * Picks a quality level by name; low memory outranks the graphics traits, and a RAM figure of 0
 * skips that test.
 */
#include "engine/render/device_quality.h"

#include "engine/render/quality_level.h"

namespace engine {

int defaultQualityIndex(const DeviceTraits& device) {
    if (device.systemRamMb > 0 && device.systemRamMb < kLowMemoryRamMb) return qualityIndex("Low");
    if (!device.gles || device.tileMultisample) return qualityIndex("High");
    return qualityIndex("Medium");
}

}  // namespace engine
