// The commands that README.md and docs/ show, run exactly as written: each in
// a folder laid out as its text presumes, with `gamepack` on the PATH and
// `build/release` standing for this build. A command the docs gain must be
// added to the table below, run or with the reason it is not run here.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/ChildProcess.h"
#include "support/TestSupport.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::ChildProcess;
using testing::HasSubstr;

const fs::path kSource = HOST_SOURCE_DIR;
const fs::path kBuild = fs::path(GAMEHOST_EXE).parent_path();

std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A shell command of a document: a line of a ```sh block (continued lines
// joined), or a "$ " line of a session with the output lines after it.
struct Command {
    std::string document;
    std::string text;  // without a trailing comment
    std::vector<std::string> output;
    bool session = false;   // shown with its output, as typed at a prompt
    bool synopsis = false;  // in a block of forms with upper-case placeholders
};

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// The line without a trailing "  # comment".
std::string WithoutComment(const std::string& line) {
    const auto comment = line.find(" # ");
    if (comment == std::string::npos) return line;
    return line.substr(0, line.find_last_not_of(' ', comment) + 1);
}

// Whether a word outside quotes is an upper-case placeholder such as DIR, or
// holds one (DIR/version.txt, GAMEHOST_OPTIONS).
bool HasPlaceholder(const std::string& command) {
    bool quoted = false;
    std::string words;  // runs of letters, digits and '_', outside quotes
    for (char c : command) {
        if (c == '\'') quoted = !quoted;
        words += !quoted && (std::isalnum(static_cast<unsigned char>(c)) || c == '_') ? c : ' ';
    }
    return std::ranges::any_of(Words(words), [](const std::string& word) {
        return word.size() >= 2 && std::isupper(static_cast<unsigned char>(word[0])) &&
               std::ranges::all_of(word, [](char c) { return std::isupper(static_cast<unsigned char>(c)) || c == '_'; });
    });
}

std::vector<Command> CommandsOf(const std::string& document) {
    std::vector<Command> commands;
    std::vector<std::string> block;
    bool inBlock = false;
    auto finish = [&] {
        const bool session = std::ranges::any_of(block, [](auto& l) { return l.starts_with("$ "); });
        std::vector<Command> found;
        for (std::size_t i = 0; i < block.size(); ++i) {
            std::string line = block[i];
            while (line.ends_with("\\") && i + 1 < block.size()) {
                line.pop_back();
                std::string next = block[++i];
                line += next.substr(next.find_first_not_of(' '));
            }
            if (session && !line.starts_with("$ ")) {
                found.back().output.push_back(line);
                continue;
            }
            if (line.empty()) continue;
            found.push_back({document, WithoutComment(session ? line.substr(2) : line), {}, session, false});
        }
        const bool synopsis = !session && std::ranges::any_of(found, [](auto& c) { return HasPlaceholder(c.text); });
        for (auto& command : found) command.synopsis = synopsis;
        commands.insert(commands.end(), found.begin(), found.end());
        block.clear();
    };
    for (const auto& line : Lines(Contents(kSource / document))) {
        if (!inBlock && line == "```sh") {
            inBlock = true;
        } else if (inBlock && line == "```") {
            inBlock = false;
            finish();
        } else if (inBlock) {
            block.push_back(line);
        }
    }
    return commands;
}

std::vector<Command> DocumentedCommands() {
    std::vector<Command> all = CommandsOf("README.md");
    for (const auto& entry : fs::directory_iterator(kSource / "docs"))
        if (entry.path().extension() == ".md") {
            auto commands = CommandsOf(fs::relative(entry.path(), kSource).string());
            all.insert(all.end(), commands.begin(), commands.end());
        }
    return all;
}

// How the test runs a command that is not a session's, and what shows that
// it did what its text says.
struct Way {
    enum Kind { Ends, UntilCtrlC, NotRunHere } kind;
    // Ends: the command ends with status 0 and this text is in its output,
    // or, as "file PATH", the file exists afterwards. UntilCtrlC: Ctrl-C
    // comes once the output holds the text or the file exists; then the
    // command ends with status 0. NotRunHere: why.
    std::string what;
};

const std::map<std::string, Way>& Ways() {
    static const std::map<std::string, Way> ways{
        {"make demo", {Way::NotRunHere, "MakeDemo below runs its recipe with this build"}},
        {"make test", {Way::NotRunHere, "this is that run"}},
        {"make release", {Way::NotRunHere, "the build this test belongs to"}},
        {"build/release/host_bench --benchmark_filter='Call|pcall|getfield' --benchmark_repetitions=8 "
         "--benchmark_enable_random_interleaving=true",
         {Way::NotRunHere, "a benchmark: `make bench` runs them, and a test does not time"}},
        {"build/release/gamepack dev examples/demo -- --headless --seconds 3 --print-tree",
         {Way::Ends, "main: the scripts are running"}},
        {"build/release/gamehost --package examples/demo/package --data build/demo-data --screen 1080x1920 "
         "--headless --virtual-clock --seconds 3 --print-tree",
         {Way::Ends, "Failed to Load Setting Xml"}},
        {"build/release/gamepack init my-game && build/release/gamepack dev my-game",
         {Way::UntilCtrlC, "file my-game/.dev/screen.png"}},
        {"gamepack bundles assets --folders folders.txt -o cache", {Way::Ends, "file cache/index.ab"}},
        {"gamepack scripts scripts --folders folders.txt -o cache", {Way::Ends, "file cache/luaconfig.ab"}},
        {"gamepack scripts scripts --folders folders.txt -o cache --names names.txt --package package",
         {Way::Ends, "file package/data.txt"}},
        {"gamepack manifest site/android -o site/android/version.txt", {Way::Ends, "file site/android/version.txt"}},
        {"gamepack manifest site/data -o site/data/xversion.txt", {Way::Ends, "file site/data/xversion.txt"}},
        {"gamepack keygen keys/publisher", {Way::Ends, "file keys/publisher.pub"}},
        {"gamepack archive cache -o package/ab.zip", {Way::Ends, "file package/map.txt"}},
        {"gamepack archive cache -o package/ab.zip --rename", {Way::Ends, "file package/ab.zip"}},
        {"gamepack serve site --port 8000", {Way::UntilCtrlC, "serving site on http://127.0.0.1:8000/"}},
        {"gamepack peer --port 9100", {Way::UntilCtrlC, "peer on 127.0.0.1:9100"}},
        {"gamepack peer --port 9100 --script play.txt", {Way::UntilCtrlC, "peer on 127.0.0.1:9100"}},
        {"gamepack init my-game", {Way::Ends, "file my-game/folders.txt"}},
        {"gamepack dev my-game -- --seconds 5", {Way::Ends, "main: the scripts are running"}},
    };
    return ways;
}

// A folder where documented commands run: `gamepack` and `gamehost` of this
// build are on the PATH, and `build/release` is this build.
class Sandbox {
public:
    Sandbox() {
        fs::create_directories(root() / "build");
        fs::create_directory_symlink(kBuild, root() / "build/release");
    }
    fs::path root() const { return mDir.path(); }

    // A copy of the example game folder, without what gamepack dev made in it.
    void CopyExample(const fs::path& to) const {
        fs::create_directories(root() / to);
        for (const auto& entry : fs::directory_iterator(kSource / "examples/demo"))
            if (entry.path().filename() != ".dev")
                fs::copy(entry.path(), root() / to / entry.path().filename(), fs::copy_options::recursive);
    }
    void Write(const std::string& path, const std::string& bytes) const { mDir.Write(path, bytes); }

    std::unique_ptr<ChildProcess> Start(const std::string& command) const {
        return std::make_unique<ChildProcess>(
            std::vector<std::string>{"/bin/bash", "-c", command},
            ChildProcess::Options{.dir = root(), .stderrOnTerminal = false, .ownGroup = true, .path = {kBuild}});
    }

    // Runs a command the table knows and checks what it says.
    void Run(const std::string& command) const {
        SCOPED_TRACE(command);
        const auto found = Ways().find(command);
        ASSERT_NE(found, Ways().end()) << "not in the table of documented commands";
        const Way& way = found->second;
        if (way.kind == Way::NotRunHere) return;
        const bool isFile = way.what.starts_with("file ");
        const fs::path file = root() / (isFile ? way.what.substr(5) : "");
        auto child = Start(command);
        if (way.kind == Way::UntilCtrlC) {
            const bool seen = child->ReadUntil(
                [&] { return isFile ? fs::exists(file) : child->OutputSoFar().find(way.what) != std::string::npos; },
                90s);
            ASSERT_TRUE(seen) << child->ErrorSoFar();
            child->Interrupt();
        }
        const auto result = child->Wait();
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        if (isFile)
            EXPECT_TRUE(fs::exists(file)) << result.out << result.err;
        else
            EXPECT_THAT(result.out + result.err, HasSubstr(way.what));
    }

private:
    test::TempDir mDir;
};

// The body of a GET of path from 127.0.0.1:port, as the host would fetch it.
void Fetch(int port, const std::string& path) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    ASSERT_EQ(::write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
    char buffer[4096];
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
    ::close(fd);
}

// Whether an output line is what the document shows. A line of 64
// hexadecimal digits is a new key, different in every run.
bool IsKey(const std::string& line) {
    return line.size() == 64 && line.find_first_not_of("0123456789abcdef") == std::string::npos;
}

bool Matches(const std::string& shown, const std::string& got) { return IsKey(shown) ? IsKey(got) : shown == got; }

// Runs a session's commands in turn and compares their output with the
// document's. A command that ends in "&" keeps running in the background; a
// server followed by "^C" is asked for what its log shows, then interrupted.
void RunSession(const Sandbox& sandbox, const std::vector<Command>& session) {
    std::vector<std::unique_ptr<ChildProcess>> background;
    for (const auto& command : session) {
        SCOPED_TRACE(command.text);
        auto expected = command.output;
        const bool interrupted = !expected.empty() && expected.back() == "^C";
        if (interrupted) expected.pop_back();
        auto child = sandbox.Start(command.text);
        std::vector<std::string> got;
        if (command.text.ends_with("&")) {
            ASSERT_TRUE(child->ReadUntil([&] { return Lines(child->OutputSoFar()).size() >= expected.size(); }, 30s));
            got = Lines(child->OutputSoFar());
            background.push_back(std::move(child));
        } else {
            if (interrupted) {
                ASSERT_TRUE(child->ReadUntil([&] { return !child->OutputSoFar().empty(); }, 30s));
                const auto words = Words(command.text);
                const auto port = std::ranges::find(words, "--port");
                ASSERT_LT(port + 1, words.end());
                for (const auto& line : expected)  // "GET path status bytes"
                    if (const auto request = Words(line); request.size() == 4 && request[0] == "GET")
                        Fetch(std::stoi(port[1]), request[1]);
                ASSERT_TRUE(child->ReadUntil([&] { return Lines(child->ErrorSoFar()).size() + 1 >= expected.size(); },
                                             30s));
                child->Interrupt();
            }
            const auto result = child->Wait();
            ASSERT_EQ(result.status, 0) << result.err;
            got = Lines(result.out);
            if (interrupted)
                for (auto& line : Lines(result.err)) got.push_back(line);
        }
        ASSERT_EQ(got.size(), expected.size()) << testing::PrintToString(got);
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_PRED2(Matches, expected[i], got[i]);
    }
}

std::vector<Command> Select(const std::string& document, bool session) {
    std::vector<Command> chosen;
    for (auto& command : DocumentedCommands())
        if (command.document == document && command.session == session && !command.synopsis)
            chosen.push_back(command);
    return chosen;
}

TEST(DocumentedCommands, EachIsRunHereOrSaysWhyNot) {
    std::vector<std::string> documented;
    for (const auto& command : DocumentedCommands()) {
        if (command.session || command.synopsis) continue;
        documented.push_back(command.text);
        EXPECT_TRUE(Ways().contains(command.text)) << command.document << ": " << command.text;
    }
    for (const auto& [text, way] : Ways())
        EXPECT_THAT(documented, testing::Contains(text)) << "no document shows it any more";
}

// README's commands, each in a copy of the repository's layout.
class ReadmeCommand : public testing::TestWithParam<std::string> {};

TEST_P(ReadmeCommand, RunsAsWritten) {
    Sandbox sandbox;
    sandbox.CopyExample("examples/demo");
    sandbox.Run(GetParam());
}

std::vector<std::string> ReadmeCommands() {
    std::vector<std::string> texts;
    for (const auto& command : Select("README.md", false))
        if (const auto way = Ways().find(command.text); way == Ways().end() || way->second.kind != Way::NotRunHere)
            texts.push_back(command.text);
    return texts;
}

INSTANTIATE_TEST_SUITE_P(Readme, ReadmeCommand, testing::ValuesIn(ReadmeCommands()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return "Command" + std::to_string(info.index);
                         });

// `make demo` after its build: the recipe's own lines, as make runs them (a
// line ending in "\\" goes on in the next, "$$" is "$").
void RunMakeDemo() {
    Sandbox sandbox;
    sandbox.CopyExample("examples/demo");
    std::vector<std::string> recipe;
    bool inDemo = false, continued = false;
    for (const auto& line : Lines(Contents(kSource / "Makefile"))) {
        if (line.starts_with("demo:")) {
            inDemo = true;
        } else if (inDemo && line.starts_with("\t")) {
            std::string command = line.substr(line.starts_with("\t@") ? 2 : 1);
            if (continued)
                recipe.back() += "\n" + command;
            else
                recipe.push_back(command);
            continued = command.ends_with("\\");
        } else if (inDemo) {
            break;
        }
    }
    ASSERT_FALSE(recipe.empty());
    for (auto line : recipe) {
        for (auto at = line.find("$$"); at != std::string::npos; at = line.find("$$", at + 1)) line.erase(at, 1);
        auto result = sandbox.Start(line)->Wait();
        EXPECT_EQ(result.status, 0) << line << "\n" << result.err;
        if (line.find("gamepack peer") != std::string::npos) {
            EXPECT_THAT(result.out, HasSubstr("peer: hello from the demo")) << "the demo talks to its peer";
        }
    }
    EXPECT_TRUE(fs::exists(sandbox.root() / "build/release/demo/last-frame.png"));
}

// docs/gamepack.md's examples in turn, in a game folder with the site and
// the peer's script that the examples presume; then its session, with the
// bundles and table it starts from.
void RunGamepackDocument() {
    {
        Sandbox sandbox;
        sandbox.CopyExample(".");
        sandbox.Write("names.txt", "main|main\n");
        sandbox.Write("site/android/ui/main.ab", "bundle");
        sandbox.Write("site/data/items.txt", "1|sword|10\n");
        sandbox.Write("play.txt", "0 text welcome\n3 close\n");
        for (const auto& command : Select("docs/gamepack.md", false)) sandbox.Run(command.text);
    }
    Sandbox sandbox;
    sandbox.Write("bundles/main.ab", "bundle");
    sandbox.Write("bundles/lua64_main.ab", "lua");
    sandbox.Write("tables/items.txt", "1|sword|10\n");
    fs::create_directory(sandbox.root() / "package");
    RunSession(sandbox, Select("docs/gamepack.md", true));
}

// One test, because the documents' servers listen on the fixed ports they name.
TEST(DocumentedCommands, GamepackDocumentAndMakeDemo) {
    RunGamepackDocument();
    RunMakeDemo();
}

}  // namespace
}  // namespace host
