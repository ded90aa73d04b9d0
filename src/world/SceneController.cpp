/*
 * Keeps a grid of walking costs for a tile scene and steers one main character over it. Awake
 * builds the grid; Start hooks the walker's callbacks, sets up the camera and calls onReady last.
 * A path query turns grid cells into points, MovePath stores such points, and each finished move
 * comes back through OnNextMove, which sends the walker to the next one. mPath and mIndex hold
 * that walk between callbacks.
 */
#include "world/SceneController.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Camera.h"
#include "platform/scene/Input.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "platform/templates/ObjectField.h"
#include "platform/ui/EventSystem.h"
#include "platform/world/CameraConfiner.h"
#include "platform/world/Collider2D.h"
#include "platform/world/TileMap.h"
#include "platform/world/VirtualCamera.h"
#include "util/Util.h"
#include "world/MainCharacterAnimation.h"

namespace host::platform::lua {

// A cell crosses as {x = X, y = Y}.
template <>
struct Stack<CellPosition> {
    static std::string ScriptName() { return "cell {x, y}"; }
    static void Push(lua_State* L, CellPosition cell) {
        lua_createtable(L, 0, 2);
        lua_pushinteger(L, cell.X);
        lua_setfield(L, -2, "x");
        lua_pushinteger(L, cell.Y);
        lua_setfield(L, -2, "y");
    }
    // A script's cell is read as a Vec2 and cut toward zero, so {x = 2.7, y = 3} arrives as (2,
    // 3).
    static CellPosition Check(lua_State* L, int i) {
        const Vec2 v = Stack<Vec2>::Check(L, i);
        return {static_cast<std::int32_t>(v.x), static_cast<std::int32_t>(v.y)};
    }
};

}  // namespace host::platform::lua

namespace host {

using platform::CellPosition;
using platform::GridAStar;
using platform::Vec3;

HOST_DESCRIBE(SceneController) {
    type.Field("SortingTime", &SceneController::SortingTime)
        .Field("size", &SceneController::size)
        .Field("block", &SceneController::block)
        .Field("mainCharacter", &SceneController::mainCharacter)
        .Field("onReady", &SceneController::onReady)
        .Field("onClickScene", &SceneController::onClickScene)
        .Field("speed", &SceneController::speed)
        .Method<&SceneController::AddChr>("AddChr")
        .Method<&SceneController::RemoveChr>("RemoveChr")
        .Method<&SceneController::SortingChr>("SortingChr")
        .Method<&SceneController::BlockCell>("BlockCell")
        .Method<&SceneController::UnblockCell>("UnblockCell")
        .Method<&SceneController::UnblockCell2>("UnblockCell2")
        .Method<&SceneController::SetCellCost>("SetCellCost")
        .Method<&SceneController::CheckBlock>("CheckBlock")
        .Method<&SceneController::FindPathRaw>("FindPathRaw")
        .Method<&SceneController::FindPath>("FindPath")
        .Method<&SceneController::FindPathOther>("FindPathOther")
        .Method<&SceneController::MovePath>("MovePath")
        .Method<&SceneController::MoveTo>("MoveTo")
        .Method<&SceneController::MoveDirect>("MoveDirect")
        .Method<&SceneController::StopDirect>("StopDirect")
        .Method<&SceneController::SetCameraSize>("SetCameraSize")
        .Method<&SceneController::SetCameraFollow>("SetCameraFollow")
        .Method<&SceneController::PrintPath>("PrintPath")
        .Method<&SceneController::PrintPath2>("PrintPath2");
}

namespace {
const platform::ObjectField::Registrar kBlock{SceneController::StaticType(), "block", &SceneController::block};

// Rounding down first puts -0.5 in cell -1; truncation would put it in cell 0.
std::int32_t Floor(float v) { return platform::SaturatingInt(std::floor(v)); }
std::int32_t Trunc(float v) { return platform::SaturatingInt(v); }

// Without a precision, to_chars writes the fewest digits that read back as the same float. It adds
// no terminating zero, so the returned pointer marks the end.
std::string Shortest(float value) {
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}
}  // namespace

void SceneController::Awake() {
    // The world hears of taps through the event system's hit test: it must
    // see this frame's pointers before any tap comes.
    platform::EventSystem::Of(GetEngine());
    mAStar.emplace(Trunc(size.x), Trunc(size.y));
    // The first two numbers of each entry step to a side neighbour, so a path has no diagonal
    // steps.
    mPattern = {{{-1, 0, 1}, {0, -1, 1}, {1, 0, 1}, {0, 1, 1}}};
    platform::TileMap* layer = block.Get();
    if (!layer) return;
    const platform::CellBounds bounds = layer->GetCellBounds();
    const auto tiles = layer->GetTilesBlock(bounds);
    // Tiles lie row after row: in bounds 4 wide, i = 1 and j = 2 read index 9. With the bounds
    // starting at (3, 5), that tile blocks cell (4, 7).
    for (int i = 0; i < bounds.sizeX; ++i)
        for (int j = 0; j < bounds.sizeY; ++j)
            if (tiles[static_cast<std::size_t>(i + j * bounds.sizeX)])
                mAStar->SetCellCost({bounds.x + i, bounds.y + j}, GridAStar::kBlocked);
    // Only the layer's object is switched off; UnblockCell still asks the layer for its tiles.
    layer->Owner().SetActive(false);
}

void SceneController::Start() {
    MainCharacterAnimation& walker = Walker();
    // The hero may outlive the controller: its handlers hold it weakly.
    walker.onFinish = [self = platform::Ref<SceneController>(this)] {
        if (self) self->OnNextMove();
    };
    // Once the controller is gone the answer is false, the same as for a blocked cell.
    walker.onVerify = [self = platform::Ref<SceneController>(this)](Vec3 target) {
        return self && self->OnVerifyMove(target);
    };

    platform::SceneObject* rig = GetEngine().FindWithTag("VirtualCamera");
    mVirtualCamera = rig ? rig->GetComponent<platform::VirtualCamera>() : nullptr;
    if (!mVirtualCamera)
        throw std::runtime_error("SceneController: no VirtualCamera on an object tagged VirtualCamera");
    mVirtualCamera->follow = walker.anim ? &walker.anim->GetTransform() : nullptr;
    // The confiners found on the rig give way to one shaped by this object's collider; otherwise
    // the old shapes would stay beside it.
    for (platform::CameraConfiner* old : rig->GetComponents<platform::CameraConfiner>()) GetEngine().Destroy(*old);
    rig->AddComponent<platform::CameraConfiner>()->boundingShape = Owner().GetComponent<platform::Collider2D>();

    // Called last, so a handler can already move the character or change the camera. Scripts must
    // set it before Start runs.
    if (!onReady) throw std::runtime_error("SceneController: onReady is not set");
    onReady();
}

void SceneController::Update() {
    platform::Engine& engine = GetEngine();
    if (const auto& press = platform::Input::Of(engine).PrimaryPressThisFrame()) {
        if (platform::EventSystem::Of(engine).IsPointerOverUI(press->pointerId)) return;
        if (const platform::Camera* camera = platform::Camera::Main()) {
            const Vec3 world = camera->ScreenToWorldPoint({press->position.x, press->position.y, 0});
            const Vec3 local = GetTransform().InverseTransformPoint(world);
            // Flooring keeps a tap just left of the grid at column -1 instead of 0. The cell is
            // not checked against the grid's size, so a handler can receive one outside it.
            if (onClickScene) onClickScene(Floor(local.x), Floor(local.y));
        }
    }
    mDeltaTime += static_cast<float>(platform::Time::UnscaledDeltaTime());
    if (mDeltaTime >= SortingTime) {
        mDeltaTime = 0;
        SortingChr();
    }
}

void SceneController::AddChr(platform::Transform* chr) {
    // Null and characters already in the list are ignored.
    if (chr && std::find(mChrs.begin(), mChrs.end(), platform::Ref<platform::Transform>(chr)) == mChrs.end())
        mChrs.emplace_back(chr);
}

void SceneController::RemoveChr(platform::Transform* chr) {
    std::erase(mChrs, platform::Ref<platform::Transform>(chr));
}

void SceneController::SortingChr() {
    std::erase_if(mChrs, [](const auto& chr) { return !chr; });  // destroyed characters leave the list
    // The sweep above must come first, because this loop uses each reference without a null check.
    for (const auto& chr : mChrs) {
        const Vec3 p = chr->LocalPosition();
        chr->SetLocalPosition({p.x, p.y, p.y * 0.001f});
    }
}

void SceneController::BlockCell(int x, int y) { SetCellCost(x, y, GridAStar::kBlocked); }

void SceneController::UnblockCell(int x, int y) {
    // A tiled cell keeps its present cost here, while UnblockCell2 resets it without asking the
    // layer.
    if (block && block->HasTile(x, y)) return;
    UnblockCell2(x, y);
}

void SceneController::UnblockCell2(int x, int y) { SetCellCost(x, y, GridAStar::kDefaultCost); }

void SceneController::SetCellCost(int x, int y, float cost) {
    if (!mAStar) throw std::logic_error("SceneController: the walk grid is made when the controller wakes");
    mAStar->SetCellCost({x, y}, cost);
}

// Before the grid exists every cell counts as blocked, where the path queries throw. With size.x =
// 10.5 the grid has 10 columns: x = 10 passes the size test, then Contains turns it down before
// its cost is read.
bool SceneController::CheckBlock(int x, int y) const {
    const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
    if (x < 0 || y < 0 || fx >= size.x || fy >= size.y) return true;
    // A size that is not whole leaves a last column or row the grid lacks.
    return !mAStar || !mAStar->Contains({x, y}) || mAStar->GetCellCost({x, y}) == GridAStar::kBlocked;
}

// The start is the floored position, so a walker at (3.7, 2.2) searches from cell (3, 2).
std::vector<CellPosition> SceneController::FindPathRaw(int endX, int endY) {
    const Vec3 p = Walker().Position();
    if (!mAStar) throw std::logic_error("SceneController: the walk grid is made when the controller wakes");
    return mAStar->FindPath({Floor(p.x), Floor(p.y)}, {endX, endY}, mPattern);
}

std::vector<Vec3> SceneController::FindPath(int endX, int endY) {
    const Vec3 p = Walker().Position();
    // The exact position goes along with the cells so that Raster can keep its fraction; the end
    // is the cell's whole coordinates.
    return Raster(FindPathRaw(endX, endY), p, {static_cast<float>(endX), static_cast<float>(endY), 0});
}

// Needs no main character. Both ends are cut to whole cells and the result skips Raster, so
// straight stretches keep all their points.
std::vector<Vec3> SceneController::FindPathOther(Vec3 start, Vec3 end) {
    if (!mAStar) throw std::logic_error("SceneController: the walk grid is made when the controller wakes");
    const auto cells = mAStar->FindPath({Trunc(start.x), Trunc(start.y)}, {Trunc(end.x), Trunc(end.y)}, mPattern);
    std::vector<Vec3> points;
    points.reserve(cells.size());
    for (const CellPosition c : cells) points.push_back({static_cast<float>(c.X), static_cast<float>(c.Y), 0});
    return points;
}

std::vector<Vec3> SceneController::Raster(const std::vector<CellPosition>& cells, Vec3 start, Vec3 end) {
    // The steps below read the last point, so an empty path has to leave here.
    if (cells.empty()) return {};
    const std::int32_t sx = Floor(start.x), sy = Floor(start.y);
    std::vector<Vec3> points;
    points.reserve(cells.size() + 1);
    // With start (2.5, 3.5), the cells (2, 3), (3, 3), (4, 3), (5, 3) become (2.5, 3), (3, 3.5),
    // (4, 3.5), (5, 3.5). The column test comes first, so the start's own cell takes start.x and
    // keeps its whole y.
    for (const CellPosition c : cells) {
        const auto x = static_cast<float>(c.X), y = static_cast<float>(c.Y);
        if (c.X == sx)
            points.push_back({start.x, y, 0});
        else if (c.Y == sy)
            points.push_back({x, start.y, 0});
        else
            points.push_back({x, y, 0});
    }
    if (points.size() > 2) {
        // From the end backwards, a point stays where the way turns.
        auto cross = [](Vec3 a, Vec3 b) { return a.x * b.y - a.y * b.x; };
        Vec3 d = points[points.size() - 1] - points[points.size() - 2];
        // The first k is size - 3, as d already holds the last step. A zero cross product means
        // parallel steps, so the point between them goes: in the example above (4, 3.5) is dropped
        // and (3, 3.5) stays. Going backwards, an erase shifts only points already handled.
        for (std::size_t k = points.size() - 2; k-- > 0;) {
            const Vec3 e = points[k + 1] - points[k];
            if (cross(d, e) != 0)
                d = e;
            else
                points.erase(points.begin() + static_cast<std::ptrdiff_t>(k + 1));
        }
    }
    // In the example the last point (5, 3.5) differs from the end (5, 3), so the end is added; an
    // equal one would give a move of no length.
    if (!(points.back() == end)) points.push_back(end);
    return points;
}

// An empty path leaves the current walk alone. A single point is walked to directly, and the next
// finish then stops the walker. The index and path are stored before MoveTo, so a finish reported
// from inside that call would find the new walk.
void SceneController::MovePath(std::vector<Vec3> path) {
    if (path.empty()) return;
    MainCharacterAnimation& walker = Walker();
    mIndex = 1;
    mPath = std::move(path);
    walker.MoveTo(mPath[mPath.size() > 1 ? 1 : 0], speed);
}

void SceneController::OnNextMove() {
    MainCharacterAnimation& walker = Walker();
    // With three points, the first finish raises the index from 1 to 2 and walks to the last
    // point; the second raises it to 3 and stops.
    ++mIndex;
    if (mIndex >= static_cast<int>(mPath.size()))
        walker.Stop();
    else
        walker.MoveTo(mPath[static_cast<std::size_t>(mIndex)], speed);
}

void SceneController::MoveTo(Vec3 pt) {
    MainCharacterAnimation& walker = Walker();
    // With the path cleared, the finish of this move leads to Stop instead of resuming the old
    // walk.
    mPath.clear();
    walker.MoveTo(pt, speed);
}

void SceneController::MoveDirect(Vec3 dir) { Walker().MoveDirect(dir, speed); }

void SceneController::StopDirect() { Walker().StopDirect(); }

bool SceneController::OnVerifyMove(Vec3 target) const {
    // The sign is tested before truncation, which would turn -0.5 into the valid column 0.
    if (target.x < 0 || target.y < 0) return false;
    return !CheckBlock(Trunc(target.x), Trunc(target.y));
}

void SceneController::SetCameraSize(float dis) {
    // Start fills this reference, so scripts can change the camera from onReady onwards.
    if (!mVirtualCamera) throw std::logic_error("SceneController: no camera rig before the controller starts");
    mVirtualCamera->orthographicSize = dis;
}

void SceneController::SetCameraFollow(platform::Transform* target) {
    if (!mVirtualCamera) throw std::logic_error("SceneController: no camera rig before the controller starts");
    mVirtualCamera->follow = target;
}

void SceneController::PrintPath(const std::vector<CellPosition>& path) const {
    std::string text = "PATH:";
    for (const CellPosition c : path)
        text.append("Position: (").append(std::to_string(c.X)).append(", ").append(std::to_string(c.Y)).append("),");
    Util::Log(text);
}

void SceneController::PrintPath2(const std::vector<Vec3>& path) const {
    std::string text = "PATH2:";
    // Depth is left out: the point (2.5, 3, 0) is logged as "(2.5, 3), ".
    for (const Vec3 p : path) text.append("(").append(Shortest(p.x)).append(", ").append(Shortest(p.y)).append("), ");
    Util::Log(text);
}

// Looks the character up on each call, since the reference may have become null. MovePath,
// OnNextMove and MoveTo call it before they change mIndex or mPath, so a throw leaves the stored
// walk intact.
MainCharacterAnimation& SceneController::Walker() const {
    MainCharacterAnimation* walker = mainCharacter.Get();
    if (!walker) throw std::logic_error("SceneController: no mainCharacter");
    return *walker;
}

}  // namespace host
