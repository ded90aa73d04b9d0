#pragma once

#include <vector>

#include "platform/ui/MeshModifier.h"

namespace host::platform {

// Where a caret may stand in a text, learnt from the text's geometry each
// time it is built (six vertices a character): the x of the place before
// each character and after the last, in the text's local space.
class TextCaret : public MeshModifier {
    HOST_OBJECT(TextCaret, MeshModifier)

public:
    void ModifyMesh(std::vector<UIVertex>& vertices) override;
    // None before the text was first built, or when it is empty.
    const std::vector<float>& Stops() const { return mStops; }

private:
    std::vector<float> mStops;
};

}  // namespace host::platform
