#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/Math.h"

namespace host::platform {

class Canvas;
class Engine;
class Graphic;
class SceneObject;
class Transform;
class UIRect;
struct Affine;

// The screen bounds of a local rectangle mapped by toScreen.
Rect ScreenBounds(const Affine& toScreen, Rect local);

// The UI as it is drawn, back to front: the canvases that sort on their own
// (root canvases and those that override sorting) in sorting order, ties in
// hierarchy order; inside each, the enabled graphics of its active objects in
// hierarchy order, a nested canvas that keeps its parent's order drawn in its
// place. The desktop renderer draws in this order and the event system hit
// tests in its reverse. The list is made again only when the engine's
// hierarchy revision or a canvas's sorting changed, so that a frame without
// changes costs a comparison.
class DrawOrder {
public:
    // An active object of a canvas, in hierarchy order within its sorting canvas.
    struct Node {
        SceneObject* object;
        const Transform* transform;
        const UIRect* rect;  // the transform as a UI rectangle, or none
        int parent;          // the parent's node; -1 for the object of a sorting canvas
        int mask;            // the nearest node at or above whose object clips (RectMask); -1 for none
    };
    struct Item {
        Graphic* graphic;
        int node;
        const Canvas* canvas;  // the nearest canvas: the graphic's own or an ancestor's
    };

    // Brings the list up to date; true when it was made again.
    bool Refresh(const Engine& engine);
    const std::vector<Node>& Nodes() const { return mNodes; }
    const std::vector<Item>& Items() const { return mItems; }
    // For each node that masks, the screen rectangle it clips to: its
    // rectangle's screen bounds within those of the masks above it (other
    // nodes' entries are left as they are). A node is clipped by the entry of
    // its `mask`.
    void MaskClips(std::vector<Rect>& clips) const;

private:
    struct CanvasState {
        const Canvas* canvas;
        int sortingOrder;
        bool overrideSorting;
    };

    void Build(const Engine& engine);
    void Add(SceneObject& object, int parent, const Canvas* canvas);

    std::uint64_t mRevision = 0;
    bool mBuilt = false;
    std::vector<CanvasState> mCanvases;  // every enabled canvas of an active object, as built
    std::vector<Node> mNodes;
    std::vector<Item> mItems;
};

}  // namespace host::platform
