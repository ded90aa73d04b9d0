// The tests run on the null back end, as headless runs do; the tests of the
// desktop back end make its parts themselves.
#include <gtest/gtest.h>

#include "platform/backend/Backend.h"
#include "platform/backend/null/NullBackend.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    host::platform::null::NullBackend backend;
    const host::platform::Backend::Installation installed(backend);
    return RUN_ALL_TESTS();
}
