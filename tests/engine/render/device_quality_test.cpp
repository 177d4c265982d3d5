#include "engine/render/device_quality.h"
#include "engine/render/quality_level.h"

#include <gtest/gtest.h>

#include <string_view>

namespace engine {
namespace {

TEST(DeviceQuality, EachKindOfDeviceStartsAtTheLevelItCanCarry) {
    struct Case {
        bool gles, tile;
        int ramMb;
        std::string_view level;
    };
    const Case cases[] = {
        {false, false, 16384, "High"},  // desktop GL
        {false, false, 0, "High"},      // RAM unknown: the GPU decides
        {true, true, 8192, "High"},     // a tiler keeps the samples on chip
        {true, false, 8192, "Medium"},  // GLES allocating samples in full
        {true, false, 0, "Medium"},
        {true, true, 2048, "Low"},  // little memory wins over the GPU
        {true, false, 1850, "Low"},
        {false, false, 2000, "Low"},
        {true, true, kLowMemoryRamMb - 1, "Low"},
        {true, true, kLowMemoryRamMb, "High"},  // the threshold itself is enough
        {true, false, 2870, "Medium"},          // a 3 GB phone
    };
    for (const Case& c : cases) {
        const int index = defaultQualityIndex({c.gles, c.tile, c.ramMb});
        EXPECT_EQ(qualityLevel(index).name, c.level)
            << "gles " << c.gles << ", tile " << c.tile << ", " << c.ramMb << " MB";
        EXPECT_EQ(index, qualityIndex(c.level));
    }
}

}  // namespace
}  // namespace engine
