/*
 * Checks the CPU side of Mesh without drawing: fault messages, bounds and revision, identity
 * across copy and move, part ranges, and what is left after the arrays are released. Several tests
 * start from makeBox, whose result passes validate, and then edit its public arrays directly.
 * Bounds and revision don't follow such edits on their own, so markChanged has to run before they
 * are read. It also has to run before releaseCpuCopy, since afterwards there are no positions to
 * derive bounds from.
 */
#include "engine/render/mesh.h"
#include "engine/render/primitive_meshes.h"

#include <gtest/gtest.h>

#include <functional>

namespace engine {
namespace {

TEST(Mesh, ValidateNamesTheFault) {
    struct Case {
        const char* name;
        std::function<void(Mesh&)> breakIt;
        const char* expect;
    };
    const Case cases[] = {
        {"normals", [](Mesh& m) { m.normals.pop_back(); }, "normals"},
        {"colours", [](Mesh& m) { m.colors.pop_back(); }, "colours"},
        {"index past end", [](Mesh& m) { m.indices[4] = 999; }, "past"},
        {"partial triangle", [](Mesh& m) { m.indices.pop_back(); }, "whole triangles"},
        {"submesh range",
         [](Mesh& m) {
             // Each number alone is below the box's 36 indices, but 30 + 9 = 39 runs past the end,
             // so the sum has to be checked.
             m.submeshes = {{30, 9}};
         },
         "submesh"},
    };
    for (const Case& c : cases) {
        Mesh m = makeBox({1, 1, 1}, Color::white());
        EXPECT_EQ(m.validate(), "") << c.name;
        c.breakIt(m);
        EXPECT_NE(m.validate().find(c.expect), std::string::npos) << c.name << ": " << m.validate();
    }
}

TEST(Mesh, MarkChangedUpdatesBoundsAndRevision) {
    Mesh m = makeBox({2, 2, 2}, Color::white());
    const uint64_t rev = m.revision();
    for (glm::vec3& p : m.positions) {
        if (p.z > 0.0f) p.z = 0.4f;  // dent the front in
    }
    m.markChanged();
    EXPECT_GT(m.revision(), rev);
    EXPECT_FLOAT_EQ(m.bounds().max.z, 0.4f);
}

TEST(Mesh, CopiesAreNewMeshesAndMovesKeepTheId) {
    Mesh a = makeBox({1, 1, 1}, Color::white());
    const uint64_t id = a.id();
    Mesh copy = a;
    EXPECT_NE(copy.id(), id);
    EXPECT_EQ(copy.positions, a.positions);
    // The id goes with the data, so the emptied source needs another one, or two live meshes would
    // share an id.
    Mesh moved = std::move(a);
    EXPECT_EQ(moved.id(), id);
    EXPECT_NE(a.id(), id);
    EXPECT_TRUE(a.positions.empty());
    EXPECT_EQ(a.validate(), "");
}

TEST(Mesh, DefaultSubmeshCoversAllIndices) {
    const Mesh m = makeBox({1, 1, 1}, Color::white());
    EXPECT_EQ(m.submeshCount(), 1u);
    EXPECT_EQ(m.submesh(0).indexCount, 36u);
    EXPECT_EQ(m.submesh(1).indexCount, 0u);
}

TEST(Mesh, CuttingIndicesOutOfAReleasedMeshShiftsItsParts) {
    struct Case {
        uint32_t first, count;
        // Expected start and count of each part. Cutting 6 indices from 3 takes three from each of
        // the first two parts, leaving {0, 3} and {3, 3}, and the third slides from 12 to 6.
        std::vector<Submesh> after;
    };
    // Three parts of two triangles each.
    const Case cases[] = {
        {0, 6, {{0, 0}, {0, 6}, {6, 6}}},    // the whole first part
        {6, 6, {{0, 6}, {6, 0}, {6, 6}}},    // the whole middle part
        {3, 6, {{0, 3}, {3, 3}, {6, 6}}},    // across two parts
        {12, 6, {{0, 6}, {6, 6}, {12, 0}}},  // the last
        {0, 0, {{0, 6}, {6, 6}, {12, 6}}},   // nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << "+" << c.count);
        Mesh m;
        m.positions.assign(3, glm::vec3(0.0f));
        m.normals.assign(3, glm::vec3(0, 1, 0));
        m.indices.assign(18, 0);
        m.submeshes = {{0, 6}, {6, 6}, {12, 6}};
        m.markChanged();
        const uint64_t revision = m.revision();
        m.releaseCpuCopy();
        Aabb left;
        // Differs from the all-zero positions, so matching bounds prove that the given box was
        // taken.
        left.grow(glm::vec3(1, 2, 3));
        m.cutReleasedIndices(c.first, c.count, left);
        // A part cut to nothing keeps its slot with count 0, so part numbers stay the same.
        ASSERT_EQ(m.submeshes.size(), c.after.size());
        for (size_t i = 0; i < c.after.size(); ++i) {
            EXPECT_EQ(m.submeshes[i].indexStart, c.after[i].indexStart) << "part " << i;
            EXPECT_EQ(m.submeshes[i].indexCount, c.after[i].indexCount) << "part " << i;
        }
        EXPECT_EQ(m.bounds().min, glm::vec3(1, 2, 3));
        EXPECT_EQ(m.revision(), revision) << "the GPU copy is kept";
    }
}

TEST(MeshTest, CpuBytesCountEveryArrayAndOnlyThePartsStayAfterRelease) {
    Mesh m;
    m.positions.assign(4, glm::vec3(0.0f));
    m.normals.assign(4, glm::vec3(0, 1, 0));
    m.colors.assign(4, Color{});
    m.uvs.assign(4, glm::vec2(0.0f));
    m.indices.assign(6, 0);
    m.submeshes = {{0, 3}, {3, 3}};
    const size_t parts = m.submeshes.capacity() * sizeof(Submesh);
    // Positions and normals are both vec3, hence the factor 2. Capacity is counted, not size, as
    // reserved memory is held too.
    EXPECT_EQ(m.cpuBytes(), m.positions.capacity() * sizeof(glm::vec3) * 2 +
                                m.colors.capacity() * sizeof(Color) +
                                m.uvs.capacity() * sizeof(glm::vec2) +
                                m.indices.capacity() * sizeof(uint32_t) + parts);
    m.releaseCpuCopy();
    EXPECT_EQ(m.cpuBytes(), parts) << "the parts are kept to cut released indices";
}

}  // namespace
}  // namespace engine
