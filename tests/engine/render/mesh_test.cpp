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

}  // namespace
}  // namespace engine
