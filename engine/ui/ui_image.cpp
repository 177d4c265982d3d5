/*
 * Draws an image as at most four quads: the fill settings cut the local rect and its uvs into
 * pieces, whose corners are then mapped to screen pixels.
 */
#include "engine/ui/ui_image.h"

#include "engine/core/reflect.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <array>

namespace engine {

void UIImage::setFillAmount(float amount) {
    fillAmount = std::clamp(amount, 0.0f, 1.0f);
}

void UIImage::populate(UISystem& ui, const UIGeometry& g, UIDrawList& out) {
    // Both caches start out as "no sprite, no texture", so a plain coloured image never needs a
    // lookup.
    if (sprite != cachedSprite_) {  // looked up once per change, not per frame
        cachedSprite_ = sprite;
        cachedTexture_ = ui.drawList().textureId(sprite);
    }
    std::array<FillPiece, 4> pieces;
    int n = fillPieces(g.local, uvRect, fillMethod, fillOrigin, fillClockwise, fillAmount, pieces);
    const Color c = finalColor();
    for (int i = 0; i < n; ++i) {
        UIQuad q;
        for (int k = 0; k < 4; ++k) {
            q.position[k] = g.toScreenPoint(pieces[i].position[k]);
            q.uv[k] = pieces[i].uv[k];
        }
        q.color = c;
        q.texture = cachedTexture_;
        out.add(q);
    }
}

void UIImage::reflect(Reflector& r) {
    reflectGraphic(r);
    r("sprite", sprite);
    Vec4 uv(uvRect.min, uvRect.size);
    r("uvRect", uv);
    // The reflector works on a temporary holding x, y, width and height, so a loaded value has to
    // be copied back.
    if (r.loading()) uvRect = {{uv.x, uv.y}, {uv.z, uv.w}};
    r("fillMethod", fillMethod);
    r("fillAmount", fillAmount);
    r("fillOrigin", fillOrigin);
    r("fillClockwise", fillClockwise);
    // Loaded data can lie outside 0..1; the setter clamps it.
    if (r.loading()) setFillAmount(fillAmount);
}

}  // namespace engine
