#pragma once

#include "core/BaseView.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace host {

// The preload screen: a progress text and a bar filled by the progress.
class PreloadView : public BaseView {
    HOST_OBJECT(PreloadView, BaseView)

public:
    void Start() override;
    void CommitData() override;

    // "Label... 50%" for a progress of 0.5; the label alone when there is no
    // progress to show.
    static std::string ProgressText(const std::string& label, float progress);

private:
    platform::Ref<platform::Text> mText;
    platform::Ref<platform::Image> mProgress;
};

}  // namespace host
