#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/base/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace host::platform {
class ScrollView;
class UIRect;
}  // namespace host::platform

namespace host {

// A recycling list on a scroll view's content: it makes only as many items
// from its template as the view shows plus a spare line, and as the content
// scrolls it moves the items that leave one end of the view to the other
// end, asking onUpdate to fill them with the row they now show. Before its
// start it only notes what changed, so that the template and the data count
// may come in any order.
class UILayout : public platform::Component {
    HOST_OBJECT(UILayout, platform::Component)

public:
    // With each item made from the template.
    std::function<void(platform::SceneObject*)> onCreate;
    // With an item and the row it is to show, from 1.
    std::function<void(platform::SceneObject*, int)> onUpdate;
    platform::RectOffset padding;

    platform::SceneObject* ItemRenderer() const { return mItemRenderer.Get(); }
    void SetItemRenderer(platform::SceneObject* renderer);
    int DataCount() const { return mDataCount; }
    // The count alone: nothing is laid out again.
    void StoreDataCount(int count);
    void SetDataCount(int count);

    void InvalidateRender();
    void InvalidateData();
    // Fills the items again where they are.
    void Refresh();
    // Lays the items out from the first row and scrolls back to the start.
    void Rebuild();
    // Hides every item; the content keeps its size.
    void Clear();
    void InvalidateBounds();

    void Start() override;
    void OnDestroy() override;

    // The centre of the view in the content's space.
    virtual platform::Vec3 CalculateCenter() const;
    virtual int CalculateChindrenCount() const = 0;
    // The row an item at this position shows, from 0.
    virtual int CalculateIndex(platform::Vec2 pos) const = 0;
    // Half the length of the ring of items along the scrolling axis.
    virtual float CalculateExtents() const = 0;
    virtual void CalculateBounds() = 0;
    // Moves the items that left the view to its other end and fills them.
    virtual void UpdateContent() = 0;
    virtual void ResetContent() = 0;
    virtual void RefreshContent() = 0;
    virtual void UpdateItem(platform::UIRect& item, int index);

protected:
    // What tells the layouts apart where they share their work.
    struct Shape {
        int axis;               // that the content scrolls along: 0 across, 1 down
        float step;             // from one line of items to the next along it
        float end;              // where the line after the last one would begin
        platform::Vec2 anchor;  // of the content and of every item
        bool gridded;           // several items a line: none goes to a cell past the data
    };
    virtual Shape GetShape() const = 0;
    virtual platform::Vec2 ItemPosition(int i) const = 0;

    void CommitData();
    void OnValidateRender();
    void OnValidateData();
    void CreateChildren();
    void ClearChildren();
    void CullChildren();
    void OnClipMove(platform::Vec2 pos);

    // The steps the layouts' content operations are made of.
    void ResetItems();
    // Moves each item that left the view by whole rings until it is back in
    // view or would leave the data; with `fill`, each moved item is filled.
    // A grid checks the cell an item is to go to, or with `indexAtNewPosition`
    // false the cell it leaves, when it moves on past the view.
    void Recycle(bool fill, bool indexAtNewPosition);
    // Moves each showing item past the data one ring back and fills them all.
    void RefillItems();
    // The count of items for a view of `length` along the scrolling axis, in
    // lines of `perLine` items; none for a step that cannot lay items out.
    int ItemsFor(float length, float step, int perLine) const;
    // Lines of `perLine` items that `count` items fill; none without a line.
    static float LinesFor(int count, int perLine);
    // A row computed from a position: clamped to the range of int, 0 for
    // what is not a number.
    static int ToIndex(double value);
    // The size of the view along an axis.
    float ViewLength(int axis) const;
    // Sets the content's size along an axis, never below 0.
    void SetContentLength(int axis, float length);
    // Started, with its scroll view and content still there.
    bool Ready() const;
    // For log lines: the layout's type and object.
    std::string Where() const;

    platform::Ref<platform::ScrollView> mScroll;
    platform::Ref<platform::UIRect> mScrollTrans;
    platform::Ref<platform::UIRect> mContent;
    int mDataCount = 0;
    platform::Ref<platform::SceneObject> mItemRenderer;
    bool mIsStart = false;
    bool mInvalidateRender = false;
    bool mInvalidateData = false;
    std::vector<platform::Ref<platform::UIRect>> mChildren;

private:
    friend struct UILayoutFields;
    // Whether copies of the template can serve as items, logging why not.
    bool CanCopyTemplate(const platform::SceneObject& renderer) const;
    int mClipMove = 0;  // the subscription to the scroll view's moves
};

}  // namespace host
