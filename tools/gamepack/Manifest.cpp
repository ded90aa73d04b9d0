#include "Manifest.h"

#include "Progress.h"
#include "core/AppConst.h"
#include "util/Util.h"

namespace host::gamepack {

std::string Manifest::Text(const ContentTree& tree) {
    Progress progress("manifest");
    const double total = static_cast<double>(tree.TotalSize());
    std::uintmax_t hashed = 0;
    std::string text;
    for (const auto& file : tree.Files()) {
        if (file.name == AppConst::VerionName || file.name == AppConst::XVersionName) continue;
        text += file.name + "|" + Util::MD5File(file.path.string()) + "|" + std::to_string(file.size) + "\n";
        hashed += file.size;
        progress.Show(total > 0 ? static_cast<double>(hashed) / total : 1);
    }
    return text;
}

}  // namespace host::gamepack
