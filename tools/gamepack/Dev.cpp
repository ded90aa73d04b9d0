#include "Dev.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "Archive.h"
#include "Bundles.h"
#include "ContentTree.h"
#include "FolderTable.h"
#include "Manifest.h"
#include "OutputFile.h"
#include "Scripts.h"
#include "Signing.h"
#include "StaticServer.h"
#include "UsageError.h"
#include "core/AppConst.h"
#include "platform/base/Files.h"
#include "platform/base/Strings.h"

extern char** environ;

namespace host::gamepack {
namespace {

namespace fs = std::filesystem;

constexpr const char* kVersion = "1.0.0";
// How often the folder is looked at for changes.
constexpr long kWatchMilliseconds = 300;

void Say(const std::string& line) {
    std::fprintf(stderr, "gamepack: %s\n", line.c_str());
    std::fflush(stderr);
}

// Every file of the game folder but the build's own, with what tells a change.
using Snapshot = std::map<fs::path, std::pair<fs::file_time_type, std::uintmax_t>>;

Snapshot Look(const fs::path& game) {
    Snapshot files;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(game, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        if (it->path().filename() == ".dev") {
            it.disable_recursion_pending();
            continue;
        }
        std::error_code ignored;
        if (it->is_regular_file(ignored)) files[it->path()] = {it->last_write_time(ignored), it->file_size(ignored)};
    }
    return files;
}

// A manifest of a site folder, written and signed beside its files.
void Publish(const fs::path& folder, const char* manifestName, const std::string& privateKey) {
    const fs::path manifest = folder / manifestName;
    const std::string text = Manifest::Text(ContentTree(folder, {manifest, Signing::SignatureOf(manifest)}));
    OutputFile::Replace(manifest, text);
    OutputFile::Replace(Signing::SignatureOf(manifest), Signing::Signature(privateKey, text));
}

class Session {
public:
    explicit Session(const Dev::Options& options)
        : mGame(fs::absolute(options.game).lexically_normal()), mOut(mGame / ".dev") {
        for (const char* part : {"assets", "scripts", "package"})
            if (!fs::is_directory(mGame / part)) throw UsageError((mGame / part).string() + " is not a folder");
        if (!fs::is_regular_file(mGame / "folders.txt"))
            throw UsageError((mGame / "folders.txt").string() + " is not a file");
        fs::create_directories(mOut / "site");
        mServer = std::make_unique<StaticServer>(mOut / "site", "127.0.0.1", options.port);
        mAddress = "http://127.0.0.1:" + std::to_string(mServer->Port()) + "/";
        mKey = PrivateKey();
    }

    // The content, then the package and the host's settings, then the server.
    void Prepare() {
        BuildContent();
        fs::remove_all(mOut / "package");
        fs::copy(mGame / "package", mOut / "package", fs::copy_options::recursive);
        Archive::Write(ContentTree(mOut / "site/android",
                                   {mOut / "site/android/version.txt", mOut / "site/android/version.txt.sig"}),
                       mOut / "package/ab.zip", mOut / "package/map.txt", AppConst::KEY(), false);
        OutputFile::Replace(mOut / "package/Setting.xml",
                            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<settings>\n  <setting version=\"" +
                                std::string(kVersion) + "\" build=\"1\" channel=\"dev\" server=\"" + mAddress +
                                "config\" />\n</settings>\n");
        fs::create_directories(mOut / "data");
        OutputFile::Replace(mOut / "data/keys.json",
                            "{\"manifest\": \"" + std::string(platform::TrimBlanks(mPublicKey)) + "\"}\n");
        mServer->Start();
        Say("serving " + (mOut / "site").string() + " on " + mAddress);
    }

    // Bundles, scripts and data into a fresh site folder, which then takes
    // the place of the served one: the host never sees half a build.
    void BuildContent() {
        const fs::path next = mOut / "site.next";
        fs::remove_all(next);
        const std::string table = FolderTable::Read(mGame / "folders.txt");
        Bundles::Write(ContentTree(mGame / "assets", {}), table, next / "android");
        Scripts::Write(ContentTree(mGame / "scripts", {}), table, next / "android");
        Publish(next / "android", "version.txt", mKey);
        fs::create_directories(next / "data");
        if (fs::is_directory(mGame / "data")) fs::copy(mGame / "data", next / "data", fs::copy_options::recursive);
        Publish(next / "data", "xversion.txt", mKey);
        std::string config = "ASSET#" + mAddress + "\n";
        if (fs::is_regular_file(mGame / "config.txt")) config += platform::ReadWholeFile(mGame / "config.txt");
        fs::create_directories(next / "config" / kVersion);
        OutputFile::Replace(next / "config" / kVersion / "config.txt", config);
        const fs::path old = mOut / "site.old";
        fs::remove_all(old);
        for (const char* part : {"android", "data", "config"}) {
            fs::create_directories(old);
            if (fs::exists(mOut / "site" / part)) fs::rename(mOut / "site" / part, old / part);
            fs::rename(next / part, mOut / "site" / part);
        }
        fs::remove_all(old);
        fs::remove_all(next);
    }

    const fs::path& Out() const { return mOut; }
    const fs::path& Game() const { return mGame; }

private:
    // The folder's own signing key, made on its first run.
    std::string PrivateKey() {
        const fs::path name = mOut / "dev";
        if (!fs::exists(name.string() + ".key")) Signing::MakeKeyPair(name);
        mPublicKey = platform::ReadWholeFile(name.string() + ".pub");
        return Signing::ReadPrivateKey(name.string() + ".key");
    }

    fs::path mGame, mOut;
    std::unique_ptr<StaticServer> mServer;
    std::string mAddress, mKey, mPublicKey;
};

// gamehost from beside this gamepack.
pid_t StartHost(const Session& session, const Dev::Options& options) {
    const fs::path self = fs::read_symlink("/proc/self/exe");
    std::vector<std::string> args{(self.parent_path() / "gamehost").string(), "--package",
                                  (session.Out() / "package").string(), "--data", (session.Out() / "data").string()};
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool askedHeadless =
        std::find(options.hostArgs.begin(), options.hostArgs.end(), "--headless") != options.hostArgs.end();
    const bool window = ((display && *display) || (wayland && *wayland)) && !askedHeadless;
    std::string screenshot = options.screenshot;
    if (screenshot.empty() && !window) screenshot = (session.Out() / "screen.png").string();
    if (!window && !askedHeadless) args.emplace_back("--headless");
    if (!screenshot.empty()) {
        args.insert(args.end(), {"--screenshot", screenshot, "--screenshot-delay", "1"});
        Say("the screen is written to " + screenshot + " a second after each start");
    }
    args.insert(args.end(), options.hostArgs.begin(), options.hostArgs.end());
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0], nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (failed) throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(failed));
    return pid;
}

int ExitStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace

int Dev::Run(const Options& options) {
    // Signals are taken synchronously, between looks at the folder.
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : {SIGINT, SIGTERM, SIGCHLD}) sigaddset(&signals, signal);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    Session session(options);
    Say("building " + session.Game().string());
    session.Prepare();
    Snapshot seen = Look(session.Game());
    const pid_t host = StartHost(session, options);

    const timespec tick{0, kWatchMilliseconds * 1'000'000};
    for (;;) {
        const int signal = sigtimedwait(&signals, nullptr, &tick);
        if (signal == SIGCHLD) {
            int status = 0;
            if (waitpid(host, &status, WNOHANG) == host) return ExitStatus(status);
            continue;
        }
        if (signal == SIGINT || signal == SIGTERM) {
            kill(host, SIGTERM);
            int status = 0;
            waitpid(host, &status, 0);
            return ExitStatus(status);
        }
        Snapshot now = Look(session.Game());
        if (now == seen) continue;
        seen = std::move(now);
        try {
            session.BuildContent();
            Say("rebuilt; the game restarts");
            kill(host, SIGUSR1);
        } catch (const std::exception& e) {
            Say(std::string(e.what()) + " (the game goes on with the last build)");
        }
    }
}

}  // namespace host::gamepack
