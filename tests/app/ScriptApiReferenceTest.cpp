// docs/script-api.md is what `gamehost --print-api` writes, so that every
// change of what scripts see shows in review.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/base/Files.h"

namespace host {
namespace {

TEST(ScriptApiReferenceTest, TheDocumentIsWhatTheHostPrints) {
    // The path is the build's own, quoted for the shell that popen starts.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen("'" GAMEHOST_EXE "' --print-api", "r"), &::pclose);
    ASSERT_NE(pipe, nullptr);
    std::string printed;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) printed.append(buffer, n);
    EXPECT_EQ(::pclose(pipe.release()), 0);
    EXPECT_EQ(printed, platform::ReadWholeFile(HOST_SOURCE_DIR "/docs/script-api.md"))
        << "docs/script-api.md is out of date: write it anew with gamehost --print-api > docs/script-api.md";
}

}  // namespace
}  // namespace host
