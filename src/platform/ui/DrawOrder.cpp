#include "platform/ui/DrawOrder.h"

#include <algorithm>

#include "platform/scene/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UIRect.h"

namespace host::platform {
namespace {

const Canvas* EnabledCanvas(const SceneObject& object) {
    const auto* canvas = object.GetComponent<Canvas>();
    return canvas && canvas->Enabled() ? canvas : nullptr;
}

bool SortsAlone(const Canvas& canvas) { return canvas.overrideSorting || canvas.IsRootCanvas(); }

}  // namespace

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
    mNodes.push_back({&object, &transform, dynamic_cast<const UIRect*>(&transform), parent});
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
