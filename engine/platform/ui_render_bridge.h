#pragma once
// Puts the world's UI on the screen. At render time the UI system has laid
// out its draw list (canvases by sort order, parents before children); the
// bridge hands those quads to the renderer's 2D batch in the same order,
// turning the UI's screen convention (origin bottom-left, y up) into the
// renderer's (origin top-left, y down). The font atlas is copied into a
// renderer texture whenever its version changes, and named sprites are
// loaded once from the content folder (PNG).

#include "engine/render/ui_quad.h"
#include "engine/ui/ui_draw_list.h"

#include <memory>
#include <vector>

namespace engine {

class Renderer;
class Texture;
class UISystem;
class World;

class UiRenderBridge {
public:
    explicit UiRenderBridge(World& world);
    ~UiRenderBridge();
    UiRenderBridge(const UiRenderBridge&) = delete;
    UiRenderBridge& operator=(const UiRenderBridge&) = delete;

    /// Makes the world's bridge and draws the UI over every rendered frame.
    static UiRenderBridge& install(World& world);

    /// Submits the UI's current draw list; between the renderer's beginFrame and endFrame.
    void submit(Renderer& renderer);

    /// One UI quad in the renderer's terms: scaled from the UI's screen to the
    /// output (`scale`, output px per UI px) and flipped for an output
    /// `outputHeight` px tall.
    static UiCornerQuad convert(const UIQuad& quad, Vec2 scale, float outputHeight,
                                const Texture* texture);

    /// The font atlas as the renderer sees it (white, coverage in alpha).
    const Texture& fontTexture() const { return *font_; }
    uint32_t uploadedFontVersion() const { return fontVersion_; }
    /// The texture a draw-list id stands for; null draws plain colour.
    const Texture* texture(UITextureId id);

private:
    void refreshFont();

    World& world_;
    UISystem& ui_;
    std::unique_ptr<Texture> font_;
    uint32_t fontVersion_ = 0;
    std::vector<std::unique_ptr<Texture>> sprites_;  ///< index = id − 2; null when it did not load
    std::vector<bool> spriteTried_;
};

}  // namespace engine
