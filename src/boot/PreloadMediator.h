#pragma once

#include "boot/PreloadView.h"
#include "core/Mediator.h"

namespace host {

class LayerManager;

// Hands progress notifications to the preload screen.
class PreloadMediator : public Mediator {
public:
    static constexpr const char* NAME = "PreloadMediator";

    explicit PreloadMediator(PreloadView* view) : Mediator(NAME, view) {}

    // Puts a new preload screen under the UI root and registers its mediator.
    static void Show(LayerManager& layer);

    std::vector<std::string> ListNotificationInterests() const override;
    void HandleNotification(const Notification& notification) override;
};

}  // namespace host
