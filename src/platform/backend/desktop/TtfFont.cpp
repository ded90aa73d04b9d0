#include "platform/backend/desktop/TtfFont.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/io/PackageReader.h"

namespace host::platform::desktop {
namespace {

constexpr int kPadding = 1;  // between glyphs, so that none bleeds into its neighbour

SdlPtr<TTF_Font> Open(const std::string& bytes, int pixelSize) {
    return SdlPtr<TTF_Font>(TTF_OpenFontRW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, pixelSize));
}

}  // namespace

TtfFont::TtfFont(std::string name, std::string bytes) : mName(std::move(name)), mBytes(std::move(bytes)) {
    TTF_Init();  // counted: each font holds the library open
}

TtfFont::~TtfFont() {
    mFaces.clear();
    TTF_Quit();
}

std::shared_ptr<TtfFont> TtfFont::FromBytes(std::string name, std::string bytes) {
    std::shared_ptr<TtfFont> font(new TtfFont(std::move(name), std::move(bytes)));
    if (!font->FaceOf(12)) return nullptr;
    return font;
}

std::shared_ptr<TtfFont> TtfFont::FromPackage(const PackageReader& package, std::string_view path) {
    try {
        return FromBytes(std::string(path), package.ReadFile(path));
    } catch (const std::exception& e) {
        Log::Error("Cannot read the font " + std::string(path) + ": " + e.what());
        return nullptr;
    }
}

TtfFont::Face* TtfFont::FaceOf(int pixelSize) {
    if (auto it = mFaces.find(pixelSize); it != mFaces.end()) return it->second.get();
    auto font = Open(mBytes, pixelSize);
    if (!font) {
        Log::Error("Cannot open the font " + mName + " at " + std::to_string(pixelSize) + " pixels: " + TTF_GetError());
        return nullptr;
    }
    auto face = std::make_unique<Face>();
    face->pixelSize = pixelSize;
    face->font = std::move(font);
    return mFaces.emplace(pixelSize, std::move(face)).first->second.get();
}

float TtfFont::Ascent(int pixelSize) {
    Face* face = FaceOf(pixelSize);
    return face ? static_cast<float>(TTF_FontAscent(face->font.get())) : 0;
}

float TtfFont::LineHeight(int pixelSize) {
    Face* face = FaceOf(pixelSize);
    return face ? static_cast<float>(TTF_FontLineSkip(face->font.get())) : 0;
}

Font::Glyph TtfFont::GetGlyph(char32_t codePoint, int pixelSize) {
    Face* face = FaceOf(pixelSize);
    if (!face) return {};
    if (auto it = face->glyphs.find(codePoint); it != face->glyphs.end()) return it->second;
    return face->glyphs.emplace(codePoint, Make(*face, codePoint)).first->second;
}

Font::Glyph TtfFont::Make(Face& face, char32_t codePoint) {
    TTF_Font* font = face.font.get();
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    if (TTF_GlyphMetrics32(font, codePoint, &minX, &maxX, &minY, &maxY, &advance) != 0) return {};
    Glyph glyph;
    glyph.advance = static_cast<float>(advance);
    if (minX == maxX || minY == maxY) return glyph;  // nothing to draw: a space

    SdlPtr<SDL_Surface> picture(TTF_RenderGlyph32_Blended(font, codePoint, SDL_Color{255, 255, 255, 255}));
    if (!picture) return glyph;
    const int w = picture->w, h = picture->h;
    if (face.rowX + w > kAtlasSize) {
        face.rowX = 0;
        face.rowY += face.rowHeight + kPadding;
        face.rowHeight = 0;
    }
    if (face.rowY + h > kAtlasSize) {
        if (!face.warnedFull)
            Log::Warning("The atlas of " + mName + " at " + std::to_string(face.pixelSize) +
                         " pixels is full; further glyphs are not drawn");
        face.warnedFull = true;
        return glyph;
    }
    if (!face.atlas) {
        face.atlas.reset(SDL_CreateRGBSurfaceWithFormat(0, kAtlasSize, kAtlasSize, 32, SDL_PIXELFORMAT_RGBA32));
        if (!face.atlas) return glyph;
        SDL_FillRect(face.atlas.get(), nullptr, SDL_MapRGBA(face.atlas->format, 255, 255, 255, 0));
    }
    SDL_SetSurfaceBlendMode(picture.get(), SDL_BLENDMODE_NONE);
    SDL_Rect at{face.rowX, face.rowY, w, h};
    SDL_BlitSurface(picture.get(), nullptr, face.atlas.get(), &at);
    ++face.revision;

    // The picture's left edge is the pen, or the glyph's overhang left of it;
    // its top edge is the font's ascent.
    const float size = kAtlasSize;
    glyph.box = {static_cast<float>(std::min(0, minX)), static_cast<float>(TTF_FontAscent(font) - h),
                 static_cast<float>(w), static_cast<float>(h)};
    glyph.uv = {face.rowX / size, (size - static_cast<float>(face.rowY + h)) / size, w / size, h / size};
    face.rowX += w + kPadding;
    face.rowHeight = std::max(face.rowHeight, h);
    return glyph;
}

std::optional<TtfFont::Atlas> TtfFont::AtlasOf(int pixelSize) const {
    auto it = mFaces.find(pixelSize);
    if (it == mFaces.end() || !it->second->atlas) return std::nullopt;
    return Atlas{it->second->atlas.get(), it->second->revision};
}

}  // namespace host::platform::desktop
