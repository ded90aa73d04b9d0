#pragma once

#include <string>

#include "platform/Graphic.h"

namespace host::platform {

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
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
};

}  // namespace host::platform
