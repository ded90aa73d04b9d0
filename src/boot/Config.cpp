#include "boot/Config.h"

#include "platform/Log.h"

#include <ranges>

namespace host {
namespace {

std::string_view Trim(std::string_view text) {
    constexpr std::string_view blanks = " \t\n\v\f\r";
    auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

void Config::Set(std::string_view data) {
    dict.clear();
    for (auto part : std::views::split(data, '\n')) {
        std::string line(part.begin(), part.end());
        std::erase(line, ' ');
        auto entry = Trim(line);
        auto hash = entry.find('#');
        if (hash == std::string_view::npos) continue;
        auto key = entry.substr(0, hash);
        auto rest = entry.substr(hash + 1);
        auto value = rest.substr(0, rest.find('#'));
        auto [slot, added] = dict.try_emplace(std::string(key), value);
        if (!added) {
            platform::Log::Warning("config.txt: repeated key \"" + slot->first + "\", the later line wins");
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
