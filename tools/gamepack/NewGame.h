#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace host::gamepack {

// `gamepack init DIR`: a new game folder that `gamepack dev` runs at once. It
// is the example game (examples/demo), built into gamepack, with the font of
// the build.
class NewGame {
public:
    struct File {
        std::string_view path;  // inside the game folder
        std::string_view bytes;
    };
    static const std::vector<File>& Files();

    // Refuses a folder that exists with anything in it.
    static void Write(const std::filesystem::path& folder);
};

}  // namespace host::gamepack
