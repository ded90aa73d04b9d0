#pragma once

#include "platform/base/Math.h"

namespace host::platform {

// A typeface as text layout sees it: metrics and glyph pictures at a size in
// pixels. A back end provides it; the pictures live in an atlas of the font
// for that size, which the same back end draws from.
class Font {
public:
    struct Glyph {
        float advance = 0;  // how far the pen moves
        Rect box;           // the picture, relative to the pen on the baseline, y up
        Rect uv;            // the picture in the atlas, fractions from its lower-left corner
    };

    virtual ~Font() = default;

    virtual float Ascent(int pixelSize) = 0;      // from the baseline to the top of a line
    virtual float LineHeight(int pixelSize) = 0;  // from one baseline to the next
    virtual Glyph GetGlyph(char32_t codePoint, int pixelSize) = 0;
};

}  // namespace host::platform
