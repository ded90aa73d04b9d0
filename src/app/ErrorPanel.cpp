#include "app/ErrorPanel.h"

#include "core/AppFacade.h"
#include "layers/LayerManager.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIRect.h"

namespace host {
namespace {

using platform::Vec2;

// Script errors carry the traceback the script host adds.
constexpr std::string_view kTraceback = "stack traceback:";
// Enough of the message and the traceback to find the place, within the panel.
constexpr int kLines = 7;
constexpr std::size_t kColumns = 64;

// The first lines of the message, tabs as spaces (the font has no glyph for
// them), long lines wrapped, so that it fits the panel.
std::string Shortened(std::string_view message) {
    std::string text;
    int lines = 0;
    while (lines < kLines && !message.empty()) {
        const auto end = message.find('\n');
        std::string line(message.substr(0, end));
        message = end == std::string_view::npos ? std::string_view{} : message.substr(end + 1);
        for (std::size_t tab; (tab = line.find('\t')) != std::string::npos;) line.replace(tab, 1, "  ");
        for (std::size_t at = 0; lines < kLines && (at == 0 || at < line.size()); at += kColumns, ++lines)
            text += line.substr(at, kColumns) + "\n";
    }
    return text;
}

platform::UIRect& Rect(platform::SceneObject& object) { return static_cast<platform::UIRect&>(object.GetTransform()); }

}  // namespace

void ErrorPanel::Write(platform::LogLevel level, std::string_view message) {
    if (level != platform::LogLevel::Error || message.find(kTraceback) == std::string_view::npos) return;
    const std::lock_guard lock(mMutex);
    mLatest = message;
    ++mCount;
}

void ErrorPanel::Show(platform::Engine& engine) {
    std::string latest;
    int count = 0;
    {
        const std::lock_guard lock(mMutex);
        if (mCount == mShown) return;
        latest = mLatest;
        count = mCount;
    }
    auto* layers = AppFacade::Instance().GetManager<LayerManager>();
    platform::Transform* root = layers ? layers->UIRoot() : nullptr;
    if (!root) return;  // nothing to show it on yet; the next frame tries again
    if (!mText) {
        platform::SceneObject& panel = platform::CreateUIObject(engine, "ErrorPanel", &root->Owner());
        auto& area = Rect(panel);
        area.anchorMin = {0, 1};
        area.anchorMax = {1, 1};
        area.pivot = {0.5f, 1};
        area.sizeDelta = {0, 300};
        panel.AddComponent<platform::Image>()->color = {0.45f, 0.05f, 0.05f, 0.92f};
        platform::SceneObject& label = platform::CreateUIObject(engine, "Message", &panel);
        auto& inside = Rect(label);
        inside.anchorMin = {0, 0};
        inside.anchorMax = {1, 1};
        inside.sizeDelta = {-32, -24};
        auto* text = label.AddComponent<platform::Text>();
        text->fontSize = 20;
        text->color = {1, 1, 1, 1};
        mText = text;
    }
    mText->text =
        (count == 1 ? std::string("Script error\n") : "Script error, " + std::to_string(count) + " so far\n") +
        Shortened(latest);
    const std::lock_guard lock(mMutex);
    mShown = count;
}

}  // namespace host
