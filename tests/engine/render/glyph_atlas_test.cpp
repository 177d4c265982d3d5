#include "engine/render/glyph_atlas.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

TEST(GlyphAtlas, PacksBitmapsWithoutOverlapUntilFull) {
    GlyphAtlas atlas(32, 16);
    std::vector<uint8_t> glyph(10 * 6);
    for (size_t i = 0; i < glyph.size(); ++i) glyph[i] = static_cast<uint8_t>(i * 4);
    std::vector<glm::vec4> cells;
    while (auto uv = atlas.add(10, 6, glyph.data(), 10)) cells.push_back(*uv);
    // 32 wide fits two 10-wide cells plus gaps per row; 16 high fits two rows.
    ASSERT_EQ(cells.size(), 4u);
    for (size_t a = 0; a < cells.size(); ++a) {
        for (size_t b = a + 1; b < cells.size(); ++b) {
            const bool apart = cells[a].z <= cells[b].x || cells[b].z <= cells[a].x ||
                               cells[a].w <= cells[b].y || cells[b].w <= cells[a].y;
            EXPECT_TRUE(apart) << a << " overlaps " << b;
        }
    }
    // The coverage landed where the uv cell says, as white with alpha.
    const glm::vec4 c = cells[3];
    const int x0 = static_cast<int>(c.x * 32.0f + 0.5f), y0 = static_cast<int>(c.y * 16.0f + 0.5f);
    EXPECT_EQ(atlas.texture().image().pixel(x0 + 3, y0 + 2), 0xffffff00u | glyph[2 * 10 + 3]);
    EXPECT_FALSE(atlas.add(0, 5, glyph.data(), 10).has_value());
    EXPECT_FALSE(atlas.add(5, 5, nullptr, 5).has_value());
    atlas.clear();
    EXPECT_TRUE(atlas.add(10, 6, glyph.data(), 10).has_value());
}

}  // namespace
}  // namespace engine
