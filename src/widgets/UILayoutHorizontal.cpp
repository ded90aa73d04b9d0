/*
 * Gives UILayout the measures of a list with a single item per line, running from left to right.
 */
#include "widgets/UILayoutHorizontal.h"

#include <cmath>

#include "platform/lua/TypeBuilder.h"

namespace host {

HOST_DESCRIBE(UILayoutHorizontal) {
    type.Field("spacing", &UILayoutHorizontal::spacing).Field("cellWidth", &UILayoutHorizontal::cellWidth);
}

int UILayoutHorizontal::CalculateChindrenCount() const { return ItemsFor(ViewLength(0), Step(), 1); }

int UILayoutHorizontal::CalculateIndex(platform::Vec2 pos) const {
    // At a step of 100, x = 250 is row 2.
    return ToIndex(std::abs(std::trunc(static_cast<double>(pos.x) / Step())));
}

float UILayoutHorizontal::CalculateExtents() const { return Step() * 0.5f * static_cast<float>(mChildren.size()); }

void UILayoutHorizontal::CalculateBounds() {
    // The last row has no gap after it: 10 rows at a step of 110 with spacing 10 take 1090 plus
    // padding.
    SetContentLength(0, static_cast<float>(mDataCount) * Step() + padding.Horizontal() - spacing);
}

UILayout::Shape UILayoutHorizontal::GetShape() const {
    return {0, Step(), static_cast<float>(mDataCount) * Step(), {0, 0.5f}, false};
}

platform::Vec2 UILayoutHorizontal::ItemPosition(int i) const {
    return {static_cast<float>(padding.left) + static_cast<float>(i) * Step(), -static_cast<float>(padding.top)};
}

}  // namespace host
