#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/UIVertex.h"

namespace host::platform {

class Font;
class Text;

// Lays a text out inside its rectangle as a triangle stream: six vertices
// per character of the string, newlines and spaces included (as empty
// quads), in the order top-left, top-right, bottom-right, bottom-right,
// bottom-left, top-left. Lines break at "\n" only. Glyphs are measured at the
// size they cover on the screen, so that they are drawn one texel per pixel.
class TextLayout {
public:
    // The characters that get a quad each: the code points of UTF-8 text, a
    // malformed byte standing for itself as U+FFFD.
    static std::u32string Decode(std::string_view text);
    // The font size in screen pixels for a text drawn at pixelsPerUnit.
    static int PixelSize(int fontSize, float pixelsPerUnit);
    // Positions in the text's local space; none when nothing can be drawn.
    static std::vector<UIVertex> Build(const Text& text, Font& font, float pixelsPerUnit);
};

}  // namespace host::platform
