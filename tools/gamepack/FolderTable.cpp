#include "FolderTable.h"

#include <charconv>
#include <cstdio>
#include <stdexcept>
#include <string_view>

#include "assets/BundleNames.h"
#include "platform/base/Files.h"
#include "platform/base/Strings.h"

namespace host::gamepack {
namespace {

// The line as a C string literal would show it.
std::string Visible(std::string_view line) {
    std::string shown;
    for (const unsigned char c : line) {
        if (c == '\r')
            shown += "\\r";
        else if (c == '\t')
            shown += "\\t";
        else if (c < 0x20 || c == 0x7f) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            shown += escaped;
        } else
            shown += static_cast<char>(c);
    }
    return shown;
}

}  // namespace

std::string FolderTable::Read(const std::filesystem::path& file) {
    const std::string text = platform::ReadWholeFile(file);
    std::string table;
    std::string_view rest = text;
    for (int number = 1; !rest.empty(); ++number) {
        const auto end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        const std::string_view content = platform::TrimBlanks(line.substr(0, line.find('#')));
        if (content.empty()) continue;
        auto refuse = [&](const std::string& why) {
            throw std::runtime_error(file.string() + ":" + std::to_string(number) + ": \"" + Visible(line) + "\" " +
                                     why);
        };
        const auto bar = content.find('|');
        if (bar == std::string_view::npos || bar == 0) refuse("is not folder|mode");
        const std::string_view folder = content.substr(0, bar), mode = content.substr(bar + 1);
        if (platform::TrimBlanks(folder) != folder) refuse("has blanks around its folder");
        int value = 0;
        const auto [at, error] = std::from_chars(mode.data(), mode.data() + mode.size(), value);
        if (error != std::errc() || at != mode.data() + mode.size() || value < 1 || value > 4)
            refuse(
                "has no mode of 1 or 4 (one bundle for the folder), 2 (a bundle per asset) or 3 (a bundle per "
                "entry of the folder)");
        table += std::string(content) + "\n";
    }
    BundleNames::Parse(table);  // what the host will make of it
    return table;
}

}  // namespace host::gamepack
