/*
 * Holds a grid of tile numbers in which 0 is empty and n stands for the nth sprite. Cell text is
 * merely stored when it is set; the first access to the numbers parses it with the width and
 * height of that moment. From then on the numbers count, and the text is rebuilt from them on
 * request. Callers use cell coordinates that include the origin, so lookups and painting check the
 * bounds before turning a position into an index.
 */
#include "platform/world/TileMap.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/base/Log.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/SceneObject.h"

namespace host::platform {

HOST_DESCRIBE(TileMap) {
    type.Field("cellSize", &TileMap::cellSize)
        .Field("color", &TileMap::color)
        .Property("origin", &TileMap::Origin, &TileMap::SetOrigin)
        .Property("width", &TileMap::Width, &TileMap::SetWidth)
        .Property("height", &TileMap::Height, &TileMap::SetHeight)
        .Property("cells", &TileMap::Cells, &TileMap::SetCells)
        .Method<&TileMap::HasTile>("HasTile")
        .Method<&TileMap::LocalToCell>("LocalToCell")
        .Method<&TileMap::CellToLocal>("CellToLocal");
}
static const AssetField::Registrar kTileMapTiles(TileMap::StaticType(), "tiles", &TileMap::tiles);

void TileMap::SetOrigin(Vec2 origin) {
    // Floor, not truncation, so that -0.5 becomes -1 rather than 0.
    mOriginX = static_cast<int>(std::floor(origin.x));
    mOriginY = static_cast<int>(std::floor(origin.y));
}

// Cells painted before keep their places; a text not read yet is read with
// the new size.
void TileMap::SetWidth(int width) {
    const int w = std::max(width, 0);
    // A new width moves the start of each row, so the cells are copied one by one: going from
    // width 3 to 4, cell (1, 1) moves from index 4 to 5.
    std::vector<std::uint32_t> resized(static_cast<std::size_t>(w) * static_cast<std::size_t>(mHeight));
    for (int y = 0; mRead && y < mHeight; ++y)
        for (int x = 0; x < std::min(w, mWidth); ++x)
            resized[static_cast<std::size_t>(x + y * w)] = mNumbers[static_cast<std::size_t>(x + y * mWidth)];
    mNumbers = std::move(resized);
    mWidth = w;
}

void TileMap::SetHeight(int height) {
    mHeight = std::max(height, 0);
    // Rows are stored from the bottom, so resizing adds empty rows or drops rows at the top and
    // leaves the other indices alone.
    mNumbers.resize(static_cast<std::size_t>(mWidth) * static_cast<std::size_t>(mHeight));
}

void TileMap::SetCells(std::string text) {
    mCellText = std::move(text);
    // The next read replaces all numbers, including cells painted earlier.
    mRead = false;
}

std::vector<std::uint32_t>& TileMap::Numbers() const {
    if (mRead) return mNumbers;
    // Set before parsing, so that a bad text is reported once and not at every access.
    mRead = true;
    mNumbers.assign(static_cast<std::size_t>(mWidth) * static_cast<std::size_t>(mHeight), 0);
    std::size_t given = 0;
    const char* p = mCellText.data();
    const char* end = p + mCellText.size();
    while (p < end) {
        if (*p == ',' || *p == ' ' || *p == '\n' || *p == '\r' || *p == '\t') {
            ++p;
            continue;
        }
        std::uint32_t number = 0;
        const auto [next, error] = std::from_chars(p, end, number);
        // A minus sign or a number beyond 32 bits ends here too.
        if (error != std::errc()) {
            Log::Error("TileMap on " + Owner().Path() + ": the cells must be numbers separated by commas, not '" +
                       std::string(p, std::find_if(p, end, [](char c) { return c == ','; })) + "'");
            // One bad entry empties the whole layer, including the cells already read.
            mNumbers.assign(mNumbers.size(), 0);
            return mNumbers;
        }
        p = next;
        // Surplus numbers are only counted, for the warning below. The check also keeps a width of
        // 0 from being divided by, since there are no cells then.
        if (given < mNumbers.size()) {
            // Rows are written from the top; cell rows count from the bottom.
            const std::size_t row = given / static_cast<std::size_t>(mWidth);
            const std::size_t column = given % static_cast<std::size_t>(mWidth);
            // In a 3 x 2 layer the first number goes to index 0 + (2 - 1 - 0) * 3 = 3, and the
            // fifth, at row 1 and column 1, to index 1.
            mNumbers[column + (static_cast<std::size_t>(mHeight) - 1 - row) * static_cast<std::size_t>(mWidth)] =
                number;
        }
        ++given;
    }
    if (given != mNumbers.size())
        Log::Warning("TileMap on " + Owner().Path() + ": " + std::to_string(given) + " cells given for " +
                     std::to_string(mWidth) + " x " + std::to_string(mHeight));
    return mNumbers;
}

std::string TileMap::Cells() const {
    // Text not parsed yet is returned as it was given. Otherwise the top row is written first, the
    // order in which Numbers reads it.
    if (!mRead) return mCellText;
    std::string text;
    for (int row = mHeight - 1; row >= 0; --row)
        for (int x = 0; x < mWidth; ++x) {
            if (!text.empty()) text += ',';
            text += std::to_string(mNumbers[static_cast<std::size_t>(x + row * mWidth)]);
        }
    return text;
}

void TileMap::Awake() {
    for (std::size_t i = 0; i < tiles.size(); ++i)
        if (!tiles[i])
            Log::Warning("TileMap on " + Owner().Path() + ": tile " + std::to_string(i + 1) +
                         " has no sprite; its cells stay empty");
}

CellBounds TileMap::GetCellBounds() const { return {mOriginX, mOriginY, 0, mWidth, mHeight, 1}; }

std::shared_ptr<const Sprite> TileMap::GetTile(int x, int y, int z) const {
    if (!GetCellBounds().Contains(x, y, z)) return nullptr;
    // With origin (-2, 0) and width 5, cell (0, 1) is at index 2 + 1 * 5 = 7.
    const std::uint32_t number = Numbers()[static_cast<std::size_t>(x - mOriginX + (y - mOriginY) * mWidth)];
    // Parsing does not compare numbers with the tile list, so one past its end counts as empty
    // here.
    return number == 0 || number > tiles.size() ? nullptr : tiles[number - 1];
}

std::vector<std::shared_ptr<const Sprite>> TileMap::GetTilesBlock(const CellBounds& bounds) const {
    std::vector<std::shared_ptr<const Sprite>> block;
    // Negative sizes are raised to 0, since they would turn into huge values as size_t; the loops
    // then add nothing. Cells outside the layer still add a null, which keeps the position in the
    // block predictable.
    block.reserve(static_cast<std::size_t>(std::max(bounds.sizeX, 0)) *
                  static_cast<std::size_t>(std::max(bounds.sizeY, 0)) *
                  static_cast<std::size_t>(std::max(bounds.sizeZ, 0)));
    for (int z = bounds.z; z < bounds.z + bounds.sizeZ; ++z)
        for (int y = bounds.y; y < bounds.y + bounds.sizeY; ++y)
            for (int x = bounds.x; x < bounds.x + bounds.sizeX; ++x) block.push_back(GetTile(x, y, z));
    return block;
}

void TileMap::SetTile(int x, int y, std::shared_ptr<const Sprite> tile) {
    if (!GetCellBounds().Contains(x, y, 0)) return;
    std::uint32_t number = 0;
    if (tile) {
        auto it = std::find(tiles.begin(), tiles.end(), tile);
        // New sprites are appended, so the numbers already in the grid keep their meaning. The
        // same sprite object is found again by its pointer.
        if (it == tiles.end()) it = tiles.insert(tiles.end(), std::move(tile));
        number = static_cast<std::uint32_t>(it - tiles.begin()) + 1;
    }
    // Numbers parses any waiting text first, so a later read cannot overwrite this cell.
    Numbers()[static_cast<std::size_t>(x - mOriginX + (y - mOriginY) * mWidth)] = number;
}

Vec3 TileMap::LocalToCell(Vec3 local) const {
    // With a cell size of 0.5, x = -0.2 gives floor(-0.4) = -1. The origin is not subtracted, so
    // the result suits GetTile directly.
    return {std::floor(local.x / cellSize.x), std::floor(local.y / cellSize.y), 0};
}

}  // namespace host::platform
