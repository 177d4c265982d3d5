// CPU cost of one frame through the offscreen renderer: ~150 draws, four
// particle emitters and four trails, plus heap allocations per frame in
// steady state (target: zero). Run: build/bench/render_frame_bench
// Needs EGL (Mesa llvmpipe is enough); without it the benchmark says so.

#include "engine/render/car_body_mesh.h"
#include "engine/render/offscreen_renderer.h"
#include "engine/render/primitive_meshes.h"
#include "engine/render/terrain_mesh.h"

#include "support/alloc_counter.h"

#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using namespace engine;

// Draw commands hold the addresses of this object's own meshes and materials, so a copied or moved
// scene would still draw from the old one. Build it in place and keep it there for as long as
// frames are submitted.
struct BenchScene {
    Mesh ground, body, wheel, tree, rock;
    Material mat, paint;
    std::vector<DrawCommand> draws;
    std::vector<LocalLight> lights;
    std::vector<std::vector<Particle>> emitters;
    std::vector<std::vector<TrailPoint>> trails;
    CameraSettings camera;
    Environment env;

    BenchScene() {
        ground = makeTerrain(
            Heightmap::fromFunction(
                40, 40, 5.0f, {-100, 0, -50},
                [](float x, float z) { return std::sin(x * 0.05f) * std::cos(z * 0.04f); }),
            {});
        body = makeCarBody(hatchbackProfile());
        wheel = makeWheel({});
        tree = makeTree({});
        rock = makeRock(1.0f, 3, colorFromHex(0x888888));
        paint.specular = 0.4f;
        add(ground, glm::mat4(1.0f));
        // 12 cars × (3 body parts + 4 wheels) = 84 draws.
        for (int c = 0; c < 12; ++c) {
            // Three lanes, 3.5 apart, with each car 7 further on than the last: car 4 gets x = (4
            // % 3 - 1) * 3.5 = 0 and z = 6 + 28 = 34.
            const glm::mat4 root =
                glm::translate(glm::mat4(1.0f), {(c % 3 - 1) * 3.5f, 0.0f, 6.0f + c * 7.0f});
            // One draw per submesh, all in the shinier paint; the wheels pass no material and fall
            // back to mat.
            for (uint32_t s = 0; s < body.submeshCount(); ++s) add(body, root, &paint, s);
            for (float sx : {-0.78f, 0.78f}) {
                for (float sz : {-1.3f, 1.3f}) add(wheel, glm::translate(root, {sx, 0.33f, sz}));
            }
        }
        // Scenery up to about 150 draws.
        for (int i = 0; draws.size() < 150; ++i) {
            // The loop ends on the size of the draw list, not on i. The ground and 84 car draws
            // leave room for 65 props, so z runs from -20 to 236.
            const float z = -20.0f + i * 4.0f;
            // Every third prop is a rock and odd ones stand on the negative side. For i = 7 that
            // is a tree at x = -(9 + 2) = -11, z = 8.
            add(i % 3 ? tree : rock,
                glm::translate(glm::mat4(1.0f),
                               {(i % 2 ? -1.0f : 1.0f) * (9.0f + i % 5), 0.0f, z}));
        }
        // Lights alternate sides every 10 along z, and with a range of 12 neighbouring ones
        // overlap.
        for (int i = 0; i < 12; ++i) {
            LocalLight l;
            l.position = {(i % 2 ? -4.0f : 4.0f), 3.0f, i * 10.0f};
            l.range = 12.0f;
            l.color = colorFromHex(0xffd9a0);
            lights.push_back(l);
        }
        for (int e = 0; e < 4; ++e) {
            std::vector<Particle> ps(200);
            for (size_t i = 0; i < ps.size(); ++i) {
                // Integer division stacks the 200 particles as ten rows of 20. Particle 45 is in
                // row 2, at height 0.5 + 5 * 0.1 = 1.0 and z = 8 + 2 * 0.5 = 9.
                ps[i].position = {e * 2.0f - 3.0f, 0.5f + (i % 20) * 0.1f, 8.0f + (i / 20) * 0.5f};
                ps[i].size = 0.5f;
                ps[i].color = Color(0.8f, 0.8f, 0.8f, 0.5f);
            }
            emitters.push_back(std::move(ps));
            std::vector<TrailPoint> tp(40);
            for (size_t i = 0; i < tp.size(); ++i) {
                tp[i] = {{e * 2.0f - 3.0f, 0.05f, 6.0f + i * 0.3f}, 0.25f, i * 0.05f};
            }
            trails.push_back(std::move(tp));
        }
        camera.position = {0, 3, -4};
        camera.rotation = glm::angleAxis(glm::radians(10.0f), glm::vec3(1, 0, 0));
    }

    // Stores only the address of the mesh and material, so both must outlive the draw list; never
    // pass a temporary.
    void add(const Mesh& m, const glm::mat4& model, const Material* material = nullptr,
             uint32_t submesh = 0) {
        DrawCommand d;
        d.mesh = &m;
        d.submesh = submesh;
        d.material = material ? material : &mat;
        d.model = model;
        draws.push_back(d);
    }

    // Const, so each call submits identical content and frames can be compared with one another.
    // All submissions must fall between beginFrame and endFrame.
    void frame(Renderer& r) const {
        r.beginFrame(camera, env);
        for (const DrawCommand& d : draws) r.submit(d);
        for (const LocalLight& l : lights) r.submitLight(l);
        for (const auto& e : emitters) r.submitParticles({e, BlendMode::Alpha, nullptr, true});
        for (const auto& t : trails) {
            TrailRibbon ribbon;
            ribbon.points = t;
            ribbon.faceCamera = false;
            r.submitTrail(ribbon);
        }
        r.endFrame();
    }
};

void runFrames(benchmark::State& state, bool submitOnly) {
    std::string error;
    RendererConfig config;
    auto off = OffscreenRenderer::create(640, 360, config, error);
    // A machine without a usable GL context ends here as a skipped benchmark, with the reason as
    // its message.
    if (!off) {
        state.SkipWithError(error.c_str());
        return;
    }
    const BenchScene scene;
    Renderer& r = off->renderer();
    for (int i = 0; i < 5; ++i) scene.frame(r);  // warm-up: uploads and list growth
    // Read after the warm-up, so first-time uploads and growing lists stay out of the figure.
    const long long before = bench::allocations();
    long long frames = 0;
    for (auto _ : state) {
        if (submitOnly) {
            // Building the frame lists only; the GL passes are skipped.
            r.beginFrame(scene.camera, scene.env);
            // Lights and trails are not submitted in this variant; it times draws and particles
            // alone.
            for (const DrawCommand& d : scene.draws) r.submit(d);
            for (const auto& e : scene.emitters)
                r.submitParticles({e, BlendMode::Alpha, nullptr, true});
            benchmark::DoNotOptimize(r.stats().submittedDraws);
        } else {
            scene.frame(r);
        }
        ++frames;
    }
    // Closes the last frame begun in the loop. It runs before the counter is read, so whatever it
    // allocates is included.
    if (submitOnly) r.endFrame();
    // At least one frame is assumed, which keeps the division defined if the loop never ran.
    state.counters["allocs_per_frame"] = static_cast<double>(bench::allocations() - before) /
                                         static_cast<double>(std::max(frames, 1LL));
    // One complete frame gives both variants real draw statistics, since submit-only iterations
    // never reach endFrame. It comes after the allocation figure is taken and so cannot change it.
    scene.frame(r);
    state.counters["draw_calls"] = r.stats().drawCalls;
    state.counters["shadow_draws"] = r.stats().shadowDrawCalls;
    state.counters["triangles"] = static_cast<double>(r.stats().triangles);
}

void BM_RenderFrame(benchmark::State& state) {
    runFrames(state, false);
}
void BM_SubmitFrame(benchmark::State& state) {
    runFrames(state, true);
}

BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubmitFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
