#include "platform/graphics/Texture.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace host::platform {
std::uint8_t Texture::ToByte(float channel) {
    const float c = channel > 0 ? std::min(channel, 1.0f) : 0.0f;  // no number reads as 0
    return static_cast<std::uint8_t>(std::lround(c * 255.0f));
}

Texture::Texture(std::string name, int width, int height, std::vector<std::uint8_t> rgba)
    : mName(std::move(name)), mWidth(width), mHeight(height), mPixels(std::move(rgba)) {
    if (width < 0 || height < 0 || mPixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        throw std::invalid_argument("texture " + mName + ": pixel data does not match " + std::to_string(width) +
                                    " x " + std::to_string(height));
}

std::size_t Texture::Offset(int x, int y) const {
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        throw std::out_of_range("texture " + mName + ": no pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                ")");
    const auto row = static_cast<std::size_t>(mHeight - 1 - y);  // stored from the top
    return (row * static_cast<std::size_t>(mWidth) + static_cast<std::size_t>(x)) * 4;
}

std::uint8_t* Texture::MutableRow(int y) {
    if (y < 0 || y >= mHeight) throw std::out_of_range("texture " + mName + ": no row " + std::to_string(y));
    return mPixels.data() + static_cast<std::size_t>(mHeight - 1 - y) * static_cast<std::size_t>(mWidth) * 4;
}

Color Texture::GetPixel(int x, int y) const {
    const std::uint8_t* p = mPixels.data() + Offset(x, y);
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture::SetPixel(int x, int y, Color color) {
    std::uint8_t* p = mPixels.data() + Offset(x, y);
    p[0] = ToByte(color.r);
    p[1] = ToByte(color.g);
    p[2] = ToByte(color.b);
    p[3] = ToByte(color.a);
    ++mRevision;
}

}  // namespace host::platform
