/*
 * Pins down the quality presets: four levels in a fixed order, none less demanding than the one
 * before in the settings compared, and lookups that clamp a bad index but answer -1 for an unknown
 * name.
 */
#include "engine/render/quality_level.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(QualityLevel, PresetsRiseFromLowToUltra) {
    const auto levels = qualityLevels();
    // Has to stop the test on failure, as the loop indexes the four names by level.
    ASSERT_EQ(levels.size(), 4u);
    const char* names[] = {"Low", "Medium", "High", "Ultra"};
    for (size_t i = 0; i < levels.size(); ++i) {
        EXPECT_EQ(levels[i].name, names[i]);
        EXPECT_EQ(qualityIndex(names[i]), static_cast<int>(i));
        EXPECT_GT(levels[i].resolutionScale, 0.0f);
        EXPECT_LE(levels[i].resolutionScale, 1.0f);
        EXPECT_GE(levels[i].msaaSamples, 1);
        EXPECT_LE(levels[i].maxLocalLights, 8);
        if (i > 0) {
            EXPECT_GE(levels[i].resolutionScale, levels[i - 1].resolutionScale);
            EXPECT_GE(levels[i].shadowMapSize, levels[i - 1].shadowMapSize);
            EXPECT_GE(levels[i].msaaSamples, levels[i - 1].msaaSamples);
            // Neighbouring levels may share the settings above, but the particle budget has to
            // rise at every step.
            EXPECT_GT(levels[i].particleBudget, levels[i - 1].particleBudget);
        }
    }
    EXPECT_FALSE(levels[0].shadows) << "Low is for old phones";
    EXPECT_TRUE(levels[2].shadows);
}

TEST(QualityLevel, OutOfRangeIndexIsClamped) {
    EXPECT_EQ(qualityLevel(-5).name, "Low");
    EXPECT_EQ(qualityLevel(99).name, "Ultra");
    EXPECT_EQ(qualityIndex("Fantastic"), -1);
    EXPECT_EQ(qualityLevel(kDefaultQualityIndex).name, "High");
}

}  // namespace
}  // namespace engine
