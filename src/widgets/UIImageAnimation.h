#pragma once

#include <functional>
#include <memory>

#include "platform/base/Math.h"
#include "platform/graphics/Texture.h"
#include "platform/ui/RawImage.h"
#include "widgets/FrameAnimation.h"

namespace host {

// Plays one row of a sprite sheet, column by column, through the UV
// rectangle of the raw image on its object; rows count from the bottom.
class UIImageAnimation : public FrameAnimation {
    HOST_OBJECT(UIImageAnimation, FrameAnimation)

public:
    std::function<void()> onComplete;  // once, when the last of `times` runs ends

    const std::shared_ptr<const platform::Texture>& Texture() const { return m_Texture; }
    void SetTexture(std::shared_ptr<const platform::Texture> texture);
    int HCount() const { return m_HCount; }
    void SetHCount(int count);
    int VCount() const { return m_VCount; }
    void SetVCount(int count);
    int Dir() const { return m_Direction; }
    void SetDir(int row);
    int Times() const { return m_Loop; }
    void SetTimes(int times) { m_Loop = times; }
    platform::Rect UVRect() const { return m_UVRect; }

    void RebuildData() override;
    void RebuildRect();
    void RebuildTexture();
    void RebuildAll();
    void ChangeFrame(int index) override;
    void Play();

    void Start() override { RebuildAll(); }

private:
    friend struct UIImageAnimationFields;

    bool CanShow() override { return m_Texture && Element(); }
    int RunLength() const override { return m_HCount; }
    void EndRun() override;
    platform::RawImage* Element();

    std::shared_ptr<const platform::Texture> m_Texture;
    int m_HCount = 1;
    int m_VCount = 1;
    int m_Direction = 0;
    int m_Loop = -1;  // runs still to play; negative plays forever
    float m_HStep = 1;
    float m_VStep = 1;
    platform::Ref<platform::RawImage> m_Image;
    platform::Rect m_UVRect{0, 0, 1, 1};
};

}  // namespace host
