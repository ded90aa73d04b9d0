#include "script/MixHelper.h"

#include <stdexcept>

#include "core/AppConst.h"
#include "core/HostLog.h"
#include "platform/device/Device.h"
#include "platform/io/PackageReader.h"
#include "util/AesTool.h"
#include "util/CipherError.h"

namespace host {
namespace {

// The length of the UTF-8 sequence a byte starts, or 0 when it starts none.
std::size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead < 0xC2) return 0;  // a continuation byte, or the lead of an overlong form
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    if (lead < 0xF5) return 4;
    return 0;
}

// Whether text is well-formed UTF-8: no stray continuation bytes, overlong
// forms, surrogates or code points above U+10FFFF.
bool IsUtf8(std::string_view text) {
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = SequenceLength(lead);
        if (length == 0 || text.size() - i < length) return false;
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = code << 6 | (next & 0x3F);
        }
        if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

}  // namespace

MixHelper::Map MixHelper::Parse(std::string_view text) {
    if (!IsUtf8(text)) throw std::runtime_error("not UTF-8 text");
    Map names;
    for (int number = 1;; ++number) {
        const auto end = text.find('\n');
        const auto line = text.substr(0, end);
        const auto first = line.find('|');
        if (first == std::string_view::npos)
            throw std::runtime_error("line " + std::to_string(number) + " has fewer than two fields");
        const auto binding = line.substr(first + 1, line.find('|', first + 1) - first - 1);  // to the end without a second "|"
        if (!names.emplace(binding, line.substr(0, first)).second)
            throw std::runtime_error("line " + std::to_string(number) + " repeats the binding name of an earlier line");
        if (end == std::string_view::npos) return names;
        text.remove_prefix(end + 1);
    }
}

void MixHelper::Initialize() {
    const platform::PackageReader package(platform::Device::Facts().packageRoot);
    if (!package.Exists(DATA_FILE)) {
        nameMap.clear();
        LogInfo(std::string("No name table ") + DATA_FILE + " in the package: script names are the binding's own");
        return;
    }
    std::string text;
    try {
        text = AesTool::Decrypt(package.ReadFile(DATA_FILE), AppConst::NameTableKey());
    } catch (const CipherError& error) {
        throw std::runtime_error(std::string("Name table ") + DATA_FILE + " does not decipher: " + error.what());
    }
    try {
        nameMap = Parse(text);
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(std::string("Bad name table ") + DATA_FILE + ": " + error.what());
    }
}

const std::string& MixHelper::GetValue(const std::string& key) {
    const auto found = nameMap.find(key);
    return found == nameMap.end() ? key : found->second;
}

}  // namespace host
