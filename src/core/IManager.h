#pragma once

namespace host {

// What the facade's registry holds: a manager that can be initialised.
class IManager {
public:
    virtual ~IManager() = default;
    virtual void Initialize() = 0;
};

}  // namespace host
