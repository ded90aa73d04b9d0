#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/backend/desktop/SdlPtr.h"
#include "platform/graphics/Font.h"

namespace host::platform {
class PackageReader;
}

namespace host::platform::desktop {

// A TrueType font through SDL_ttf. Each pixel size has its own atlas: the
// glyphs asked for so far, white, with their coverage as alpha, packed in
// rows. A glyph that no longer fits is drawn as nothing, with a warning.
class TtfFont final : public Font {
public:
    static constexpr int kAtlasSize = 1024;

    // None, with a log line, when the bytes are not a font.
    static std::shared_ptr<TtfFont> FromBytes(std::string name, std::string bytes);
    static std::shared_ptr<TtfFont> FromPackage(const PackageReader& package, std::string_view path);
    ~TtfFont() override;
    TtfFont(const TtfFont&) = delete;
    TtfFont& operator=(const TtfFont&) = delete;

    float Ascent(int pixelSize) override;
    float LineHeight(int pixelSize) override;
    Glyph GetGlyph(char32_t codePoint, int pixelSize) override;

    struct Atlas {
        const SDL_Surface* surface;  // RGBA, kAtlasSize square
        std::uint64_t revision;      // changes whenever a glyph is added
    };
    // The atlas of a size, or none when no glyph of that size was asked for.
    std::optional<Atlas> AtlasOf(int pixelSize) const;

private:
    struct Face {
        int pixelSize = 0;
        SdlPtr<TTF_Font> font;
        SdlPtr<SDL_Surface> atlas;
        std::uint64_t revision = 0;
        std::unordered_map<char32_t, Glyph> glyphs;
        int rowX = 0, rowY = 0, rowHeight = 0;  // where the next glyph goes
        bool warnedFull = false;
    };

    TtfFont(std::string name, std::string bytes);
    Face* FaceOf(int pixelSize);
    Glyph Make(Face& face, char32_t codePoint);

    std::string mName;
    std::string mBytes;  // SDL_ttf reads the font from here
    std::map<int, std::unique_ptr<Face>> mFaces;
};

}  // namespace host::platform::desktop
