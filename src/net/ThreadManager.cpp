#include "net/ThreadManager.h"

#include <chrono>
#include <map>
#include <ranges>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/HostLog.h"
#include "core/NotiConst.h"
#include "platform/device/Device.h"
#include "platform/io/PackageReader.h"
#include "platform/io/ZipReader.h"
#include "platform/lua/TypeBuilder.h"
#include "util/Zip.h"

namespace host {
namespace {

constexpr std::size_t kBufferSize = 2048;  // what the unpacking asks for; it copies in larger pieces
constexpr const char* kMapFile = "map.txt";

std::string TextOf(const std::any& value) {
    if (const auto* text = std::any_cast<std::string>(&value)) return *text;
    if (const auto* text = std::any_cast<const char*>(&value)) return *text;
    throw std::invalid_argument("an event parameter is not a text");
}

// "map.txt": lines of "name in the cache|name in the archive", read as a map
// from the archive name to the cache name. Blank lines are passed over.
std::map<std::string, std::string> ReadMap(std::string_view text) {
    std::map<std::string, std::string> map;
    int number = 0;
    for (const auto part : std::views::split(text, '\n')) {
        ++number;
        std::string_view line(part.begin(), part.end());
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.empty()) continue;
        const auto bar = line.find('|');
        if (bar == std::string_view::npos)
            throw std::runtime_error(std::string(kMapFile) + " line " + std::to_string(number) + " has no '|'");
        const auto archiveName = line.substr(bar + 1);
        map[std::string(archiveName.substr(0, archiveName.find('|')))] = std::string(line.substr(0, bar));
    }
    return map;
}

}  // namespace

HOST_DESCRIBE(ThreadManager) {}

void ThreadManager::AddEvent(ThreadEvent ev, std::function<void(const NotiData&)> func) {
    std::lock_guard lock(m_lockObject);
    this->func = std::move(func);
    events.push({std::move(ev), platform::BackgroundWork::Of(GetEngine()).Begin()});
}

void ThreadManager::Start() {
    thread = std::jthread([this](std::stop_token stop) { Loop(stop); });
}

void ThreadManager::OnDestroy() {
    thread.request_stop();
    if (thread.joinable()) thread.join();
}

void ThreadManager::Loop(const std::stop_token& stop) {
    while (!stop.stop_requested()) {
        {
            std::lock_guard lock(m_lockObject);
            if (!events.empty()) {
                auto [ev, running] = std::move(events.front());
                events.pop();
                try {
                    Process(ev);
                } catch (const std::exception& e) {  // a callback that threw
                    LogError(ev.Key + ": " + e.what());
                }
                running.reset();
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void ThreadManager::Process(ThreadEvent& ev) {
    const bool stream = ev.Key == NotiConst::EXTRACT_STREAM;
    if (!stream && ev.Key != NotiConst::EXTRACT_FILE) return;
    // The finish report says whether the whole archive was unpacked, so that
    // a failed unpacking is not recorded as done.
    bool unpacked = true;
    try {
        if (stream)
            ExtractStream(ev);
        else
            ExtractFile(ev);
    } catch (const std::exception& e) {
        LogError(ev.Key + " failed: " + e.what());
        unpacked = false;
    }
    OnSyncEvent(NotiData(NotiConst::EXTRACT_FINISH, unpacked));
}

void ThreadManager::ExtractStream(const ThreadEvent& ev) {
    const std::string archive = TextOf(ev.evParams.at(0));
    const std::string destination = TextOf(ev.evParams.at(1));
    const platform::PackageReader package(platform::Device::Facts().packageRoot);
    const auto map = ReadMap(package.ReadFile(kMapFile));
    auto stream = platform::ZipReader::OpenFile(package.FullPath(archive));
    Zip::UnZipDirectory(stream, destination, map, [this](float progress) { OnExtractUpdate(progress); },
                        kBufferSize);
}

void ThreadManager::ExtractFile(ThreadEvent& ev) {
    auto* bytes = std::any_cast<std::string>(&ev.evParams.at(0));
    if (!bytes) throw std::invalid_argument("the archive is not a byte string");
    const std::string destination = TextOf(ev.evParams.at(1));
    auto stream = platform::ZipReader::OpenBytes(std::move(*bytes));
    Zip::UnZipDirectory(stream, destination, {}, [this](float progress) { OnExtractUpdate(progress); }, kBufferSize);
}

void ThreadManager::OnExtractUpdate(float progress) { OnSyncEvent(NotiData(NotiConst::EXTRACT_UPDATE, progress)); }

void ThreadManager::OnSyncEvent(const NotiData& data) {
    if (func) func(data);
}

}  // namespace host
