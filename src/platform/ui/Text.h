#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Graphic.h"
#include "platform/ui/UIVertex.h"

namespace host::platform {

class Font;

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

// A UTF-8 string laid out inside its rectangle.
class Text : public Graphic {
    HOST_OBJECT(Text, Graphic)

public:
    std::string text;
    std::shared_ptr<Font> font;  // none: the back end's default font
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;

    // The triangle stream to draw (TextLayout), laid out with the given font
    // at pixelsPerUnit and passed through the mesh modifiers on this object.
    // It is kept, and only built again when the text, the font, the size, the
    // alignment, the colour, the rectangle or pixelsPerUnit changed, or
    // SetVerticesDirty was called: a frame without changes costs a comparison.
    const std::vector<UIVertex>& Mesh(const std::shared_ptr<Font>& resolvedFont, float pixelsPerUnit) const;

private:
    // What the kept stream was built from.
    struct Source {
        std::string text;
        std::weak_ptr<Font> font;
        int fontSize = 0;
        TextAnchor alignment{};
        Color color;
        Rect rect;
        float pixelsPerUnit = 0;
    };
    bool SourceChanged(const std::shared_ptr<Font>& resolvedFont, Rect rect, float pixelsPerUnit) const;

    mutable Source mBuiltFrom;
    mutable std::vector<UIVertex> mMesh;
};

}  // namespace host::platform
