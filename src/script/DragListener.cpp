/*
 * Forwards drag and drop events to the script functions that are set, and for a running drag also
 * converts the pointer position into the parent rectangle's space.
 */
#include "script/DragListener.h"

#include "platform/lua/LuaRef.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/PointerEventData.h"
#include "script/ListenerLookup.h"

namespace host {

using Lookup = ListenerLookup<DragListener>;

HOST_DESCRIBE(DragListener) {
    // A script may set `parent` itself; OnDrag then measures there and does not look for one.
    type.Field("onBeginDrag", &DragListener::onBeginDrag)
        .Field("onDrag", &DragListener::onDrag)
        .Field("onEndDrag", &DragListener::onEndDrag)
        .Field("onDrop", &DragListener::onDrop)
        .Field("parent", &DragListener::parent)
        .Field("pos", &DragListener::pos)
        .Static<&Lookup::GetFor>("Get");
}

DragListener* DragListener::Get(platform::SceneObject* go) { return Lookup::Get(go); }
DragListener* DragListener::Get(platform::Component* com) { return Lookup::Get(com); }

void DragListener::OnBeginDrag(platform::PointerEventData& event) {
    if (onBeginDrag) onBeginDrag.Call(&Owner(), &event);
}

void DragListener::OnDrag(platform::PointerEventData& event) {
    // Without a handler neither `parent` nor `pos` is updated.
    if (!onDrag) return;
    // The cast yields null both for an object without a parent and for a parent that is a plain
    // transform.
    if (!parent) parent = dynamic_cast<platform::UIRect*>(GetTransform().Parent());
    if (!parent) {
        onDrag.Call(&Owner(), &event, platform::lua::LuaRef{});  // nil: no position
        return;
    }
    // Stored before the call, so a handler that reads `pos` sees the value it is given.
    pos = platform::ScreenPointToLocalPoint(*parent, event.position, event.enterEventCamera.Get());
    onDrag.Call(&Owner(), &event, pos);
}

void DragListener::OnEndDrag(platform::PointerEventData& event) {
    if (onEndDrag) onEndDrag.Call(&Owner(), &event);
}

void DragListener::OnDrop(platform::PointerEventData& event) {
    if (onDrop) onDrop.Call(&Owner(), &event);
}

// A held script function keeps alive whatever its closure captured, so the listener lets go of all
// four when it is destroyed.
void DragListener::OnDestroy() {
    onBeginDrag.Release();
    onDrag.Release();
    onEndDrag.Release();
    onDrop.Release();
}

}  // namespace host
