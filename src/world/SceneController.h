#pragma once

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "platform/base/Math.h"
#include "platform/object/Object.h"
#include "platform/scene/Component.h"
#include "platform/world/GridAStar.h"

namespace host {

namespace platform {
class TileMap;
class Transform;
class VirtualCamera;
}  // namespace platform
class MainCharacterAnimation;

// The root of a tile-world scene. Its local frame is the grid's: one unit a
// cell, cell (x, y) covering x <= px < x + 1 and y <= py < y + 1, and the
// characters are its children, so a character's local position is a grid
// position. It makes the walk grid from the blocking layer, answers path
// queries on it, walks the main character along a path, keeps the
// characters in depth order and tells the scripts of taps on the world.
class SceneController : public platform::Component {
    HOST_OBJECT(SceneController, platform::Component)

public:
    float SortingTime = 0.5f;                // seconds of unscaled time between depth sorts
    platform::Vec2 size;                     // the grid's width and height in cells
    platform::Ref<platform::TileMap> block;  // every cell holding a tile is blocked

    platform::Ref<MainCharacterAnimation> mainCharacter;
    std::function<void()> onReady;
    // The cell of a tap on the world outside every UI element.
    std::function<void(int, int)> onClickScene;
    float speed = 0;  // cells a second, for every move of the main character

    void AddChr(platform::Transform* chr);
    void RemoveChr(platform::Transform* chr);
    // Puts each character's depth at its y × 0.001: lower ones come nearer.
    void SortingChr();

    void BlockCell(int x, int y);
    // Frees the cell unless the blocking layer holds a tile there.
    void UnblockCell(int x, int y);
    void UnblockCell2(int x, int y);
    void SetCellCost(int x, int y, float cost);
    // Cells outside the grid count as blocked.
    bool CheckBlock(int x, int y) const;

    // From the main character's cell: the cells, or the turning points.
    std::vector<platform::CellPosition> FindPathRaw(int endX, int endY);
    std::vector<platform::Vec3> FindPath(int endX, int endY);
    // One point a cell between two points, for walkers that take every point.
    std::vector<platform::Vec3> FindPathOther(platform::Vec3 start, platform::Vec3 end);
    // The cells of a path as points, those in the start point's column or row
    // on its exact coordinate there, with the points where the direction does
    // not change left out; the end point closes it.
    static std::vector<platform::Vec3> Raster(const std::vector<platform::CellPosition>& cells, platform::Vec3 start,
                                              platform::Vec3 end);

    // Point 0 is where the main character stands: the walk starts at point 1.
    void MovePath(std::vector<platform::Vec3> path);
    void MoveTo(platform::Vec3 pt);
    void MoveDirect(platform::Vec3 dir);
    void StopDirect();
    void SetCameraSize(float dis);
    void SetCameraFollow(platform::Transform* target);

    void PrintPath(const std::vector<platform::CellPosition>& path) const;
    void PrintPath2(const std::vector<platform::Vec3>& path) const;

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void OnNextMove();
    bool OnVerifyMove(platform::Vec3 target) const;
    MainCharacterAnimation& Walker() const;

    platform::Ref<platform::VirtualCamera> mVirtualCamera;
    std::optional<platform::GridAStar> mAStar;
    std::array<platform::GridOffset, 4> mPattern{};
    int mIndex = 0;
    std::vector<platform::Vec3> mPath;
    std::vector<platform::Ref<platform::Transform>> mChrs;
    float mDeltaTime = 0;
};

}  // namespace host
