/*
 * Turns the end of a drag into a move to a page. OnBeginDrag records the content's place in
 * `position`; OnEndDrag picks a page method by how far the pointer went, and that method shifts
 * `position` and calls Snap, which tweens the content there. `position` must therefore hold the
 * goal before Snap runs. Start has to come first, as it finds the scroll view and the page width.
 */
#include "widgets/UIScrollPage.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/lua/LuaFunction.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UITween.h"

namespace host {

HOST_DESCRIBE(UIScrollPage) {
    type.Field("currentPage", &UIScrollPage::currentPage)
        .Field("nextPageThreshold", &UIScrollPage::nextPageThreshold)
        .Field("springStrength", &UIScrollPage::springStrength)
        .Field("offset", &UIScrollPage::offset)
        .Field("isAbsolute", &UIScrollPage::isAbsolute)
        .Field("onBegin", &UIScrollPage::onBegin)
        .Field("onEnd", &UIScrollPage::onEnd)
        .Field("onFinish", &UIScrollPage::onFinish)
        .Method<&UIScrollPage::MoveToPage>("MoveToPage");
}

void UIScrollPage::Start() {
    target = Owner().GetComponent<platform::ScrollView>();
    // The widths as laid out: the size delta alone is no width for a view
    // stretched between its anchors.
    if (auto* rect = dynamic_cast<platform::UIRect*>(&GetTransform())) viewWidth = rect->GetRect().width;
    if (platform::UIRect* content = Content()) startPosition = content->anchoredPosition;
}

platform::UIRect* UIScrollPage::Content() const { return target ? target->content.Get() : nullptr; }

int UIScrollPage::GetMaxPage() const {
    const platform::UIRect* content = Content();
    // Written as a negated test so that a NaN width is caught as well.
    if (!content || !(viewWidth > 0)) return 1;  // no width to page by: one page
    // A part page counts as a page: content 1000 wide in a view of 300 gives 4.
    const double pages = std::ceil(static_cast<double>(content->GetRect().width) / viewWidth);
    // Limited before the cast, because converting a double that does not fit an int is undefined.
    return pages >= INT_MAX ? INT_MAX : static_cast<int>(pages);
}

void UIScrollPage::OnBeginDrag(platform::PointerEventData&) {
    platform::UIRect* content = Content();
    if (!content) return;
    platform::UITween::Kill(mSnap);  // the finger has the content now
    const platform::Vec2 at = content->anchoredPosition;
    // A short drag springs back to this place, and turns that are not absolute count from it.
    position = {at.x, at.y, 0};
    if (onBegin) onBegin();
}

void UIScrollPage::OnEndDrag(platform::PointerEventData& event) {
    if (!Content()) return;
    // Measured from press to release. A drag to the right pulls the previous page in, so a
    // positive dx pages up; a drag of exactly the threshold still springs back.
    const float dx = (event.position - event.pressPosition).x;
    if (std::abs(dx) <= nextPageThreshold)
        PageBack();
    else if (dx > 0)
        PageUp();
    else
        PageDown();
    if (onEnd) onEnd();
}

void UIScrollPage::PageDown() {
    if (currentPage >= GetMaxPage()) return;
    const int before = currentPage++;
    // Pages count from 1, so the old number is how many steps the new page lies from the first.
    // Going from page 2 to 3 with a width of 300 and an offset of 20 gives -2 * 320 = -640; the
    // relative way, a drag begun at -320 ends there too.
    position.x = isAbsolute ? -static_cast<float>(before) * (viewWidth + offset) : position.x - viewWidth - offset;
    Snap();
    // Called as soon as the snap is set going, not when the content arrives.
    if (onFinish) onFinish(currentPage);
}

void UIScrollPage::PageUp() {
    if (currentPage < 2) return;
    --currentPage;
    // currentPage is already the new page here, so going from 3 to 2 with steps of 320 gives -1 *
    // 320 = -320.
    position.x =
        isAbsolute ? -static_cast<float>(currentPage - 1) * (viewWidth + offset) : position.x + viewWidth + offset;
    Snap();
    if (onFinish) onFinish(currentPage);
}

void UIScrollPage::PageBack() { Snap(); }

void UIScrollPage::MoveToPage(int page) {
    platform::UIRect* content = Content();
    if (!content) return;
    // The lower bound is applied last, so content of no width, which has 0 pages, still gives page
    // 1.
    page = std::max(1, std::min(page, GetMaxPage()));
    if (page == currentPage) return;
    // The height is read afresh, as `position` may still hold the one from an earlier drag.
    position.y = platform::Vec2(content->anchoredPosition).y;
    position.x = -static_cast<float>(page - 1) * (viewWidth + offset);
    Snap();
    // Updated before onFinish, so that the handler already sees the new page.
    currentPage = page;
    if (onFinish) onFinish(page);
}

// Callers must have checked Content() first, since neither the scroll view nor the content is
// tested here.
void UIScrollPage::Snap() {
    platform::UIRect* content = Content();
    platform::UITween::Kill(mSnap);
    // The scroll view's own coasting would carry the content past the page.
    target->StopMovement();
    // A strength that is zero, negative or not finite becomes a duration of 0.
    const double duration = std::isfinite(springStrength) && springStrength > 0 ? springStrength : 0;
    mSnap = platform::UITween::Move(*content, {position.x, position.y}, duration).Id();
}

}  // namespace host
