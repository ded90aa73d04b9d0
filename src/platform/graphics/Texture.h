#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/Math.h"

namespace host::platform {

enum class TextureFormat { RGBA32 };  // 8 bits a channel, unpremultiplied

// A picture in memory: RGBA32 pixels, rows from the top. Pixel access takes
// coordinates from the bottom-left corner, as sprite rectangles do. Every
// write counts up Revision(), so that back ends know to upload it again.
class Texture {
public:
    Texture(std::string name, int width, int height, std::vector<std::uint8_t> rgba);

    const std::string& Name() const { return mName; }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    TextureFormat Format() const { return TextureFormat::RGBA32; }
    const std::vector<std::uint8_t>& Pixels() const { return mPixels; }
    std::uint64_t Revision() const { return mRevision; }

    // Channels in 0...1; x, y must lie inside the texture (std::out_of_range).
    Color GetPixel(int x, int y) const;
    // Channels are clamped to 0...1 and rounded to 8 bits, as ToByte does.
    void SetPixel(int x, int y, Color color);
    static std::uint8_t ToByte(float channel);

    // For many writes in one go, such as a brush stroke: the RGBA bytes of
    // row y (from the bottom), x = 0 first; y must lie inside the texture
    // (std::out_of_range). MarkChanged() afterwards counts the batch as one
    // revision, so that a back end uploads it once.
    std::uint8_t* MutableRow(int y);
    void MarkChanged() { ++mRevision; }

private:
    std::size_t Offset(int x, int y) const;

    std::string mName;
    int mWidth;
    int mHeight;
    std::vector<std::uint8_t> mPixels;
    std::uint64_t mRevision = 0;
};

}  // namespace host::platform
