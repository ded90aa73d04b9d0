#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "platform/base/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/UIRect.h"

namespace host::platform {
namespace {

// Destroyed during this frame, or under an object that is.
bool Doomed(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = o->Parent())
        if (o->IsDestroyQueued()) return true;
    return false;
}

template <class H>
H* Live(Component& component) {
    return component.IsActiveAndEnabled() && !component.IsDestroyQueued() ? dynamic_cast<H*>(&component) : nullptr;
}

// The nearest object, from `from` up through its ancestors, with a live component taking H.
template <class H>
SceneObject* HandlerOf(SceneObject* from) {
    for (SceneObject* o = from; o; o = o->Parent())
        for (auto& component : o->Components())
            if (Live<H>(*component)) return o;
    return nullptr;
}


}  // namespace

EventSystem::EventSystem(Engine& engine) : mEngine(engine) {}

EventSystem::~EventSystem() = default;

void EventSystem::Poll() {
    for (const InputRecord& record : Input::Of(mEngine).Take())
        std::visit([this](const auto& input) { Handle(input); }, record);
}

template <class H, class Call>
void EventSystem::Send(SceneObject* object, const char* event, Call call) {
    if (!object || Doomed(*object)) return;
    std::vector<Ref<Component>> targets;
    for (auto& component : object->Components())
        if (Live<H>(*component)) targets.emplace_back(component.get());
    for (const Ref<Component>& target : targets) {
        // An earlier handler may have destroyed or disabled the rest.
        Component* component = target.Get();
        if (!component || Doomed(*object)) return;
        H* handler = Live<H>(*component);
        if (handler && !mEngine.Guarded(*component, event, [&] { call(*handler); })) return;
    }
}

// ---- pointers --------------------------------------------------------------

EventSystem::Pointer& EventSystem::PointerAt(int id, Vec2 position) {
    Pointer& pointer = mPointers[id];
    if (!pointer.data) {
        pointer.data = std::make_unique<PointerEventData>();
        pointer.data->pointerId = id;
        pointer.data->position = position;
    }
    PointerEventData& data = *pointer.data;
    data.delta = position - data.position;
    data.position = position;
    data.pointerEnter = Raycast(position);
    return pointer;
}

void EventSystem::Handle(const PointerInput& input) {
    Pointer& pointer = PointerAt(input.pointerId, input.position);
    SceneObject* hit = pointer.data->pointerEnter.Get();
    switch (input.phase) {
        case PointerInput::Phase::Press:
            if (pointer.down) Release(pointer, hit);  // its release was lost: end that press first
            pointer.data->button = input.button;      // kept until the release
            Press(pointer, input.pointerId, hit);
            break;
        case PointerInput::Phase::Move:
            if (pointer.down) Move(pointer);
            break;
        case PointerInput::Phase::Release:
            if (pointer.down) Release(pointer, hit);
            break;
    }
}

void EventSystem::Press(Pointer& pointer, int id, SceneObject* hit) {
    PointerEventData& data = *pointer.data;
    const bool othersDown = mPrimary >= 0 && mPrimary != id && mPointers[mPrimary].down;
    if (!othersDown) mPrimary = id;
    pointer.down = true;
    data.delta = {};
    data.pressPosition = data.position;
    data.dragging = false;
    data.useDragThreshold = true;
    data.pointerDrag = nullptr;
    // A press elsewhere deselects, before the pressed object may select itself.
    if (Selected() && HandlerOf<ISelectHandler>(hit) != Selected()) SetSelected(nullptr);

    SceneObject* down = HandlerOf<IPointerDownHandler>(hit);
    pointer.pressHit = hit;
    pointer.clickTarget = HandlerOf<IPointerClickHandler>(hit);
    data.pointerPress = down ? down : pointer.clickTarget.Get();
    Send<IPointerDownHandler>(down, "OnPointerDown", [&](auto& h) { h.OnPointerDown(data); });
    if (mPrimary != id) return;
    SceneObject* drag = HandlerOf<IDragHandler>(hit);
    data.pointerDrag = drag;
    Send<IInitializePotentialDragHandler>(drag, "OnInitializePotentialDrag",
                                          [&](auto& h) { h.OnInitializePotentialDrag(data); });
}

void EventSystem::Move(Pointer& pointer) {
    PointerEventData& data = *pointer.data;
    SceneObject* drag = data.pointerDrag.Get();  // only the primary pointer has one
    if (!drag) return;
    if (!data.dragging) {
        const Vec2 moved = data.position - data.pressPosition;
        if (data.useDragThreshold && std::hypot(moved.x, moved.y) < dragThreshold) return;
        data.dragging = true;
        if (drag != data.pointerPress.Get()) {
            // Another object takes the pointer: the press ends here, without a click.
            Send<IPointerUpHandler>(HandlerOf<IPointerUpHandler>(pointer.pressHit.Get()), "OnPointerUp",
                                    [&](auto& h) { h.OnPointerUp(data); });
            pointer.pressHit = nullptr;
            pointer.clickTarget = nullptr;
            data.pointerPress = nullptr;
        }
        Send<IBeginDragHandler>(drag, "OnBeginDrag", [&](auto& h) { h.OnBeginDrag(data); });
    }
    Send<IDragHandler>(data.pointerDrag.Get(), "OnDrag", [&](auto& h) { h.OnDrag(data); });
}

void EventSystem::Release(Pointer& pointer, SceneObject* hit) {
    PointerEventData& data = *pointer.data;
    pointer.down = false;
    Send<IPointerUpHandler>(HandlerOf<IPointerUpHandler>(pointer.pressHit.Get()), "OnPointerUp",
                            [&](auto& h) { h.OnPointerUp(data); });
    SceneObject* click = pointer.clickTarget.Get();
    if (click && HandlerOf<IPointerClickHandler>(hit) == click)
        Send<IPointerClickHandler>(click, "OnPointerClick", [&](auto& h) { h.OnPointerClick(data); });
    if (data.dragging) {
        Send<IDropHandler>(HandlerOf<IDropHandler>(hit), "OnDrop", [&](auto& h) { h.OnDrop(data); });
        Send<IEndDragHandler>(data.pointerDrag.Get(), "OnEndDrag", [&](auto& h) { h.OnEndDrag(data); });
    }
    data.dragging = false;
    data.pointerPress = nullptr;
    data.pointerDrag = nullptr;
    pointer.pressHit = nullptr;
    pointer.clickTarget = nullptr;
}

void EventSystem::Handle(const ScrollInput& input) {
    PointerEventData& data = *PointerAt(0, input.position).data;  // the wheel is the mouse's
    data.scrollDelta = input.delta;
    Send<IScrollHandler>(HandlerOf<IScrollHandler>(data.pointerEnter.Get()), "OnScroll",
                         [&](auto& h) { h.OnScroll(data); });
    data.scrollDelta = {};
}

bool EventSystem::IsPointerOverUI(int pointerId) const {
    const auto found = mPointers.find(pointerId);
    return found != mPointers.end() && found->second.data->pointerEnter.Get() != nullptr;
}

// ---- selection and keyboard ------------------------------------------------

void EventSystem::SetSelected(SceneObject* object) {
    if (mSelecting) {
        Log::Warning("SetSelected during a change of the selection is ignored");
        return;
    }
    if (object == Selected()) return;
    mSelecting = true;
    SceneObject* old = Selected();
    mSelected = object;
    Send<ISelectHandler>(old, "OnDeselect", [](auto& h) { h.OnDeselect(); });
    Send<ISelectHandler>(object, "OnSelect", [](auto& h) { h.OnSelect(); });
    mSelecting = false;
}

bool EventSystem::TakesText() const {
    SceneObject* selected = Selected();
    if (!selected || Doomed(*selected)) return false;
    for (auto& component : selected->Components())
        if (Live<IKeyboardHandler>(*component)) return true;
    return false;
}

void EventSystem::Handle(const KeyInput& input) {
    if (input.down) Send<IKeyboardHandler>(Selected(), "OnKey", [&](auto& h) { h.OnKey(input.key); });
}

void EventSystem::Handle(const TextInput& input) {
    Send<IKeyboardHandler>(Selected(), "OnTextInput", [&](auto& h) { h.OnTextInput(input.text); });
}

// ---- hit test --------------------------------------------------------------

SceneObject* EventSystem::Raycast(Vec2 screenPosition) const {
    RefreshLayout();
    const auto& items = mOrder.Items();
    const Rect* bounds = mBounds.data();  // kept in a register across the scan, not read again per element
    const auto& nodes = mOrder.Nodes();
    for (size_t i = items.size(); i-- > 0;) {
        if (!bounds[i].Contains(screenPosition)) continue;
        const int mask = nodes[static_cast<size_t>(items[i].node)].mask;
        if (mask >= 0 && !mClips[static_cast<size_t>(mask)].Contains(screenPosition)) continue;
        if (Accepts(items[i], screenPosition)) return &items[i].graphic->Owner();
    }
    return nullptr;
}

bool EventSystem::Accepts(const DrawOrder::Item& item, Vec2 point) const {
    const Graphic& graphic = *item.graphic;
    if (!graphic.raycastTarget || !graphic.IsActiveAndEnabled() || graphic.IsDestroyQueued()) return false;
    const auto* raycaster = item.canvas ? item.canvas->Owner().GetComponent<GraphicRaycaster>() : nullptr;
    if (!raycaster || !raycaster->IsActiveAndEnabled()) return false;
    // Exactly, for rotated rectangles, whose bounds are larger than they are.
    const auto node = static_cast<size_t>(item.node);
    const Vec3 local = mWorld[node].Inverse().Apply({point.x, point.y, 0});
    if (!mRects[node].Contains(local.xy())) return false;
    for (const SceneObject* o = mOrder.Nodes()[node].object; o; o = o->Parent()) {
        if (o->IsDestroyQueued()) return false;
        for (const CanvasGroup* group : o->GetComponents<CanvasGroup>())
            if (group->Enabled() && !group->blocksRaycasts) return false;
    }
    return true;
}

void EventSystem::RefreshLayout() const {
    const auto& nodes = mOrder.Nodes();
    bool changed = mOrder.Refresh(mEngine) || mMoves != Transform::Moves();
    // The sorting canvases' places also follow the screen and their scalers.
    for (size_t i = 0; i < mSortingNodes.size() && !changed; ++i) {
        const DrawOrder::Node& node = nodes[mSortingNodes[i]];
        changed = node.transform->LocalToWorld() != mWorld[mSortingNodes[i]] ||
                  (node.rect && node.rect->GetRect() != mRects[mSortingNodes[i]]);
    }
    if (!changed) return;
    mMoves = Transform::Moves();
    mWorld.resize(nodes.size());
    mRects.resize(nodes.size());
    mSortingNodes.clear();
    for (size_t i = 0; i < nodes.size(); ++i) {
        const DrawOrder::Node& node = nodes[i];
        if (node.parent < 0) mSortingNodes.push_back(i);
        mWorld[i] = node.parent < 0 ? node.transform->LocalToWorld()
                                    : mWorld[static_cast<size_t>(node.parent)] * node.transform->LocalToParent();
        mRects[i] = node.rect ? node.rect->GetRect() : Rect{};
    }
    const auto& items = mOrder.Items();
    mBounds.resize(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const auto node = static_cast<size_t>(items[i].node);
        // Graphics off a UI rectangle have no place to be hit in.
        mBounds[i] = nodes[node].rect ? ScreenBounds(mWorld[node], mRects[node]) : Rect{INFINITY, INFINITY, 0, 0};
    }
    mOrder.MaskClips(mClips);
}

}  // namespace host::platform
