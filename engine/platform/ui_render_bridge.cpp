#include "engine/platform/ui_render_bridge.h"

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/render/render_world.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/ui/font_atlas.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {

// One bridge per world, kept by a system so it lives as long as the world.
class UiRenderBridgeHolder : public WorldSystem {
public:
    explicit UiRenderBridgeHolder(World& world) : bridge(world) {}
    UiRenderBridge bridge;
};

}  // namespace

UiRenderBridge::UiRenderBridge(World& world)
    : world_(world),
      ui_(UISystem::of(world)),
      font_(std::make_unique<Texture>(Image(FontAtlas::kWidth, FontAtlas::kHeight),
                                      TextureFilter::Linear, TextureWrap::Clamp, false)) {
    font_->alphaOnly = true;  // see refreshFont: white with the glyphs' coverage
}

UiRenderBridge::~UiRenderBridge() = default;

UiRenderBridge& UiRenderBridge::install(World& world) {
    if (auto* h = world.system<UiRenderBridgeHolder>()) return h->bridge;
    auto& holder = world.addSystem<UiRenderBridgeHolder>(world);
    UiRenderBridge* bridge = &holder.bridge;
    RenderWorld::of(world).setOverlay([bridge](Renderer& r) { bridge->submit(r); });
    return *bridge;
}

UiCornerQuad UiRenderBridge::convert(const UIQuad& q, Vec2 scale, float outputHeight,
                                     const Texture* texture) {
    UiCornerQuad out;
    for (int i = 0; i < 4; ++i) {
        out.position[i] = {q.position[i].x * scale.x, outputHeight - q.position[i].y * scale.y};
        out.uv[i] = q.uv[i];
    }
    out.color = q.color;
    out.texture = texture;
    return out;
}

void UiRenderBridge::refreshFont() {
    FontAtlas& atlas = ui_.font();
    if (!atlas.loaded() || atlas.version() == fontVersion_) return;
    // Coverage becomes white with alpha, so the quad's colour tints the text.
    const std::vector<uint8_t>& coverage = atlas.pixels();
    std::vector<uint8_t>& rgba = font_->image().pixels();
    for (size_t i = 0; i < coverage.size(); ++i) {
        uint8_t* p = &rgba[i * 4];
        p[0] = p[1] = p[2] = 255;
        p[3] = coverage[i];
    }
    font_->markChanged();
    fontVersion_ = atlas.version();
}

const Texture* UiRenderBridge::texture(UITextureId id) {
    if (id == kUITextureNone) return nullptr;
    if (id == kUITextureFont) return font_.get();
    const size_t index = id - 2;
    if (index >= sprites_.size()) {
        sprites_.resize(index + 1);
        spriteTried_.resize(index + 1, false);
    }
    if (!spriteTried_[index]) {
        spriteTried_[index] = true;
        const std::string& name = ui_.drawList().textureName(id);
        std::string why;
        std::filesystem::path file = Resources::find(name, ".png", why);
        if (!file.empty()) sprites_[index] = Texture::loadPng(file.string(), why);
        // Shown as plain colour from now on; said once, not every frame.
        if (!sprites_[index]) Log::error("[UI] Sprite \"{0}\" not loaded: {1}", name, why);
    }
    return sprites_[index].get();
}

void UiRenderBridge::submit(Renderer& renderer) {
    // The render system may come before the UI's in the frame; then the UI
    // has not laid out yet and the list would be last frame's.
    if (ui_.drawListFrame() != world_.time().frameCount) ui_.buildDrawList();
    refreshFont();
    const Vec2 output{static_cast<float>(renderer.outputWidth()),
                      static_cast<float>(renderer.outputHeight())};
    // The UI is laid out for its screen size, which the loop keeps at the
    // output's; a frame caught in a resize is stretched to fit rather than
    // drawn off its place, and the next one is laid out anew.
    const Vec2 screen = ui_.screenSize();
    const Vec2 scale{screen.x > 0 ? output.x / screen.x : 1.0f,
                     screen.y > 0 ? output.y / screen.y : 1.0f};
    if (output != screen) ui_.setScreenSize(output);
    for (const UIQuad& q : ui_.drawList().quads())
        renderer.submitUi(convert(q, scale, output.y, texture(q.texture)));
}

}  // namespace engine
