#pragma once

#include <filesystem>
#include <string>

namespace host::gamepack {

// The folder table as authors write it: "folder|mode" lines, with "#"
// comments, blank lines and Windows line ends. Read gives the table as the host reads it (the
// folder lines alone), after checking each line, so that a mistake is
// refused here instead of packing nothing:
//   1, 4  the whole folder is one bundle
//   2     each asset is a bundle of its own
//   3     each entry of the folder is a bundle of its own
// Errors name the file and line and show the line with its invisible
// characters escaped ("\r").
class FolderTable {
public:
    static std::string Read(const std::filesystem::path& file);
};

}  // namespace host::gamepack
