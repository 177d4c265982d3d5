/*
 * Builds a fixed scene once, in the constructor, and replays it to a Renderer as a list of draw
 * commands. The meshes are made first; add() and addCar() then turn them into commands that point
 * back at the meshes and materials held in the scene, and submit() passes the list on. Props,
 * cars, road and camera are all placed through roadX() and demoGroundHeight(), so changing either
 * function moves everything together.
 */
#pragma once
// A small race-track scene for the render tests and the demo picture:
// rolling terrain, a road with kerbs, two cars, trees and rocks, sun and sky.

#include "engine/render/car_body_mesh.h"
#include "engine/render/environment.h"
#include "engine/render/material.h"
#include "engine/render/primitive_meshes.h"
#include "engine/render/renderer.h"
#include "engine/render/road_mesh.h"
#include "engine/render/terrain_mesh.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <vector>

namespace engine::test {

// Two waves up to 1.6 high plus 0.0004·x², which lifts the sides into a shallow valley: 1.0 at x =
// 50, 5.76 at x = 120.
inline float demoGroundHeight(float x, float z) {
    return 1.6f * std::sin(x * 0.05f) * std::cos(z * 0.04f) +
           0.02f * std::abs(x) * std::abs(x) * 0.02f;
}

// The commands in draws hold the addresses of this object's meshes and materials, so they are
// valid only while it lives. A copy's commands would still point into the original.
struct DemoScene {
    Mesh terrain, road, bodyRed, bodyBlue, wheel, tree, rock, cone;
    Material vertexLit;  // vertex-coloured, lit
    Material paint;      // vertex colour with a little highlight
    std::vector<DrawCommand> draws;
    CameraSettings camera;
    Environment environment;

    DemoScene() {
        const Heightmap hm =
            Heightmap::fromFunction(60, 60, 4.0f, {-120.0f, 0.0f, -60.0f}, demoGroundHeight);
        TerrainParams tp;
        // Sand reaches 7.5 from the road's centre line, 3 past the edge of the 9-wide road. There
        // its weight of 2 outweighs the grass, which stays between 1 and 1.3. The third weight
        // grows with the slope: 0 on flat ground, 1.6 at n.y = 0.8.
        tp.layerWeights = [](const glm::vec3& p, const glm::vec3& n) {
            const float road = std::abs(p.x - roadX(p.z));
            const float sand = road < 7.5f ? 1.0f : 0.0f;
            const float grassNoise =
                0.5f + 0.5f * std::sin(p.x * 0.31f + std::cos(p.z * 0.23f) * 3.0f);
            return glm::vec4(1.0f + 0.3f * grassNoise, sand * 2.0f, (1.0f - n.y) * 8.0f, 0.0f);
        };
        terrain = makeTerrain(hm, tp);

        RoadParams rp;
        for (float z = -60.0f; z <= 180.0f; z += 12.0f) rp.waypoints.push_back({roadX(z), 0.0f, z});
        rp.height = demoGroundHeight;
        rp.width = 9.0f;
        road = makeRoad(rp);

        CarBodyParams car = hatchbackProfile();
        bodyRed = makeCarBody(car);
        car.bodyColor = colorFromHex(0x2f6fd6);
        // Lowers the roof by 0.12 but leaves sections whose top is within 0.1 of the belt. bodyRed
        // is already built, so changing car here affects only the blue one.
        for (CarSection& s : car.sections) s.top = s.top > s.belt + 0.1f ? s.top - 0.12f : s.top;
        bodyBlue = makeCarBody(car);
        wheel = makeWheel({});
        tree = makeTree({});
        rock = makeRock(1.2f, 7, colorFromHex(0x8d8a84));
        cone = makeCone(0.25f, 0.7f, 8, colorFromHex(0xff7a1a));

        paint.specular = 0.5f;

        add(terrain, glm::mat4(1.0f), false);
        add(road, glm::mat4(1.0f), false);
        addCar(bodyRed, {roadX(8.0f) - 1.8f, 8.0f}, 0.0f);
        addCar(bodyBlue, {roadX(16.0f) + 2.0f, 16.0f}, 0.08f);
        // Props alternate sides, 11 to 31 from the centre line and so clear of the sand. For i =
        // 3: right side, 11 + 3 · 2.5 = 18.5 away, scale 1.1, a rock. They sink 0.1 so that a
        // slope leaves no gap under them.
        for (int i = 0; i < 40; ++i) {
            const float z = -40.0f + static_cast<float>(i) * 5.5f;
            const float side =
                (i % 2 == 0 ? -1.0f : 1.0f) * (11.0f + static_cast<float>((i * 7) % 9) * 2.5f);
            const float x = roadX(z) + side;
            const float s = 0.8f + 0.1f * static_cast<float>(i % 5);
            add(i % 4 == 3 ? rock : tree,
                glm::scale(glm::translate(glm::mat4(1.0f), {x, demoGroundHeight(x, z) - 0.1f, z}),
                           glm::vec3(s)),
                true);
        }
        for (int i = 0; i < 6; ++i) {
            const float z = 24.0f + static_cast<float>(i) * 3.0f;
            const float x = roadX(z) - 5.2f;
            add(cone, glm::translate(glm::mat4(1.0f), {x, demoGroundHeight(x, z), z}), true);
        }

        camera.position = {roadX(-2.0f) - 1.0f, demoGroundHeight(roadX(-2.0f), -2.0f) + 3.2f,
                           -2.0f};
        // Pitch is applied first, then yaw; a positive turn about x tips the view down.
        camera.rotation = glm::angleAxis(glm::radians(4.0f), glm::vec3(0, 1, 0)) *
                          glm::angleAxis(glm::radians(11.0f), glm::vec3(1, 0, 0));
        camera.fieldOfView = 55.0f;
        camera.farClip = 400.0f;
    }

    static float roadX(float z) { return 6.0f * std::sin(z * 0.025f); }

    // Adds one command per submesh, so the mesh must be built before this call. It keeps the
    // address of mesh and m, not a copy; a null m means vertexLit.
    void add(const Mesh& mesh, const glm::mat4& model, bool casts, const Material* m = nullptr) {
        for (uint32_t s = 0; s < mesh.submeshCount(); ++s) {
            DrawCommand d;
            d.mesh = &mesh;
            d.submesh = s;
            d.material = m ? m : &vertexLit;
            d.model = model;
            d.castShadows = casts;
            draws.push_back(d);
        }
    }

    // xz.y is the world z. The wheels hang off root, so they turn with the body; the car stands at
    // the ground height of its centre and is not tilted to the slope.
    void addCar(const Mesh& body, glm::vec2 xz, float yaw) {
        const float y = demoGroundHeight(xz.x, xz.y);
        const glm::mat4 root =
            glm::rotate(glm::translate(glm::mat4(1.0f), {xz.x, y, xz.y}), yaw, glm::vec3(0, 1, 0));
        add(body, root, true, &paint);
        for (float sx : {-0.78f, 0.78f}) {
            for (float sz : {-1.3f, 1.3f}) {
                add(wheel, glm::translate(root, {sx, 0.33f, sz}), true);
            }
        }
    }

    void submit(Renderer& r) const {
        for (const DrawCommand& d : draws) r.submit(d);
    }
};

}  // namespace engine::test
