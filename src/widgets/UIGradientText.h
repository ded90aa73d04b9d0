#pragma once

#include <vector>

#include "platform/base/Math.h"
#include "platform/ui/MeshModifier.h"
#include "platform/ui/UIMesh.h"
#include "platform/ui/UIVertex.h"

namespace host {

// Paints every character of the text on the same object with a vertical
// gradient: its top corners `topColor`, its bottom ones `bottomColor`. The
// colours replace the text's own, alpha included.
class UIGradientText : public platform::MeshModifier {
    HOST_OBJECT(UIGradientText, platform::MeshModifier)

public:
    platform::Color32 topColor{255, 255, 255, 255};
    platform::Color32 bottomColor{0, 0, 0, 255};

    // In 0...1 for scripts and templates, kept in 8 bits a channel.
    platform::Color TopColor() const;
    void SetTopColor(platform::Color color);
    platform::Color BottomColor() const;
    void SetBottomColor(platform::Color color);

    using platform::MeshModifier::ModifyMesh;
    // Recolours a copy of the triangle stream, which then replaces the mesh.
    void ModifyMesh(platform::UIMesh& mesh) override;

private:
    std::vector<platform::UIVertex> mVertexList;  // reused from build to build
};

}  // namespace host
