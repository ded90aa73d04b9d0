#pragma once

#include <string>

#include "core/Mediator.h"

namespace host {

// Shows the preload screen's text and bar on the console whenever they
// change, for runs without a window.
class ConsoleProgress : public Mediator {
public:
    ConsoleProgress() : Mediator("ConsoleProgress", nullptr) {}

    std::vector<std::string> ListNotificationInterests() const override;
    void HandleNotification(const Notification& notification) override;

private:
    std::string mLast;
};

}  // namespace host
