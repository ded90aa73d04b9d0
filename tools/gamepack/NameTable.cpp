#include "NameTable.h"

#include <stdexcept>

#include "OutputFile.h"
#include "script/MixHelper.h"
#include "util/AesTool.h"

namespace host::gamepack {

void NameTable::Write(std::string_view names, std::string_view passPhrase, const std::filesystem::path& packageDir) {
    if (names.ends_with('\n')) names.remove_suffix(1);
    if (names.find('\r') != std::string_view::npos)
        throw std::runtime_error("the names file has carriage returns; separate its lines by line feeds only");
    try {
        MixHelper::Parse(names);
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(std::string("the names file: ") + error.what());
    }
    std::filesystem::create_directories(packageDir);
    OutputFile::Replace(packageDir / MixHelper::DATA_FILE, AesTool::Encrypt(names, passPhrase));
}

}  // namespace host::gamepack
