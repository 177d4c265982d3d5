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

// Dents committed one after another and finished together must give the mesh
// that finishing each at once gives: positions, normals, bounds, revision.
TEST(DentRegion, CommitsFinishedTogetherMatchEachFinishedAtOnce) {
    const Move moves[] = {
        {"a first dent, the whole mesh's upload", {Front(10, 10), Front(11, 10)}, {0, 0, -0.05f}},
        {"a vertex pushed out past the box", {Front(10, 10)}, {0, 0, 0.2f}},
        {"and back in, shrinking the box again", {Front(10, 10)}, {0, 0, -0.4f}},
        {"a corner and its neighbours", {Front(0, 0), Front(0, 1), Front(1, 0)}, {0.1f, 0.1f, 0}},
    };
    // Finished after every commit, after the first only, and once at the end.
    for (size_t finishEvery : {size_t(1), size_t(2), size_t(99)}) {
        Mesh eager = bodyMesh(), lazy = bodyMesh();
        std::vector<Vec3> verts = eager.positions;
        DentRegion now, later;
        now.Bind(eager);
        later.Bind(lazy);
        size_t done = 0;
        for (const Move& m : moves) {
            for (uint32_t v : m.vertices) {
                verts[v] += m.by;
                now.Touch(v);
                later.Touch(v);
            }
            now.WriteBack(verts, eager, true);
            later.Commit(verts, lazy, true);
            EXPECT_EQ(later.Bounds().min, eager.bounds().min) << m.what;
            EXPECT_EQ(later.Bounds().max, eager.bounds().max) << m.what;
            EXPECT_EQ(lazy.positions, verts) << m.what;
            EXPECT_EQ(lazy.bounds().max, eager.bounds().max) << m.what;
            EXPECT_EQ(lazy.revision(), eager.revision()) << m.what;
            if (++done % finishEvery == 0) later.Finish(lazy);
        }
        if (done % finishEvery != 0) EXPECT_GT(later.OwedUploads(), 0) << "normals left owed";
        later.Finish(lazy);
        EXPECT_EQ(later.OwedUploads(), 0);
        EXPECT_EQ(lazy.revision(), eager.revision()) << "finishing every " << finishEvery;
        EXPECT_EQ(lazy.positions, eager.positions);
        EXPECT_EQ(lazy.bounds().min, eager.bounds().min);
        EXPECT_EQ(lazy.bounds().max, eager.bounds().max);
        ASSERT_EQ(lazy.normals.size(), eager.normals.size());
        for (size_t i = 0; i < eager.normals.size(); ++i)
            ASSERT_EQ(lazy.normals[i], eager.normals[i])
                << "finishing every " << finishEvery << ", vertex " << i;
    }
}

// A mesh asset owed the normals finishes them on any read, once, and a switch of
// the normals between commits finishes what was owed under the old one.
TEST(DentRegion, AnAssetFinishesTheOwedWriteWhenRead) {
    MeshAsset asset(bodyMesh());
    Mesh expected = asset.mesh();
    std::vector<Vec3> verts = expected.positions;
    DentRegion region, reference;
    region.Bind(asset.mesh());
    reference.Bind(expected);
    verts[Front(5, 5)] += Vec3(0, 0, -0.3f);
    region.Touch(Front(5, 5));
    reference.Touch(Front(5, 5));
    const uint64_t revision = asset.revision();
    region.Commit(verts, asset.meshOwing(region), true);
    reference.WriteBack(verts, expected, true);
    EXPECT_TRUE(asset.owesWrite());
    EXPECT_EQ(region.OwedUploads(), 1);

    EXPECT_EQ(asset.meshOwing(region).revision(), revision + 1) << "the revision is not owed";
    EXPECT_NE(asset.meshOwing(region).normals, expected.normals) << "the normals are";
    EXPECT_EQ(asset.revision(), revision + 1);
    EXPECT_FALSE(asset.owesWrite()) << "reading the revision finishes the write";
    EXPECT_EQ(region.OwedUploads(), 0);
    EXPECT_EQ(asset.mesh().normals, expected.normals);
    EXPECT_EQ(asset.bounds().min, expected.bounds().min);
    EXPECT_EQ(asset.revision(), revision + 1) << "finished once";

    // Without normals now: the normals owed from before are done first,
    // then only positions and bounds follow, as when each was done at once.
    const Move next[] = {{"shaded", {Front(6, 5)}, {0, 0, -0.3f}},
                         {"not shaded", {Front(7, 5)}, {0, 0, -0.3f}}};
    for (const Move& m : next) {
        for (uint32_t v : m.vertices) {
            verts[v] += m.by;
            region.Touch(v);
            reference.Touch(v);
        }
        const bool normals = &m == &next[0];
        region.Commit(verts, asset.meshOwing(region), normals);
        reference.WriteBack(verts, expected, normals);
    }
    const Mesh& written = asset.mutableMesh();
    EXPECT_FALSE(asset.owesWrite());
    EXPECT_EQ(written.positions, expected.positions);
    EXPECT_EQ(written.normals, expected.normals);
    EXPECT_EQ(written.bounds().max, expected.bounds().max);
    EXPECT_EQ(written.revision(), revision + 3) << "one revision per upload";
}

}  // namespace
}  // namespace damage_test
