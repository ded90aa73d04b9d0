#pragma once

#include "platform/base/Math.h"
#include "platform/lua/LuaFunction.h"
#include "platform/scene/Component.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/UIRect.h"

namespace host {

// Reports drags of its object, and drops onto it, to script functions. Drag
// positions are measured in `parent`: the object's parent rectangle at the
// first drag, kept (even when the object moves elsewhere) until that
// rectangle is destroyed. Under a parent that is not a UI rectangle there is
// nothing to measure in: onDrag then gets nil for the position and `pos`
// keeps its last value, and the parent is looked for again at the next drag.
class DragListener : public platform::Component,
                     public platform::IBeginDragHandler,
                     public platform::IDragHandler,
                     public platform::IEndDragHandler,
                     public platform::IDropHandler {
    HOST_OBJECT(DragListener, platform::Component)

public:
    // The object's listener, attached when it has none; none for none.
    static DragListener* Get(platform::SceneObject* go);
    static DragListener* Get(platform::Component* com);

    // onBeginDrag(scene object, event)
    void OnBeginDrag(platform::PointerEventData& event) override;
    // onDrag(scene object, event, pos)
    void OnDrag(platform::PointerEventData& event) override;
    // onEndDrag(scene object, event)
    void OnEndDrag(platform::PointerEventData& event) override;
    // onDrop(scene object, event), on the object another one was dragged onto
    void OnDrop(platform::PointerEventData& event) override;
    void OnDestroy() override;

    platform::lua::LuaFunction onBeginDrag;
    platform::lua::LuaFunction onDrag;
    platform::lua::LuaFunction onEndDrag;
    platform::lua::LuaFunction onDrop;
    platform::Ref<platform::UIRect> parent;
    platform::Vec2 pos;
};

}  // namespace host
