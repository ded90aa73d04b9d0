#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Math.h"
#include "platform/graphics/Sprite.h"
#include "platform/scene/Renderer.h"
#include "platform/templates/AssetField.h"

namespace host::platform {

// A box of cells: its minimum corner and its size, z included.
struct CellBounds {
    int x = 0, y = 0, z = 0;
    int sizeX = 0, sizeY = 0, sizeZ = 0;
    bool Contains(int cx, int cy, int cz) const {
        return cx >= x && cy >= y && cz >= z && cx < x + sizeX && cy < y + sizeY && cz < z + sizeZ;
    }
    friend constexpr bool operator==(const CellBounds&, const CellBounds&) = default;
};

// One layer of tiles on a grid of cells: the cell (x, y) covers the local
// rectangle from (x, y) times the cell size to the next cell. A tile is a
// sprite drawn over its cell. Templates give the layer's cells as
//   {"type": "TileMap", "origin": [0, 0], "width": 3, "height": 2,
//    "tiles": [{"asset": "maps/town.png", "sprite": "grass"}, ...],
//    "cells": "1,1,2, 0,3,1"}
// where "cells" lists, row by row from the top row down, 0 for an empty
// cell or n for the nth entry of "tiles". A tile whose sprite could not be
// had leaves its cells empty.
class TileMap : public Renderer {
    HOST_OBJECT(TileMap, Renderer)

public:
    SpriteList tiles;
    Vec2 cellSize{1, 1};
    Color color;

    Vec2 Origin() const { return {static_cast<float>(mOriginX), static_cast<float>(mOriginY)}; }
    void SetOrigin(Vec2 origin);
    int Width() const { return mWidth; }
    void SetWidth(int width);
    int Height() const { return mHeight; }
    void SetHeight(int height);
    std::string Cells() const;
    void SetCells(std::string text);

    // The layer's box of cells, one deep at z 0.
    CellBounds GetCellBounds() const;
    // None outside the layer or for an empty cell.
    std::shared_ptr<const Sprite> GetTile(int x, int y, int z = 0) const;
    // Whether the cell (x, y, 0) holds a tile.
    bool HasTile(int x, int y) const { return GetTile(x, y) != nullptr; }
    // The tiles of every cell of the box, x fastest, then y, then z.
    std::vector<std::shared_ptr<const Sprite>> GetTilesBlock(const CellBounds& bounds) const;
    // Paints a cell inside the layer (a new sprite joins the tiles); none
    // empties it.
    void SetTile(int x, int y, std::shared_ptr<const Sprite> tile);

    // Says which tiles have no sprite.
    void Awake() override;

    // The cell holding a point of the object's local space, and back.
    Vec3 CellToLocal(int x, int y) const {
        return {static_cast<float>(x) * cellSize.x, static_cast<float>(y) * cellSize.y, 0};
    }
    Vec3 LocalToCell(Vec3 local) const;

private:
    // The cells as tile numbers, row by row from the bottom. The text is
    // read when first needed, so that templates may give the size after it.
    std::vector<std::uint32_t>& Numbers() const;

    int mOriginX = 0, mOriginY = 0;
    int mWidth = 0, mHeight = 0;
    std::string mCellText;  // not read yet, when mRead is false
    mutable std::vector<std::uint32_t> mNumbers;
    mutable bool mRead = true;
};

}  // namespace host::platform
