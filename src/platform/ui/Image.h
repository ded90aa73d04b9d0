#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/Sprite.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UIVertex.h"

namespace host::platform {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

// A sprite, or a plain rectangle of its colour when there is none, drawn in
// one of three ways: stretched over the rectangle (simple), in nine slices
// that keep the sprite's border unstretched (sliced; simple when the sprite
// has no border), or shown up to the fill amount (filled).
class Image : public Graphic {
    HOST_OBJECT(Image, Graphic)

public:
    std::shared_ptr<const Sprite> sprite;
    // "type" names the component in templates, so the field has a longer name.
    ImageType imageType = ImageType::Simple;
    // Simple and filled: the sprite keeps its proportions, as large as fits,
    // the rectangle shrinking towards its pivot.
    bool preserveAspect = false;
    FillMethod fillMethod = FillMethod::Horizontal;
    // Where the fill starts. Horizontal: 0 left, 1 right. Vertical: 0 bottom,
    // 1 top. Radial90, the corner it turns about: 0 lower-left, 1 upper-left,
    // 2 upper-right, 3 lower-right. Radial180, the edge whose middle it turns
    // about: 0 bottom, 1 left, 2 top, 3 right. Radial360, the edge it starts
    // towards, turning about the centre: 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    bool fillClockwise = true;  // the radial fills' direction

    float FillAmount() const { return mFillAmount; }
    void SetFillAmount(float amount);  // clamped to [0, 1]
    // Sizes the rectangle to the sprite's pixels.
    void SetNativeSize();

    // The triangles to draw, in the object's local space, with texture
    // coordinates in the sprite's texture, passed through the mesh modifiers.
    void BuildMesh(std::vector<UIVertex>& out) const;

private:
    float mFillAmount = 1;
};

}  // namespace host::platform
