#include "NewGame.h"

#include <cstdio>
#include <fstream>

#include "UsageError.h"

#ifndef HOST_DEFAULT_FONT
#error "HOST_DEFAULT_FONT, the font a new game's package gets, comes from the build settings"
#endif

namespace host::gamepack {

namespace fs = std::filesystem;

void NewGame::Write(const fs::path& folder) {
    if (fs::exists(folder) && !(fs::is_directory(folder) && fs::is_empty(folder)))
        throw UsageError(folder.string() + " exists and is not an empty folder");
    for (const auto& file : Files()) {
        const fs::path path = folder / file.path;
        fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out.write(file.bytes.data(), static_cast<std::streamsize>(file.bytes.size()));
        if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
    }
    fs::create_directories(folder / "package/fonts");
    fs::copy_file(HOST_DEFAULT_FONT, folder / "package/fonts/DejaVuSans.ttf");
}

}  // namespace host::gamepack
