#include "assets/BundleNames.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <stdexcept>
#include <vector>

namespace host {
namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        auto end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

std::string Underscored(std::string_view text) {
    std::string result(text);
    std::ranges::replace(result, '/', '_');
    return result;
}

// Mode 2: one bundle per asset, named after the path up to its first ".".
std::string PerAsset(std::string_view path) { return Underscored(path.substr(0, path.find('.'))); }

std::string BaseName(int mode, std::string_view path, const std::vector<std::string_view>& parts, bool twoLevelKey) {
    std::string key = twoLevelKey ? Underscored(std::string(parts[0]) + "/" + std::string(parts[1])) : std::string(parts[0]);
    switch (mode) {
        case 1:
        case 4:
            return key;
        case 2:
            return PerAsset(path);
        case 3:
            if (twoLevelKey) return parts.size() == 3 ? key : key + "_" + std::string(parts[2]);
            return key + "_" + std::string(parts[1]);
        default:
            return {};
    }
}

}  // namespace

BundleNames BundleNames::Parse(std::string_view text) {
    if (text.ends_with('\n')) text.remove_suffix(1);
    Table folders;
    int number = 0;
    for (auto line : Split(text, '\n')) {
        ++number;
        auto bar = line.find('|');
        int mode = 0;
        auto field = line.substr(bar == std::string_view::npos ? line.size() : bar + 1);
        auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), mode);
        if (bar == std::string_view::npos || error != std::errc() || end != field.data() + field.size())
            throw std::runtime_error("line " + std::to_string(number) + " \"" + std::string(line) +
                                     "\" is not folder|mode");
        folders[std::string(line.substr(0, bar))] = mode;
    }
    return BundleNames(std::move(folders));
}

std::optional<std::string> BundleNames::BundleName(std::string_view path) {
    auto lower = Lower(path);
    if (auto known = mMemo.find(lower); known != mMemo.end()) return known->second;
    auto parts = Split(path, '/');
    std::optional<int> mode;
    bool twoLevelKey = false;
    if (parts.size() >= 3) {
        auto found = mFolders.find(std::string(parts[0]) + "/" + std::string(parts[1]));
        if (found != mFolders.end()) mode = found->second, twoLevelKey = true;
    }
    if (!mode) {
        auto found = mFolders.find(parts[0]);
        if (found == mFolders.end()) return std::nullopt;
        mode = found->second;
        // A path without a folder has no next-level entry to name the bundle after.
        if (*mode == 3 && parts.size() < 2) return std::nullopt;
    }
    auto name = Lower(BaseName(*mode, path, parts, twoLevelKey)) + ".ab";
    mMemo.emplace(std::move(lower), name);
    return name;
}

}  // namespace host
