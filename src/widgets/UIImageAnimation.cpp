/*
 * Shows one cell of a sprite sheet by setting the raw image's UV rectangle: the direction picks
 * the row, the frame index the column. The cell steps come from the column and row counts, so
 * changing a count rebuilds the steps, the rectangle and the texture size in that order. Frame
 * changes then move just the rectangle's x, and the end of a run either starts the row again or
 * stops and reports.
 */
#include "widgets/UIImageAnimation.h"

#include <string>

#include "platform/base/Log.h"
#include "platform/lua/LuaFunction.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/SceneObject.h"
#include "platform/templates/AssetField.h"
#include "platform/ui/UIRect.h"

namespace host {

HOST_DESCRIBE(UIImageAnimation) {
    type.Field("onComplete", &UIImageAnimation::onComplete)
        .Property("hCount", &UIImageAnimation::HCount, &UIImageAnimation::SetHCount)
        .Property("vCount", &UIImageAnimation::VCount, &UIImageAnimation::SetVCount)
        .Property("dir", &UIImageAnimation::Dir, &UIImageAnimation::SetDir)
        .Property("times", &UIImageAnimation::Times, &UIImageAnimation::SetTimes)
        .Method<&UIImageAnimation::RebuildRect>("RebuildRect")
        .Method<&UIImageAnimation::RebuildTexture>("RebuildTexture")
        .Method<&UIImageAnimation::RebuildAll>("RebuildAll")
        .Method<&UIImageAnimation::Play>("Play");
}

struct UIImageAnimationFields {
    static inline const platform::AssetField::Registrar kTexture{UIImageAnimation::StaticType(), "texture",
                                                                 &UIImageAnimation::m_Texture};
};

namespace {

// A count divides the sheet's size: one at the least.
int CheckedCount(int count, const char* name) {
    if (count >= 1) return count;
    platform::Log::Warning(std::string("UIImageAnimation: ") + name + " " + std::to_string(count) + " taken as 1");
    return 1;
}

}  // namespace

void UIImageAnimation::SetTexture(std::shared_ptr<const platform::Texture> texture) {
    m_Texture = std::move(texture);
    RebuildTexture();
}

void UIImageAnimation::SetHCount(int count) {
    m_HCount = CheckedCount(count, "hCount");
    RebuildAll();
}

void UIImageAnimation::SetVCount(int count) {
    m_VCount = CheckedCount(count, "vCount");
    RebuildAll();
}

// Also goes back to the first column, as the whole rectangle is set anew.
void UIImageAnimation::SetDir(int row) {
    m_Direction = row;
    RebuildRect();
}

void UIImageAnimation::RebuildData() {
    m_HStep = 1.0f / static_cast<float>(m_HCount);
    m_VStep = 1.0f / static_cast<float>(m_VCount);
    FrameAnimation::RebuildData();
}

platform::RawImage* UIImageAnimation::Element() {
    // Looked up on first need and again if the image has gone; each find takes over the image's
    // own rectangle.
    if (!m_Image) {
        m_Image = platform::Ref<platform::RawImage>(Owner().GetComponent<platform::RawImage>());
        if (m_Image) m_UVRect = m_Image.Get()->uvRect;
    }
    return m_Image.Get();
}

void UIImageAnimation::RebuildRect() {
    // Fetched before m_UVRect is set, because a first find would overwrite it.
    auto* image = Element();
    m_Index = 0;
    m_DeltaTime = 0;
    // Row 2 of 4 gives y = 0.5 and a height of 0.25.
    m_UVRect = {0, m_VStep * static_cast<float>(m_Direction), m_HStep, m_VStep};
    if (image) image->uvRect = m_UVRect;
}

void UIImageAnimation::RebuildTexture() {
    auto* image = Element();
    if (!image) return;
    image->texture = m_Texture;
    // No texture clears the image but leaves its size and frame alone.
    if (!m_Texture) return;
    if (auto* rect = dynamic_cast<platform::UIRect*>(&GetTransform()))
        rect->sizeDelta = platform::Vec2{static_cast<float>(m_Texture->Width() / m_HCount),
                                         static_cast<float>(m_Texture->Height() / m_VCount)};
    m_Index = 0;
    ChangeFrame(0);
}

void UIImageAnimation::RebuildAll() {
    RebuildData();
    RebuildRect();
    RebuildTexture();
}

void UIImageAnimation::ChangeFrame(int index) {
    m_UVRect.x = static_cast<float>(index) * m_HStep;
    if (auto* image = Element()) image->uvRect = m_UVRect;
}

void UIImageAnimation::Play() {
    m_IsPlay = true;
    m_Index = 0;
}

void UIImageAnimation::EndRun() {
    // With 3 runs the count goes 2, 1, 0 and stops at 0; a negative count is never lowered and so
    // repeats forever.
    if (m_Loop > 0) --m_Loop;
    if (m_Loop != 0) {
        m_Index = 0;
        ChangeFrame(0);
        return;
    }
    // Cleared before the callback, so that a Play called from onComplete stays in force.
    m_IsPlay = false;
    if (onComplete) onComplete();
}

}  // namespace host
