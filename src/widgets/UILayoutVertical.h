#pragma once

#include "widgets/UILayout.h"

namespace host {

// One column of items hung from the content's top, scrolling up and down.
class UILayoutVertical : public UILayout {
    HOST_OBJECT(UILayoutVertical, UILayout)

public:
    float spacing = 0;
    float cellHeight = 100;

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
    float Step() const { return cellHeight + spacing; }
};

}  // namespace host
