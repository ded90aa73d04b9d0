#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Tween.h"

namespace host::platform {
class ScrollView;
class Text;
}  // namespace host::platform

namespace host {

class UILayout;

// A slot-machine number: on a scroll view whose "Viewport/Content" carries a
// vertical list of the row template "Viewport/Content/Render", it rolls a
// column of random digits up past the view and stops on the result.
class UIScrollNumber : public platform::Component {
    HOST_OBJECT(UIScrollNumber, platform::Component)

public:
    int count = 20;  // rows the roll travels
    float time = 1;  // seconds
    platform::Ease ease = platform::Ease::OutSine;

    // Rolls from the top through count - 1 random digits to `result`, then
    // calls `callback`.
    void Play(const std::string& result, std::function<void()> callback);
    // Back to the single row "-".
    void Clear();

    void Start() override;

private:
    void OnCreateRender(platform::SceneObject* go);
    void OnUpdateRender(platform::SceneObject* go, int index);
    // Gives the layout the rows of mList, laid out from the top.
    void ShowList();

    platform::Ref<platform::ScrollView> mScroll;
    platform::Ref<UILayout> mLayout;
    std::vector<std::string> mList;
    std::unordered_map<const platform::SceneObject*, platform::Ref<platform::Text>> mRenders;
    bool mIsStart = false;
    std::int64_t mRoll = 0;  // the running roll's tween
};

}  // namespace host
