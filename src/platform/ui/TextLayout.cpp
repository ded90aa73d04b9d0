#include "platform/ui/TextLayout.h"

#include <cmath>
#include <string_view>

#include "platform/graphics/Font.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"

namespace host::platform {
namespace {

int Column(TextAnchor a) { return static_cast<int>(a) % 3; }  // 0 left, 1 centre, 2 right
int Row(TextAnchor a) { return static_cast<int>(a) / 3; }     // 0 upper, 1 middle, 2 lower

}  // namespace

std::u32string TextLayout::Decode(std::string_view text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        char32_t cp = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        bool ok = length > 0 && i + static_cast<size_t>(length) <= text.size();
        for (int k = 1; ok && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            ok = (next & 0xC0) == 0x80;
            cp = (cp << 6) | (next & 0x3F);
        }
        out.push_back(ok ? cp : U'\uFFFD');
        i += ok ? static_cast<size_t>(length) : 1;
    }
    return out;
}

int TextLayout::PixelSize(int fontSize, float pixelsPerUnit) {
    return static_cast<int>(std::lround(static_cast<float>(fontSize) * pixelsPerUnit));
}

std::vector<UIVertex> TextLayout::Build(const Text& text, Font& font, float pixelsPerUnit) {
    const int size = PixelSize(text.fontSize, pixelsPerUnit);
    if (size <= 0 || text.text.empty()) return {};
    const auto* uiRect = dynamic_cast<const UIRect*>(&text.GetTransform());
    const Rect rect = uiRect ? uiRect->GetRect() : Rect{};
    // Layout runs in screen pixels; p scales back to local units.
    const float p = 1 / pixelsPerUnit;
    const std::u32string chars = Decode(text.text);

    std::vector<float> lineWidths{0};
    for (char32_t c : chars) {
        if (c == U'\n')
            lineWidths.push_back(0);
        else
            lineWidths.back() += font.GetGlyph(c, size).advance;
    }
    const float lineHeight = font.LineHeight(size);
    const float blockHeight = lineHeight * static_cast<float>(lineWidths.size());
    const float left = rect.x * pixelsPerUnit, right = (rect.x + rect.width) * pixelsPerUnit;
    const float bottom = rect.y * pixelsPerUnit, top = (rect.y + rect.height) * pixelsPerUnit;
    const int row = Row(text.alignment), column = Column(text.alignment);
    const float blockTop = row == 0 ? top : row == 1 ? (top + bottom + blockHeight) / 2 : bottom + blockHeight;
    auto lineStart = [&](float width) {
        return std::round(column == 0 ? left : column == 1 ? (left + right - width) / 2 : right - width);
    };

    const Color32 color = ToColor32(text.color);
    std::vector<UIVertex> vertices;
    vertices.reserve(chars.size() * 6);
    auto baselineOf = [&](size_t line) {
        return std::round(blockTop - font.Ascent(size) - lineHeight * static_cast<float>(line));
    };
    size_t line = 0;
    float penX = lineStart(lineWidths[0]);
    float baseline = baselineOf(0);
    for (char32_t c : chars) {
        Font::Glyph g;
        if (c != U'\n') g = font.GetGlyph(c, size);
        const float x0 = (penX + g.box.x) * p, x1 = (penX + g.box.x + g.box.width) * p;
        const float y0 = (baseline + g.box.y) * p, y1 = (baseline + g.box.y + g.box.height) * p;
        const Rect& uv = g.uv;
        const UIVertex tl{{x0, y1, 0}, color, {uv.x, uv.y + uv.height}};
        const UIVertex tr{{x1, y1, 0}, color, {uv.x + uv.width, uv.y + uv.height}};
        const UIVertex br{{x1, y0, 0}, color, {uv.x + uv.width, uv.y}};
        const UIVertex bl{{x0, y0, 0}, color, {uv.x, uv.y}};
        vertices.insert(vertices.end(), {tl, tr, br, br, bl, tl});
        if (c == U'\n') {
            penX = lineStart(lineWidths[++line]);
            baseline = baselineOf(line);
        } else {
            penX += g.advance;
        }
    }
    return vertices;
}

}  // namespace host::platform
