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

    // The triangle stream to draw, laid out with the given font at
    // pixelsPerUnit and passed through the mesh modifiers on this object.
    std::vector<UIVertex> BuildMesh(Font& resolvedFont, float pixelsPerUnit) const;
};

}  // namespace host::platform
