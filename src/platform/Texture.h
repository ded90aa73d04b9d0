#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host::platform {

// A picture in memory: 8-bit RGBA pixels, rows from the top, unpremultiplied.
// Immutable once made, so that back ends may cache what they upload.
class Texture {
public:
    Texture(std::string name, int width, int height, std::vector<std::uint8_t> rgba);

    const std::string& Name() const { return mName; }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    const std::vector<std::uint8_t>& Pixels() const { return mPixels; }

private:
    std::string mName;
    int mWidth;
    int mHeight;
    std::vector<std::uint8_t> mPixels;
};

}  // namespace host::platform
