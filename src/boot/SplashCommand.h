#pragma once

#include "core/Command.h"

namespace host {

class SplashCommand : public Command {
public:
    void Execute(const Notification& notification) override;
};

}  // namespace host
