#pragma once

#include "widgets/UILayout.h"

namespace host {

// A grid of columnLimit columns hung from the content's top-left corner,
// filled row by row and scrolling up and down.
class UILayoutVerticalTiled : public UILayout {
    HOST_OBJECT(UILayoutVerticalTiled, UILayout)

public:
    platform::Vec2 spacing;
    float cellWidth = 100;
    float cellHeight = 100;
    int columnLimit = 2;

    int CalculateChindrenCount() const override;
    int CalculateIndex(platform::Vec2 pos) const override;
    float CalculateExtents() const override;
    void CalculateBounds() override;
    void UpdateContent() override { Recycle(true, true); }
    void ResetContent() override { ResetItems(); }
    void RefreshContent() override;

protected:
    Shape GetShape() const override;
    platform::Vec2 ItemPosition(int i) const override;

private:
    float StepX() const { return cellWidth + spacing.x; }
    float StepY() const { return cellHeight + spacing.y; }
};

}  // namespace host
