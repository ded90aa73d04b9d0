#pragma once

#include "widgets/UILayout.h"

namespace host {

// A grid of rowLimit rows from the content's top-left corner, filled column
// by column and scrolling sideways.
class UILayoutHorizontalTiled : public UILayout {
    HOST_OBJECT(UILayoutHorizontalTiled, UILayout)

public:
    platform::Vec2 spacing;
    float cellWidth = 100;
    float cellHeight = 100;
    int rowLimit = 2;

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
