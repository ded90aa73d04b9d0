#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace host::gamepack {

// `gamepack dev GAME`: the author's loop on one game folder.
//   GAME/assets/       the content of the asset bundles
//   GAME/scripts/      the Lua scripts
//   GAME/folders.txt   the folder table
//   GAME/data/         the config-data files (optional)
//   GAME/config.txt    more config lines, KEY#VALUE (optional)
//   GAME/package/      the installed package: scenes, built-in templates, font
// It builds what the host reads into GAME/.dev (bundles and manifests signed
// with a key of its own, the package with its archive and settings), serves
// it on 127.0.0.1, runs gamehost on it and, whenever a file of the folder
// changes, rebuilds the content and restarts the host in place. It ends when
// gamehost does, with its status, or on SIGINT or SIGTERM.
class Dev {
public:
    struct Options {
        std::filesystem::path game;
        int port = 0;
        std::string screenshot;             // without a display: default GAME/.dev/screen.png
        std::vector<std::string> hostArgs;  // passed on to gamehost
    };
    static int Run(const Options& options);
};

}  // namespace host::gamepack
