# Writes a C++ source holding files as byte strings: cmake -DROOT=dir
# -DOUTPUT=file.cpp -DFILES="a;b" -P EmbedFiles.cmake. FILES are relative to
# ROOT; the source defines host::gamepack::NewGame::Files().
set(entries "")
foreach(file ${FILES})
  file(READ "${ROOT}/${file}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
  string(APPEND entries "        {\"${file}\", std::string_view(\"${escaped}\", ${size})},\n")
endforeach()
file(WRITE "${OUTPUT}.new" "// Made by EmbedFiles.cmake from ${ROOT}; not to be edited.
#include \"NewGame.h\"

namespace host::gamepack {

const std::vector<NewGame::File>& NewGame::Files() {
    static const std::vector<File> files{
${entries}    };
    return files;
}

}  // namespace host::gamepack
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
