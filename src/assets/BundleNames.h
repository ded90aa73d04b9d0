#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace host {

// The rule that maps an asset path to the name of the bundle holding it,
// driven by the folder table of "assetconfig.ab": one line per folder key
// ("ui" or "ui/icon"), "|", and the packing mode as a decimal number.
//   1, 4: the whole configured folder is one bundle;
//   2: each asset is its own bundle;
//   3: each next-level entry of the configured folder is its own bundle.
// Folder keys match the path case-sensitively as the caller wrote it; the
// answer is remembered under the lower-cased path, so a later call in other
// case gets the first call's answer.
class BundleNames {
public:
    using Table = std::map<std::string, int, std::less<>>;

    BundleNames() = default;
    explicit BundleNames(Table folders) : mFolders(std::move(folders)) {}

    // Reads the folder table text; one trailing line feed is allowed. A line
    // without "|" or with a mode that is not a decimal number throws
    // std::runtime_error naming the line by number and text.
    static BundleNames Parse(std::string_view text);

    // The lower-case bundle name ending in ".ab", or none when the path's
    // top folder is not in the table (then nothing is remembered).
    std::optional<std::string> BundleName(std::string_view path);

    const Table& Folders() const { return mFolders; }

private:
    Table mFolders;
    std::map<std::string, std::string, std::less<>> mMemo;  // lower-cased path -> bundle name
};

}  // namespace host
