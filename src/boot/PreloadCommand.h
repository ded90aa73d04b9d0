#pragma once

#include "core/Command.h"

namespace host {

class PreloadCommand : public Command {
public:
    void Execute(const Notification& notification) override;
};

}  // namespace host
