#include "core/Config.h"

#include <ranges>

#include "core/HostLog.h"
#include "platform/base/Strings.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/object/TypeInfo.h"

namespace host {

HOST_DESCRIBE_STATIC(Config) {
    using GetOr = std::string (*)(std::string_view, std::string_view);
    type.Static<&Config::Set>("Set").Static<static_cast<std::string (*)(std::string_view)>(&Config::Get),
                                             static_cast<GetOr>(&Config::Get)>("Get");
}

void Config::Set(std::string_view data) {
    dict.clear();
    for (auto part : std::views::split(data, '\n')) {
        std::string line(part.begin(), part.end());
        std::erase(line, ' ');
        auto entry = platform::TrimBlanks(line);
        auto hash = entry.find('#');
        if (hash == std::string_view::npos) continue;
        auto key = entry.substr(0, hash);
        auto rest = entry.substr(hash + 1);
        auto value = rest.substr(0, rest.find('#'));
        auto [slot, added] = dict.try_emplace(std::string(key), value);
        if (!added) {
            LogWarning("config.txt: repeated key \"" + slot->first + "\", the later line wins");
            slot->second = value;
        }
    }
}

std::string Config::Get(std::string_view key) { return Get(key, {}); }

std::string Config::Get(std::string_view key, std::string_view def) {
    auto entry = dict.find(key);
    return std::string(entry != dict.end() ? std::string_view(entry->second) : def);
}

}  // namespace host
