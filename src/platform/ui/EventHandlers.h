#pragma once

#include <string_view>

#include "platform/scene/Input.h"

namespace host::platform {

class PointerEventData;

// The events a component takes from the event system, each an interface the
// component implements. An event goes to the nearest object, from the one
// hit up through its ancestors, that has an enabled component taking it;
// every such component of that object gets it, in component order.

struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& event) = 0;
};
struct IPointerUpHandler {  // sent to the object that took the press
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& event) = 0;
};
struct IPointerClickHandler {  // press and release on the same object
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& event) = 0;
};
// At the press, to the object that would take a drag: before the threshold.
struct IInitializePotentialDragHandler {
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& event) = 0;
};
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& event) = 0;
};
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& event) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& event) = 0;
};
struct IDropHandler {  // to the object under the pointer when a drag ends
    virtual ~IDropHandler() = default;
    virtual void OnDrop(PointerEventData& event) = 0;
};
struct IScrollHandler {  // the mouse wheel over the object
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& event) = 0;
};
// The selected object (a text field being edited, an open dropdown) hears
// when it is selected and when the selection moves elsewhere.
struct ISelectHandler {
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
    virtual void OnDeselect() = 0;
};
// Keys and typed text go to the selected object.
struct IKeyboardHandler {
    virtual ~IKeyboardHandler() = default;
    virtual void OnKey(Key key) = 0;
    virtual void OnTextInput(std::string_view utf8) = 0;
};

}  // namespace host::platform
