#pragma once

#include <cstdint>
#include <functional>

#include "platform/base/Math.h"
#include "platform/controls/ScrollView.h"
#include "platform/scene/Component.h"
#include "platform/ui/EventHandlers.h"

namespace host {

// Turns a horizontal scroll view into a book of pages: beside the scroll
// view on its object, it hears where a drag began and ended and, after a
// swipe longer than the threshold, snaps the content to the next or the
// previous page; a shorter one springs back. Pages are the object's width
// apart, plus the offset between them.
class UIScrollPage : public platform::Component, public platform::IBeginDragHandler, public platform::IEndDragHandler {
    HOST_OBJECT(UIScrollPage, platform::Component)

public:
    platform::Ref<platform::ScrollView> target;
    platform::Vec3 position;  // where the next snap takes the content
    platform::Vec2 startPosition;
    float viewWidth = 0;
    int currentPage = 1;            // from 1
    float nextPageThreshold = 100;  // screen pixels across
    float springStrength = 0.3f;    // seconds of every snap
    float offset = 0;
    bool isAbsolute = false;  // turns go to a page's own place, not one page from the drag's start
    std::function<void()> onBegin;
    std::function<void()> onEnd;
    std::function<void(int)> onFinish;

    // Snaps to a page, clamped to those there are; the current one stays.
    void MoveToPage(int page);

    void Start() override;
    void OnBeginDrag(platform::PointerEventData& event) override;
    void OnEndDrag(platform::PointerEventData& event) override;

private:
    platform::UIRect* Content() const;
    int GetMaxPage() const;
    void PageDown();
    void PageUp();
    void PageBack();
    // Tweens the content to `position`; a snap still running gives way.
    void Snap();

    std::int64_t mSnap = 0;
};

}  // namespace host
