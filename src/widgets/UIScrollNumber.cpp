/*
 * Shows a number by rolling a list of text rows upwards. Start finds the layout and hooks into it;
 * Play fills mList and gives the layout its size, and the layout calls back with the rows to be
 * written. A tween then moves the content, and its id stays in mRoll so that the next Play or
 * Clear can end it. Play needs Start to have run and a UILayoutVertical on the content.
 */
#include "widgets/UIScrollNumber.h"

#include <cmath>
#include <stdexcept>

#include "core/HostLog.h"
#include "platform/controls/ScrollView.h"
#include "platform/lua/LuaFunction.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UITween.h"
#include "util/Util.h"
#include "widgets/UILayout.h"
#include "widgets/UILayoutVertical.h"

namespace host {

HOST_DESCRIBE(UIScrollNumber) {
    type.Field("count", &UIScrollNumber::count)
        .Field("time", &UIScrollNumber::time)
        .Field("ease", &UIScrollNumber::ease)
        .Method<&UIScrollNumber::Play>("Play")
        .Method<&UIScrollNumber::Clear>("Clear");
}

namespace {

constexpr int kMostRows = 10000;  // a roll longer than this is no roll anyone watches

}  // namespace

void UIScrollNumber::Start() {
    // Set even when the layout turns out to be missing, so that Play can tell that case from not
    // having started.
    mIsStart = true;
    mScroll = Owner().GetComponent<platform::ScrollView>();
    platform::SceneObject* content = Util::Child(&Owner(), "Viewport/Content");
    mLayout = content ? content->GetComponent<UILayout>() : nullptr;
    UILayout* layout = mLayout.Get();
    if (!layout) {
        LogWarning("UIScrollNumber on " + Owner().Path() + ": no UILayout on Viewport/Content");
        return;
    }
    // The layout may outlive this component: it calls back only while it lives.
    const platform::Ref<UIScrollNumber> self(this);
    layout->onCreate = [self](platform::SceneObject* go) {
        if (UIScrollNumber* number = self.Get()) number->OnCreateRender(go);
    };
    layout->onUpdate = [self](platform::SceneObject* go, int index) {
        if (UIScrollNumber* number = self.Get()) number->OnUpdateRender(go, index);
    };
    // Both callbacks are in place by now, so rows made from here on can be registered and given
    // their text.
    layout->SetItemRenderer(Util::Child(&Owner(), "Viewport/Content/Render"));
    mList = {"-"};
    ShowList();
}

void UIScrollNumber::OnCreateRender(platform::SceneObject* go) {
    // The Text is looked up once per row object and kept for the updates; a row without one is
    // skipped there.
    if (go) mRenders[go] = go->GetComponent<platform::Text>();
}

void UIScrollNumber::OnUpdateRender(platform::SceneObject* go, int index) {
    const auto render = mRenders.find(go);
    // The layout counts rows from 1, so index 1 shows mList[0]. Unregistered rows and indices
    // outside the list are left as they are.
    if (render == mRenders.end() || index < 1 || index > static_cast<int>(mList.size())) return;
    if (platform::Text* text = render->second.Get()) text->text = mList[static_cast<std::size_t>(index - 1)];
}

void UIScrollNumber::ShowList() {
    if (UILayout* layout = mLayout.Get()) layout->SetDataCount(static_cast<int>(mList.size()));
}

void UIScrollNumber::Play(const std::string& result, std::function<void()> callback) {
    // The arguments are checked before anything changes, so a throw leaves the shown list and a
    // running roll as they were.
    if (count < 1 || count > kMostRows)
        throw std::invalid_argument("UIScrollNumber.Play: count must be 1 to " + std::to_string(kMostRows) + ", not " +
                                    std::to_string(count));
    // The finite test is needed for NaN, which would pass a bare `time < 0`.
    if (!std::isfinite(time) || time < 0)
        throw std::invalid_argument("UIScrollNumber.Play: time must be a finite number of seconds, not negative");
    if (static_cast<int>(ease) < 0 || static_cast<int>(ease) >= platform::kEaseCount)
        throw std::invalid_argument("UIScrollNumber.Play: unknown easing " + std::to_string(static_cast<int>(ease)));
    // The travel is measured in cellHeight, which comes from the vertical layout, so another kind
    // of layout ends in the error below.
    auto* vertical = dynamic_cast<UILayoutVertical*>(mLayout.Get());
    platform::UIRect* content = vertical ? dynamic_cast<platform::UIRect*>(&vertical->GetTransform()) : nullptr;
    if (!content) {
        const std::string why =
            !mIsStart ? "not started yet"
            : mLayout ? "the layout on Viewport/Content is a " + mLayout->Type().name + ", not a UILayoutVertical"
                      : "no UILayoutVertical on Viewport/Content";
        // No roll starts here, and `callback` is not called.
        LogError("UIScrollNumber on " + Owner().Path() + ": " + why + "; no roll");
        return;
    }
    // The list gets count + 1 rows: "-", then count - 1 digits, then the result. With count 20 the
    // digits are rows 1 to 19, counted from 0, and the result is row 20.
    mList.assign(1, "-");
    for (int i = 1; i < count; ++i) mList.push_back(std::to_string(Util::RandomInt(0, 10)));
    mList.push_back(result);
    ShowList();
    // A roll still running is over: its end would land on this one.
    platform::UITween::Kill(mRoll);
    // The tween starts from where the content is, so it is put back at the top first.
    content->anchoredPosition.y = 0;
    // The result is row `count` from 0, so with a layout spacing of 0 a move of that many cells
    // brings it to where the first row stood: 20 rows of 100 make 2000.
    mRoll = platform::UITween::MoveY(*content, vertical->cellHeight * static_cast<float>(count), time)
                .SetEase(ease)
                .OnComplete(std::move(callback))
                .Id();
}

void UIScrollNumber::Clear() {
    // Before Start neither the layout nor the scroll view has been looked up, so there is nothing
    // to clear.
    if (!mIsStart) return;
    if (platform::ScrollView* scroll = mScroll.Get()) scroll->vertical = false;
    platform::UITween::Kill(mRoll);  // nothing left to roll to
    mList = {"-"};
    ShowList();
}

}  // namespace host
