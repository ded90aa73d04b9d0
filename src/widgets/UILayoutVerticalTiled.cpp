/*
 * Works out the geometry of a grid that fills row by row, columnLimit items to a row. ItemPosition
 * splits an index into row and column, and CalculateIndex rebuilds an index from a scroll
 * position, so a change of fill order has to be made in both.
 */
#include "widgets/UILayoutVerticalTiled.h"

#include <algorithm>
#include <cmath>

#include "platform/lua/TypeBuilder.h"

namespace host {

HOST_DESCRIBE(UILayoutVerticalTiled) {
    type.Field("spacing", &UILayoutVerticalTiled::spacing)
        .Field("cellWidth", &UILayoutVerticalTiled::cellWidth)
        .Field("cellHeight", &UILayoutVerticalTiled::cellHeight)
        .Field("columnLimit", &UILayoutVerticalTiled::columnLimit);
}

int UILayoutVerticalTiled::CalculateChindrenCount() const { return ItemsFor(ViewLength(1), StepY(), columnLimit); }

int UILayoutVerticalTiled::CalculateIndex(platform::Vec2 pos) const {
    // Whole cells across plus columnLimit for each whole row down, the sign of y dropped. With
    // steps of 100 and columnLimit 3, (120, -250) gives 1 + 3 * 2 = 7.
    return ToIndex(std::trunc(static_cast<double>(pos.x) / StepX()) +
                   columnLimit * std::abs(std::trunc(static_cast<double>(pos.y) / StepY())));
}

float UILayoutVerticalTiled::CalculateExtents() const {
    // Keeps the integer division below from dividing by zero.
    if (columnLimit <= 0) return 0;
    // Half the length of the full rows; the int division drops a part-filled one, so 8 children at
    // columnLimit 3 count as 2 rows.
    return StepY() * 0.5f * static_cast<float>(static_cast<int>(mChildren.size()) / columnLimit);
}

void UILayoutVerticalTiled::CalculateBounds() {
    // Each step includes a gap, but the last column and the last row have none after them, so one
    // spacing comes off each length.
    SetContentLength(0, static_cast<float>(columnLimit) * StepX() + padding.Horizontal() - spacing.x);
    SetContentLength(1, LinesFor(mDataCount, columnLimit) * StepY() + padding.Vertical() - spacing.y);
}

void UILayoutVerticalTiled::RefreshContent() {
    Recycle(false, false);
    RefillItems();
}

UILayout::Shape UILayoutVerticalTiled::GetShape() const {
    return {1, StepY(), LinesFor(mDataCount, columnLimit) * StepY(), {0, 1}, true};
}

platform::Vec2 UILayoutVerticalTiled::ItemPosition(int i) const {
    const int perLine = std::max(1, columnLimit);  // a limit changed since the items were made
    // With 3 columns, item 7 lands in row 2, column 1, both from 0.
    const int row = i / perLine, column = i - row * perLine;
    return {static_cast<float>(padding.left) + static_cast<float>(column) * StepX(),
            -static_cast<float>(row) * StepY() - static_cast<float>(padding.top)};
}

}  // namespace host
