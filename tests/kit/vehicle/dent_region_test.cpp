// Writing back only what the dents moved must leave a mesh exactly as a
// whole-mesh pass would: the same positions, normals and bounds, bit for bit.

#include "kit/vehicle/dent_region.h"

#include <gtest/gtest.h>

#include "damage_fixture.h"

namespace damage_test {
namespace {

struct Move {
    const char* what;
    std::vector<uint32_t> vertices;
    Vec3 by;  ///< m
};

// The front grid of the test body is 21 × 21 vertices over x −1..1, y 0..1
// at z = 2; vertex j × 21 + i sits at column i, row j.
uint32_t Front(int i, int j) {
    return uint32_t(j * 21 + i);
}

TEST(DentRegion, WritingBackTheMovedPartMatchesAWholeMeshPass) {
    Mesh mesh = bodyMesh();
    std::vector<Vec3> verts = mesh.positions;
    DentRegion region;
    region.Bind(mesh);

    const Move moves[] = {
        {"a first dent in the middle of the front",
         {Front(10, 10), Front(11, 10), Front(10, 11)},
         {0, 0, -0.05f}},
        {"the same place pushed in further, inside the box",
         {Front(10, 10), Front(11, 10)},
         {0.01f, 0, -0.03f}},
        {"a dent pushing a vertex out past the old box", {Front(10, 10)}, {0, 0, 0.2f}},
        {"the vertex that made the box's front face pushed back in",
         {Front(10, 10)},
         {0, 0, -0.4f}},
        {"a corner of the box pushed in, shrinking it",
         {Front(0, 0), Front(0, 1), Front(1, 0)},
         {0.1f, 0.1f, -0.1f}},
        {"the back face moved sideways",
         {uint32_t(21 * 21 + 5), uint32_t(21 * 21 + 6)},
         {0.3f, 0, 0}},
    };
    for (const Move& m : moves) {
        for (uint32_t v : m.vertices) {
            verts[v] += m.by;
            region.Touch(v);
            region.Touch(v);  // twice: counted once
        }
        EXPECT_EQ(region.MovedCount(), m.vertices.size()) << m.what;
        const uint64_t revision = mesh.revision();
        region.WriteBack(verts, mesh, true);
        EXPECT_TRUE(region.Empty()) << m.what;
        EXPECT_EQ(mesh.revision(), revision + 1) << m.what;

        Mesh whole = mesh;
        whole.positions = verts;
        DentRegion::RecomputeNormals(whole);
        whole.recalculateBounds();
        EXPECT_EQ(mesh.positions, verts) << m.what;
        ASSERT_EQ(mesh.normals.size(), whole.normals.size()) << m.what;
        for (size_t i = 0; i < whole.normals.size(); ++i)
            ASSERT_EQ(mesh.normals[i], whole.normals[i]) << m.what << ", vertex " << i;
        EXPECT_EQ(mesh.bounds().min, whole.bounds().min) << m.what;
        EXPECT_EQ(mesh.bounds().max, whole.bounds().max) << m.what;
    }
}

TEST(DentRegion, WithoutNormalsThePositionsAndBoundsStillFollow) {
    Mesh mesh = bodyMesh();
    const std::vector<Vec3> authored = mesh.normals;
    std::vector<Vec3> verts = mesh.positions;
    DentRegion region;
    region.Bind(mesh);
    verts[Front(3, 4)] += Vec3(0, 0, 0.5f);
    region.Touch(Front(3, 4));
    region.WriteBack(verts, mesh, false);
    EXPECT_EQ(mesh.positions, verts);
    EXPECT_EQ(mesh.normals, authored) << "the mesh keeps its own normals";
    EXPECT_FLOAT_EQ(mesh.bounds().max.z, 2.5f);
}

}  // namespace
}  // namespace damage_test
