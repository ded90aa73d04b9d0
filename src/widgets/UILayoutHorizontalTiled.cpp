/*
 * Works out the geometry of a grid that fills column by column, rowLimit items to a column.
 * ItemPosition splits an index into column and row, and CalculateIndex goes the other way from a
 * scroll position, so the two must keep the same fill order.
 */
#include "widgets/UILayoutHorizontalTiled.h"

#include <algorithm>
#include <cmath>

#include "platform/lua/TypeBuilder.h"

namespace host {

HOST_DESCRIBE(UILayoutHorizontalTiled) {
    type.Field("spacing", &UILayoutHorizontalTiled::spacing)
        .Field("cellWidth", &UILayoutHorizontalTiled::cellWidth)
        .Field("cellHeight", &UILayoutHorizontalTiled::cellHeight)
        .Field("rowLimit", &UILayoutHorizontalTiled::rowLimit);
}

int UILayoutHorizontalTiled::CalculateChindrenCount() const { return ItemsFor(ViewLength(0), StepX(), rowLimit); }

int UILayoutHorizontalTiled::CalculateIndex(platform::Vec2 pos) const {
    // Truncation drops the part of a cell scrolled past, and y counts by size whatever its sign.
    // With steps of 100 and rowLimit 2, (250, -130) gives 1 + 2 * 2 = 5.
    return ToIndex(std::abs(std::trunc(static_cast<double>(pos.y) / StepY())) +
                   rowLimit * std::trunc(static_cast<double>(pos.x) / StepX()));
}

float UILayoutHorizontalTiled::CalculateExtents() const {
    // Keeps the integer division below from dividing by zero.
    if (rowLimit <= 0) return 0;
    // An int division, so a part-filled column is dropped: 7 children at rowLimit 2 count as 3,
    // which at a step of 100 gives 150.
    return StepX() * 0.5f * static_cast<float>(static_cast<int>(mChildren.size()) / rowLimit);
}

void UILayoutHorizontalTiled::CalculateBounds() {
    // Each step includes a gap, but none follows the last column, so one spacing comes off.
    SetContentLength(0, LinesFor(mDataCount, rowLimit) * StepX() + padding.Horizontal() - spacing.x);
    SetContentLength(1, static_cast<float>(rowLimit) * StepY() + padding.Vertical() - spacing.y);
}

void UILayoutHorizontalTiled::RefreshContent() {
    Recycle(false, true);
    RefillItems();
}

UILayout::Shape UILayoutHorizontalTiled::GetShape() const {
    return {0, StepX(), LinesFor(mDataCount, rowLimit) * StepX(), {0, 1}, true};
}

platform::Vec2 UILayoutHorizontalTiled::ItemPosition(int i) const {
    const int perLine = std::max(1, rowLimit);  // a limit changed since the items were made
    // With 2 rows, item 5 lands in column 2, row 1, both from 0.
    const int column = i / perLine, row = i - column * perLine;
    return {static_cast<float>(padding.left) + static_cast<float>(column) * StepX(),
            -static_cast<float>(row) * StepY() - static_cast<float>(padding.top)};
}

}  // namespace host
