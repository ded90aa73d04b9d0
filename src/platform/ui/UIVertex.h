#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/base/Math.h"

namespace host::platform {

// A colour of four 8-bit channels, as vertices carry it.
struct Color32 {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    friend constexpr bool operator==(Color32, Color32) = default;
};

inline Color32 ToColor32(Color c) {
    auto channel = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

// One vertex of a graphic's triangle stream: a position in the graphic's
// local space, a colour, and texture coordinates (fractions, origin at the
// texture's lower-left corner, like every rectangle of the engine).
struct UIVertex {
    Vec3 position;
    Color32 color;
    Vec2 uv;
};

}  // namespace host::platform
