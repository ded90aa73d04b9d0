#include "platform/backend/Backend.h"

#include <stdexcept>

namespace host::platform {
namespace {

Backend* gInstalled = nullptr;  // main thread only

}  // namespace

Backend& Backend::Current() {
    if (!gInstalled) throw std::logic_error("no back end is installed");
    return *gInstalled;
}

Backend::Installation::Installation(Backend& backend) : mPrevious(gInstalled) { gInstalled = &backend; }

Backend::Installation::~Installation() { gInstalled = mPrevious; }

}  // namespace host::platform
