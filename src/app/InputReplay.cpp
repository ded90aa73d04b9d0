#include "app/InputReplay.h"

#include <array>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

namespace host {
namespace {

using platform::Key;
using platform::PointerInput;
using Json = nlohmann::json;

constexpr std::array<std::pair<std::string_view, Key>, 9> kKeys{{{"Backspace", Key::Backspace},
                                                                 {"Delete", Key::Delete},
                                                                 {"Left", Key::Left},
                                                                 {"Right", Key::Right},
                                                                 {"Home", Key::Home},
                                                                 {"End", Key::End},
                                                                 {"Enter", Key::Enter},
                                                                 {"Escape", Key::Escape},
                                                                 {"Tab", Key::Tab}}};
constexpr std::array<std::pair<std::string_view, PointerInput::Phase>, 3> kPhases{
    {{"press", PointerInput::Phase::Press},
     {"move", PointerInput::Phase::Move},
     {"release", PointerInput::Phase::Release}}};

[[noreturn]] void Refuse(const std::string& reason) { throw std::runtime_error(reason); }

int NonNegativeInt(const Json& entry, const char* name, int fallback, int most) {
    if (!entry.contains(name)) return fallback;
    const Json& value = entry[name];
    if (!value.is_number_integer() || value.get<long>() < 0 || value.get<long>() > most)
        Refuse(std::string("\"") + name + "\" must be a whole number from 0 to " + std::to_string(most));
    return value.get<int>();
}

std::vector<platform::InputRecord> RecordsOf(const Json& entry) {
    std::vector<std::string> actions;
    for (const char* action : {"press", "move", "release", "text", "key"})
        if (entry.contains(action)) actions.emplace_back(action);
    if (actions.size() != 1) Refuse("an entry needs one of \"press\", \"move\", \"release\", \"text\" or \"key\"");
    const std::string& action = actions.front();
    const Json& value = entry[action];
    for (const auto& [name, phase] : kPhases) {
        if (action != name) continue;
        if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number())
            Refuse("\"" + action + "\" must be a position [x, y] in screen pixels");
        return {PointerInput{phase,
                             NonNegativeInt(entry, "pointer", 0, 9),
                             NonNegativeInt(entry, "button", 0, 2),
                             {value[0].get<float>(), value[1].get<float>()}}};
    }
    if (entry.contains("pointer") || entry.contains("button"))
        Refuse("\"pointer\" and \"button\" go with \"press\", \"move\" and \"release\"");
    if (action == "text") {
        if (!value.is_string()) Refuse("\"text\" must be a string");
        return {platform::TextInput{value.get<std::string>()}};
    }
    for (const auto& [name, key] : kKeys)
        if (value.is_string() && value.get<std::string>() == name)
            return {platform::KeyInput{key, true}, platform::KeyInput{key, false}};
    std::string names;
    for (const auto& [name, key] : kKeys) names += (names.empty() ? "" : ", ") + std::string(name);
    Refuse("\"key\" must be one of " + names);
}

}  // namespace

InputReplay InputReplay::Load(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) Refuse("--input " + file + ": cannot read the file");
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    Json list;
    try {
        list = Json::parse(text, nullptr, true, true);
    } catch (const Json::parse_error& e) {
        // Its text without the library's tag: "parse error at line 2, column 3: ..."
        const std::string_view what = e.what();
        Refuse("--input " + file + ": " + std::string(what.substr(what.find(']') + 2)));
    }
    if (!list.is_array()) Refuse("--input " + file + ": the file must be an array of entries");

    InputReplay replay;
    std::optional<long> lastFrame;
    std::optional<double> lastTime;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& entry = list[i];
        try {
            if (!entry.is_object()) Refuse("an entry must be an object");
            for (const auto& [name, value] : entry.items())
                if (name != "frame" && name != "time" && name != "pointer" && name != "button" && name != "press" &&
                    name != "move" && name != "release" && name != "text" && name != "key")
                    Refuse("unknown field \"" + name + "\"");
            Entry parsed;
            if (entry.contains("frame") == entry.contains("time"))
                Refuse("an entry needs either \"frame\" or \"time\"");
            if (entry.contains("frame")) {
                const Json& frame = entry["frame"];
                if (!frame.is_number_integer() || frame.get<long>() < 1)
                    Refuse("\"frame\" must be a whole number from 1");
                parsed.frame = frame.get<long>();
                if (lastFrame && *parsed.frame < *lastFrame) Refuse("its frame comes before an earlier entry's");
                lastFrame = parsed.frame;
            } else {
                const Json& time = entry["time"];
                if (!time.is_number() || time.get<double>() < 0) Refuse("\"time\" must be seconds from 0");
                parsed.time = time.get<double>();
                if (lastTime && parsed.time < *lastTime) Refuse("its time comes before an earlier entry's");
                lastTime = parsed.time;
            }
            parsed.records = RecordsOf(entry);
            replay.mEntries.push_back(std::move(parsed));
        } catch (const std::runtime_error& e) {
            Refuse("--input " + file + ": entry " + std::to_string(i + 1) + ": " + e.what());
        }
    }
    return replay;
}

void InputReplay::PushDue(long frame, double time, platform::Input& input) {
    for (; mNext < mEntries.size(); ++mNext) {
        Entry& entry = mEntries[mNext];
        const bool due = entry.frame ? *entry.frame <= frame : entry.time <= time + platform::kTimeEpsilon;
        if (!due) return;
        for (auto& record : entry.records) input.Push(std::move(record));
    }
}

}  // namespace host
