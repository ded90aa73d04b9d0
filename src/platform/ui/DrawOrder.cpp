#include "platform/ui/DrawOrder.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/UIRect.h"

namespace host::platform {
namespace {

const Canvas* EnabledCanvas(const SceneObject& object) {
    const auto* canvas = object.GetComponent<Canvas>();
    return canvas && canvas->Enabled() ? canvas : nullptr;
}

bool SortsAlone(const Canvas& canvas) { return canvas.overrideSorting || canvas.IsRootCanvas(); }

}  // namespace

Rect ScreenBounds(const Affine& toScreen, Rect local) {
    Vec2 lo{INFINITY, INFINITY}, hi{-INFINITY, -INFINITY};
    for (const Vec2 corner : {local.min(), local.max(), Vec2{local.x, local.y + local.height},
                              Vec2{local.x + local.width, local.y}}) {
        const Vec3 p = toScreen.Apply({corner.x, corner.y, 0});
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

void DrawOrder::MaskClips(std::vector<Rect>& clips) const {
    clips.resize(mNodes.size());
    for (size_t i = 0; i < mNodes.size(); ++i) {
        const Node& node = mNodes[i];
        if (node.mask != static_cast<int>(i)) continue;
        Rect clip = ScreenBounds(node.transform->LocalToWorld(), node.rect->GetRect());
        const int outer = node.parent >= 0 ? mNodes[static_cast<size_t>(node.parent)].mask : -1;
        if (outer >= 0) clip = Intersection(clip, clips[static_cast<size_t>(outer)]);
        clips[i] = clip;
    }
}

bool DrawOrder::Refresh(const Engine& engine) {
    const bool same =
        mBuilt && mRevision == Engine::HierarchyRevision() &&
        std::all_of(mCanvases.begin(), mCanvases.end(), [](const CanvasState& s) {
            return s.canvas->sortingOrder == s.sortingOrder && s.canvas->overrideSorting == s.overrideSorting;
        });
    if (same) return false;
    Build(engine);
    return true;
}

void DrawOrder::Build(const Engine& engine) {
    mRevision = Engine::HierarchyRevision();
    mBuilt = true;
    mCanvases.clear();
    mNodes.clear();
    mItems.clear();

    std::vector<SceneObject*> sorting;
    auto collect = [&](auto& self, SceneObject& o) -> void {
        if (!o.ActiveInHierarchy()) return;
        if (const Canvas* canvas = EnabledCanvas(o)) {
            mCanvases.push_back({canvas, canvas->sortingOrder, canvas->overrideSorting});
            if (SortsAlone(*canvas)) sorting.push_back(&o);
        }
        for (auto& child : o.Children()) self(self, *child);
    };
    for (auto& root : engine.Roots()) collect(collect, *root);
    std::stable_sort(sorting.begin(), sorting.end(), [](const SceneObject* a, const SceneObject* b) {
        return a->GetComponent<Canvas>()->sortingOrder < b->GetComponent<Canvas>()->sortingOrder;
    });
    for (SceneObject* object : sorting) Add(*object, -1, nullptr);
}

void DrawOrder::Add(SceneObject& object, int parent, const Canvas* canvas) {
    if (const Canvas* own = EnabledCanvas(object)) canvas = own;
    const Transform& transform = object.GetTransform();
    const int node = static_cast<int>(mNodes.size());
    const auto* rect = dynamic_cast<const UIRect*>(&transform);
    const auto* mask = object.GetComponent<RectMask>();
    const int clip = rect && mask && mask->Enabled() ? node : parent >= 0 ? mNodes[static_cast<size_t>(parent)].mask : -1;
    mNodes.push_back({&object, &transform, rect, parent, clip});
    for (auto& component : object.Components())
        if (auto* graphic = dynamic_cast<Graphic*>(component.get()); graphic && graphic->IsActiveAndEnabled())
            mItems.push_back({graphic, node, canvas});
    for (auto& child : object.Children()) {
        if (!child->ActiveInHierarchy()) continue;
        if (const Canvas* nested = EnabledCanvas(*child); nested && nested->overrideSorting) continue;
        Add(*child, node, canvas);
    }
}

}  // namespace host::platform
