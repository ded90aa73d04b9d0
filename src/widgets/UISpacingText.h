#pragma once

#include <vector>

#include "platform/ui/MeshModifier.h"
#include "platform/ui/UIMesh.h"
#include "platform/ui/UIVertex.h"

namespace host {

// Letter spacing for the text on the same object: each character moves
// sideways so that neighbours stand `Spacing` further apart, lines keeping
// their alignment (left lines grow to the right, centred ones both ways,
// right ones to the left).
class UISpacingText : public platform::MeshModifier {
    HOST_OBJECT(UISpacingText, platform::MeshModifier)

public:
    // The stream positions of one line's characters, its newline's included.
    struct Line {
        Line(int startVertexIndex, int characters)
            : StartVertexIndex(startVertexIndex),
              EndVertexIndex(startVertexIndex + 6 * characters - 1),
              VertexCount(6 * characters) {}
        int StartVertexIndex, EndVertexIndex, VertexCount;
    };

    float Spacing() const { return mSpacing; }
    void SetSpacing(float spacing);

    using platform::MeshModifier::ModifyMesh;
    // Moves the stream's vertices, then writes each character's corners
    // into the quad list.
    void ModifyMesh(platform::UIMesh& mesh) override;

private:
    float mSpacing = 1;  // in the text's local units
    std::vector<platform::UIVertex> mStream;  // reused from build to build
};

}  // namespace host
