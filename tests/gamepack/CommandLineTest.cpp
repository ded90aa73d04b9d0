/*
 * Runs the gamepack program as a child process and holds it to its command-line contract. Bad
 * arguments must end with status 2, one reason on standard error and nothing on standard output,
 * so a caller can tell them from a successful run. Help must succeed, and progress may appear only
 * when the child is attached to a terminal.
 */
#include "support/TestSupport.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

namespace host {
namespace {

using test::GamepackProcess;

TEST(GamepackCommandLine, BadArgumentsGiveOneLineAndStatusTwo) {
    test::TempDir dir;
    // This one-byte file makes content a real folder and also serves as the value of --folders,
    // --names, --key-file and --sign-key, so those cases name a file that exists.
    dir.Write("content/a.ab", "a");
    const auto content = dir.path() + "/content";
    // Port 65536 is one past 65535, the largest a 16-bit port can hold.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"unpack", content},
        {"manifest"},
        {"manifest", dir.path() + "/missing"},
        {"manifest", content, "extra"},
        {"archive", content},
        {"archive", content, "-o", dir.path() + "/ab.zip", "--key-file", dir.path() + "/missing"},
        {"scripts", content, "-o", dir.path() + "/out"},
        {"scripts", content, "--folders", content + "/a.ab", "-o", dir.path() + "/out", "--names", content + "/a.ab"},
        {"scripts", content, "--folders", content + "/a.ab", "-o", dir.path() + "/out", "--key-file", content + "/a.ab"},
        {"manifest", content, "--sign-key", content + "/a.ab"},
        {"manifest", content, "-o", dir.path() + "/version.txt", "--sign-key", content + "/a.ab"},
        {"keygen"},
        {"init"},
        {"init", content},
        {"dev"},
        {"dev", dir.path() + "/missing"},
        {"dev", content},
        {"serve", content, "--port", "65536"},
        {"serve", content, "--port", "eighty"},
    };
    for (const auto& args : cases) {
        std::string line;
        for (const auto& arg : args) line += arg + " ";
        SCOPED_TRACE(line);
        const auto result = GamepackProcess::Run(args);
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(result.OneReason()) << result.err;
        EXPECT_EQ(result.out, "");
    }
}

TEST(GamepackCommandLine, HelpNamesTheCommands) {
    const auto result = GamepackProcess::Run({"--help"});
    EXPECT_EQ(result.status, 0);
    for (const char* command : {"manifest", "archive", "scripts", "serve"}) EXPECT_NE(result.out.find(command), std::string::npos);
}

TEST(GamepackCommandLine, ShowsProgressOnlyOnATerminal) {
    test::TempDir dir;
    for (int i = 0; i < 20; ++i) dir.Write("content/f" + std::to_string(i) + ".ab", std::string(1000, 'x'));
    const auto content = dir.path() + "/content";
    // Both outputs lie outside content, so the second run of a command packs the same files as the
    // first.
    const std::vector<std::string> commands[] = {
        {"manifest", content, "-o", dir.path() + "/version.txt"},
        {"archive", content, "-o", dir.path() + "/ab.zip"},
    };
    for (const auto& args : commands) {
        SCOPED_TRACE(args[0]);
        const auto shown = GamepackProcess::Run(args, true);
        EXPECT_EQ(shown.status, 0);
        // One line redrawn in place, ended once (the terminal turns "\n" into "\r\n").
        EXPECT_TRUE(shown.err.starts_with("\r" + args[0] + " [")) << shown.err;
        EXPECT_TRUE(shown.err.ends_with("] 100%\r\n")) << shown.err;
        // A redraw that ended its line would push this count above one.
        EXPECT_EQ(std::count(shown.err.begin(), shown.err.end(), '\n'), 1);

        // Without the second argument the same command must leave standard error empty.
        EXPECT_EQ(GamepackProcess::Run(args).err, "");
    }
}

}  // namespace
}  // namespace host
