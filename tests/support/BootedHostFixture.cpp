#include "support/BootedHostFixture.h"

#include <gtest/gtest.h>

#include "platform/templates/TemplateLibrary.h"

namespace host::test {

void BootedHostFixture::Boot() {
    ASSERT_TRUE(platform::TemplateLibrary::Of(*engine).LoadScene(0));
    engine->RunFrame(kFrame);
    ASSERT_NE(Facade().MainObject(), nullptr);
}

}  // namespace host::test
