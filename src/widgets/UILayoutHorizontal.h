/*
 * Fits a single sideways row into UILayout: it overrides the base's geometry queries and passes
 * the update, reset and refresh hooks straight on to Recycle, ResetItems and RefillItems.
 */
#pragma once

#include "widgets/UILayout.h"

namespace host {

// One row of items from the content's left edge, scrolling sideways.
class UILayoutHorizontal : public UILayout {
    HOST_OBJECT(UILayoutHorizontal, UILayout)

public:
    float spacing = 0;
    float cellWidth = 100;

    int CalculateChindrenCount() const override;
    int CalculateIndex(platform::Vec2 pos) const override;
    float CalculateExtents() const override;
    void CalculateBounds() override;
    void UpdateContent() override { Recycle(true, true); }
    void ResetContent() override { ResetItems(); }
    void RefreshContent() override { RefillItems(); }

protected:
    Shape GetShape() const override;
    platform::Vec2 ItemPosition(int i) const override;

private:
    // The pitch of the row, a cell and its gap: a cellWidth of 100 with a spacing of 8 gives 108.
    float Step() const { return cellWidth + spacing; }
};

}  // namespace host
