/*
 * Makes a limited set of items and moves them along the content by whole ring lengths, so that few
 * objects can show many rows. Start finds the scroll view, makes the items and lays out the data;
 * from then on each scroll event goes to the derived layout's UpdateContent. Changes made before
 * Start just set flags or values, which Start picks up. The derived layouts supply step, extents
 * and index, and the shared steps here place, recycle and refill items from them.
 */
#include "widgets/UILayout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>

#include "core/HostLog.h"
#include "platform/controls/Geometry.h"
#include "platform/controls/ScrollView.h"
#include "platform/lua/LuaFunction.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Engine.h"
#include "platform/templates/ObjectField.h"
#include "platform/ui/UIRect.h"
#include "util/Util.h"

namespace host {

using platform::Along;
using platform::UIRect;
using platform::Vec2;
using platform::Vec3;

namespace {

// More items than any view shows: a cell too small to see would otherwise
// have the layout fill memory with them.
constexpr int kMaxItems = 1000;

// As people write it: "-50", "1e-06", "nan".
std::string Number(float value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

}  // namespace

HOST_DESCRIBE(UILayout) {
    type.Field("onCreate", &UILayout::onCreate)
        .Field("onUpdate", &UILayout::onUpdate)
        .Property("ItemRenderer", &UILayout::ItemRenderer, &UILayout::SetItemRenderer)
        .Property("DataCount", &UILayout::DataCount, &UILayout::StoreDataCount)
        .Field("padding", &UILayout::padding)
        .Method<&UILayout::SetDataCount>("SetDataCount")
        .Method<&UILayout::InvalidateRender>("InvalidateRender")
        .Method<&UILayout::InvalidateData>("InvalidateData")
        .Method<&UILayout::Refresh>("Refresh")
        .Method<&UILayout::Rebuild>("Rebuild")
        .Method<&UILayout::Clear>("Clear")
        .Method<&UILayout::InvalidateBounds>("InvalidateBounds");
}

struct UILayoutFields {
    static inline const platform::ObjectField::Registrar kItemRenderer{UILayout::StaticType(), "ItemRenderer",
                                                                       &UILayout::mItemRenderer};
};

void UILayout::SetItemRenderer(platform::SceneObject* renderer) {
    // Setting the same template again keeps the existing items.
    if (renderer == mItemRenderer.Get()) return;
    mItemRenderer = renderer;
    InvalidateRender();
}

void UILayout::StoreDataCount(int count) {
    if (count < 0) {
        LogWarning(Where() + ": a data count of " + std::to_string(count) + " is taken as 0");
        count = 0;
    }
    mDataCount = count;
}

void UILayout::SetDataCount(int count) {
    StoreDataCount(count);
    InvalidateData();
}

void UILayout::InvalidateRender() {
    mInvalidateRender = true;
    if (!mIsStart) return;
    OnValidateRender();
    // New items show nothing until they are laid out and filled.
    if (Ready()) CommitData();
}

void UILayout::InvalidateData() {
    mInvalidateData = true;
    if (mIsStart) OnValidateData();
}

void UILayout::Refresh() {
    if (!Ready()) return;
    CullChildren();
    CalculateBounds();
    RefreshContent();
}

void UILayout::Rebuild() {
    if (Ready()) CommitData();
}

void UILayout::Clear() {
    // With a count of 0 no item's number is below it, so the cull hides them all.
    mDataCount = 0;
    CullChildren();
}

void UILayout::InvalidateBounds() {
    if (Ready()) CalculateBounds();
}

void UILayout::CommitData() {
    // Which items show and how long the content is are settled before the derived layout resets
    // the content.
    CullChildren();
    CalculateBounds();
    ResetContent();
}

void UILayout::OnValidateRender() {
    if (mInvalidateRender) {
        mInvalidateRender = false;
        ClearChildren();
    }
    // Runs without the flag too, as Start has no items yet even when no setter was called.
    CreateChildren();
}

void UILayout::OnValidateData() {
    if (!mInvalidateData) return;
    mInvalidateData = false;
    if (!Ready()) return;
    if (mDataCount == 0) LogInfo(Where() + ": no data rows to show");
    CommitData();
}

bool UILayout::CanCopyTemplate(const platform::SceneObject& renderer) const {
    // Walks from the list up to the root: a template above the list would put a copy of the list
    // into each of its own items.
    for (const platform::SceneObject* at = &Owner(); at; at = at->Parent())
        if (at == &renderer) {
            LogError(Where() + ": the item template " + renderer.Path() + " holds the list itself; no items made");
            return false;
        }
    if (!dynamic_cast<const UIRect*>(&renderer.GetTransform())) {
        LogError(Where() + ": the item template " + renderer.Path() + " has no UI rectangle; no items made");
        return false;
    }
    return true;
}

void UILayout::CreateChildren() {
    platform::SceneObject* renderer = mItemRenderer.Get();
    if (!renderer || !Ready() || !CanCopyTemplate(*renderer)) return;
    const int count = CalculateChindrenCount();
    for (int i = 0; i < count; ++i) {
        platform::SceneObject* item = Util::AddChild(&Owner(), *renderer);
        // Items beyond the data start hidden: with 8 items and 3 rows, items 3 to 7 are inactive.
        item->SetActive(i < mDataCount);
        // The unchecked cast relies on CanCopyTemplate having found a UI rectangle on the
        // template.
        mChildren.emplace_back(static_cast<UIRect*>(&item->GetTransform()));
        if (onCreate) onCreate(item);
    }
}

void UILayout::ClearChildren() {
    // Items already gone or queued for destruction are passed over, so none is destroyed twice.
    for (auto& child : mChildren)
        if (UIRect* item = child.Get(); item && !item->Owner().IsDestroyQueued()) GetEngine().Destroy(item->Owner());
    mChildren.clear();
}

void UILayout::CullChildren() {
    // Compares the item's number in the list, not the row it shows, so the number of active items
    // never exceeds the number of rows.
    for (std::size_t i = 0; i < mChildren.size(); ++i)
        if (UIRect* item = mChildren[i].Get()) item->Owner().SetActive(static_cast<int>(i) < mDataCount);
}

void UILayout::OnClipMove(Vec2 /*pos*/) {
    if (Ready()) UpdateContent();
}

void UILayout::Start() {
    // The nearest scroll view wins, beginning with the list's own object.
    for (platform::SceneObject* at = &Owner(); at && !mScroll; at = at->Parent())
        mScroll = at->GetComponent<platform::ScrollView>();
    if (!mScroll) {
        LogError(Where() + ": no scroll view on it or above it; the list stays empty");
        return;
    }
    // The callback holds a reference it can test, not a bare pointer, so a move reported after the
    // list is gone does nothing.
    const platform::Ref<UILayout> self(this);
    mClipMove = mScroll->onValueChanged.Subscribe([self](Vec2 pos) {
        if (self) self->OnClipMove(pos);
    });
    mScrollTrans = dynamic_cast<UIRect*>(&mScroll->GetTransform());
    mContent = dynamic_cast<UIRect*>(&GetTransform());
    if (!mScrollTrans || !mContent) {
        LogError(Where() + ": the list and its scroll view need UI rectangles; the list stays empty");
        return;
    }
    // Must come before the two calls below: Ready() needs it, and without it neither would make or
    // fill items. Items come first, since laying out the data places them.
    mIsStart = true;
    OnValidateRender();
    OnValidateData();
    const Shape shape = GetShape();
    mScroll->horizontal = shape.axis == 0;
    mScroll->vertical = shape.axis == 1;
    mContent->anchorMin = mContent->anchorMax = mContent->pivot = shape.anchor;
}

void UILayout::OnDestroy() {
    if (mScroll) mScroll->onValueChanged.Unsubscribe(mClipMove);
    onCreate = nullptr;
    onUpdate = nullptr;
}

// Takes two opposite corners of the view, offset by its pivot, into the content's space and halves
// their sum. A view 600 high with pivot y 1 has its corners at 0 and -600, so its own centre is at
// -300.
Vec3 UILayout::CalculateCenter() const {
    const platform::Rect rect = mScrollTrans->GetRect();
    const Vec2 pivot = mScrollTrans->pivot;
    const float w = rect.width, h = rect.height;
    const Vec3 topLeft{-w * pivot.x, h * (1 - pivot.y), 0};
    const Vec3 bottomRight{w * (1 - pivot.x), -h * pivot.y, 0};
    const Vec3 a = mContent->InverseTransformPoint(mScrollTrans->TransformPoint(topLeft));
    const Vec3 b = mContent->InverseTransformPoint(mScrollTrans->TransformPoint(bottomRight));
    return (a + b) * 0.5f;
}

void UILayout::UpdateItem(UIRect& item, int index) {
    // An item without a row keeps what it last showed. Rows count from 0 here and from 1 for the
    // callback.
    if (mDataCount == 0 || index < 0 || index >= mDataCount || !onUpdate) return;
    onUpdate(&item.Owner(), index + 1);
}

void UILayout::ResetItems() {
    const Shape shape = GetShape();
    for (std::size_t i = 0; i < mChildren.size(); ++i) {
        UIRect* item = mChildren[i].Get();
        if (!item) continue;
        item->anchoredPosition = ItemPosition(static_cast<int>(i));
        item->anchorMin = item->anchorMax = item->pivot = shape.anchor;
        UpdateItem(*item, static_cast<int>(i));
    }
    // Back to the first line; stopping the movement keeps leftover scroll speed from carrying the
    // content off again.
    platform::SetAlong(mContent->anchoredPosition, shape.axis, 0);
    mScroll->StopMovement();
}

// Along the scrolling axis positions are measured as u, growing from the
// first line towards the last: x across, -y down.
void UILayout::Recycle(bool fill, bool indexAtNewPosition) {
    const Shape shape = GetShape();
    const double e = CalculateExtents();
    // No items or an unusable step give no ring to move by, and the divisions below need one above
    // 0.
    if (!(e > 0) || !std::isfinite(e)) return;
    // The full length of all lines of items: 8 single items at a step of 50 make a ring of 400.
    // Moving by whole rings keeps items from landing on each other.
    const double ring = 2 * e;
    const float sign = shape.axis == 0 ? 1.0f : -1.0f;
    const Vec2 center = CalculateCenter().xy();
    const double centerU = sign * Along(center, shape.axis);
    for (auto& child : mChildren) {
        UIRect* item = child.Get();
        if (!item) continue;
        const Vec2 pos = item->anchoredPosition;
        const double u = sign * Along(pos, shape.axis);
        // From the view's centre to the middle of the item's line.
        const double d = u - centerU + shape.step / 2.0;
        // The position `rings` whole rings on (or back, below 0).
        auto at = [&](double rings) {
            Vec2 moved = pos;
            Along(moved, shape.axis) = sign * static_cast<float>(u + rings * ring);
            return moved;
        };
        double rings = 0;
        if (d > e) {  // ahead of the view: back towards the first line, not before it
            // With e = 200, a ring of 400, u = 700 and d = 625, two rings would bring it into view
            // but put it at -100, so the second term allows one.
            rings = -std::max(0.0, std::min(std::ceil((d - e) / ring), std::floor(u / ring)));
        } else if (d < -e) {  // behind it: on towards the last line, not past it
            // The last term keeps u below the end: from u = 50 with a ring of 400 and an end of
            // 850, two rings would land exactly on the line after the last, so one is allowed.
            rings = std::max(0.0, std::min(std::ceil((-e - d) / ring), std::ceil((shape.end - u) / ring) - 1));
            // The end counts whole lines, so a part-filled last line of a grid still has cells
            // past the data: 10 rows in lines of 4 leave cells 10 and 11 empty. The loop gives up
            // one ring at a time until the target cell has a row.
            if (shape.gridded && !indexAtNewPosition && CalculateIndex(pos) >= mDataCount) rings = 0;
            while (shape.gridded && indexAtNewPosition && rings > 0 && CalculateIndex(at(rings)) >= mDataCount) --rings;
        }
        if (rings == 0 || !std::isfinite(rings)) continue;
        item->anchoredPosition = at(rings);
        // The row is worked out from the new position, so the move has to come first.
        if (fill) UpdateItem(*item, CalculateIndex(item->anchoredPosition));
    }
}

void UILayout::RefillItems() {
    const Shape shape = GetShape();
    // Towards the first line: left when scrolling across, up when scrolling down.
    const float back = 2 * CalculateExtents() * (shape.axis == 0 ? -1.0f : 1.0f);
    for (auto& child : mChildren) {
        UIRect* item = child.Get();
        if (!item) continue;
        int index = CalculateIndex(item->anchoredPosition);
        // After the data shrinks, a showing item may stand past its end: at x = 500 with a step of
        // 50 it is on row 10, and a ring of 400 takes it back to row 2.
        if (index >= mDataCount && item->Owner().ActiveSelf()) {
            Vec2 pos = item->anchoredPosition;
            Along(pos, shape.axis) += back;
            item->anchoredPosition = pos;
            index = CalculateIndex(pos);
        }
        UpdateItem(*item, index);
    }
}

int UILayout::ItemsFor(float length, float step, int perLine) const {
    // Written as a negated test so that a step that is not a number is refused as well.
    if (!(step > 0) || !std::isfinite(step)) {
        LogWarning(Where() + ": a cell step of " + Number(step) + " lays out no items");
        return 0;
    }
    if (perLine <= 0) {
        LogWarning(Where() + ": " + std::to_string(perLine) + " items a line lays out no items");
        return 0;
    }
    if (!(length > 0)) LogWarning(Where() + ": the view has no size; one line of items made");
    // One line more than fits, to cover the part-shown lines at both ends: a length of 600 at a
    // step of 100 gives 7 lines. The 0.0 comes first so that a length that is not a number also
    // counts as 0.
    const double lines = std::ceil(std::max(0.0, static_cast<double>(length)) / step) + 1;
    // Compared as a double, before the cast to int, which a tiny step could overflow.
    if (lines * perLine > kMaxItems) {
        // Rounded down to whole lines: 3 a line gives 999.
        const int capped = kMaxItems / perLine * perLine;
        LogWarning(Where() + ": cells of " + Number(step) + " would need more than " + std::to_string(kMaxItems) +
                   " items; " + std::to_string(capped) + " made");
        return capped;
    }
    return static_cast<int>(lines) * perLine;
}

float UILayout::LinesFor(int count, int perLine) {
    if (perLine <= 0) return 0;
    // Rounds up: 10 items in lines of 4 give 13 / 4 = 3 lines. The 64-bit sum cannot overflow for
    // a count near the limit of int.
    return static_cast<float>((static_cast<std::int64_t>(count) + perLine - 1) / perLine);
}

int UILayout::ToIndex(double value) {
    // Tested first, as clamping lets it through, and casting it or a value out of range to int is
    // undefined.
    if (std::isnan(value)) return 0;
    return static_cast<int>(std::clamp(value, -2147483647.0, 2147483647.0));
}

float UILayout::ViewLength(int axis) const { return Along(mScrollTrans->GetRect().size(), axis); }

void UILayout::SetContentLength(int axis, float length) {
    platform::SetAlong(mContent->sizeDelta, axis, std::max(0.0f, length));
}

// The references are tested each time, since the scroll view or the content can go away after the
// start.
bool UILayout::Ready() const { return mIsStart && mScroll && mScrollTrans && mContent; }

std::string UILayout::Where() const { return Type().name + " on " + Owner().Path(); }

}  // namespace host
