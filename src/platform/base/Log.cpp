#include "platform/base/Log.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace host::platform {
namespace {

struct LogState {
    std::mutex mutex;
    std::vector<std::shared_ptr<LogSink>> sinks{std::make_shared<ConsoleSink>()};
    LogLevel minimum = LogLevel::Info;
};

LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    if (level < state.minimum) return;
    for (auto& sink : state.sinks) sink->Write(level, message);
}

void Log::SetMinimumLevel(LogLevel level) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.minimum = level;
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.sinks.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    std::erase(state.sinks, sink);
}

void Log::ClearSinks() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.sinks.clear();
}

std::string_view Log::LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

void ConsoleSink::Write(LogLevel level, std::string_view message) {
    std::FILE* out = level == LogLevel::Info ? stdout : stderr;
    auto name = Log::LevelName(level);
    std::fprintf(out, "[%.*s] %.*s\n", static_cast<int>(name.size()), name.data(),
                 static_cast<int>(message.size()), message.data());
    std::fflush(out);
}

FileSink::FileSink(const std::string& path) : mFile(std::fopen(path.c_str(), "a")) {
    if (!mFile) throw std::runtime_error("cannot open log file: " + path);
}

FileSink::~FileSink() { std::fclose(mFile); }

void FileSink::Write(LogLevel level, std::string_view message) {
    auto name = Log::LevelName(level);
    std::fprintf(mFile, "%.*s: %.*s\n", static_cast<int>(name.size()), name.data(),
                 static_cast<int>(message.size()), message.data());
    std::fflush(mFile);
}

void CaptureSink::Write(LogLevel level, std::string_view message) {
    std::lock_guard lock(mMutex);
    mLines.push_back({level, std::string(message)});
}

std::vector<CaptureSink::Line> CaptureSink::Lines() const {
    std::lock_guard lock(mMutex);
    return mLines;
}

std::vector<std::string> CaptureSink::Texts() const {
    std::lock_guard lock(mMutex);
    std::vector<std::string> texts;
    texts.reserve(mLines.size());
    for (auto& line : mLines) texts.push_back(line.text);
    return texts;
}

bool CaptureSink::Contains(std::string_view text) const {
    std::lock_guard lock(mMutex);
    return std::any_of(mLines.begin(), mLines.end(),
                       [&](const Line& line) { return line.text == text; });
}

void CaptureSink::Clear() {
    std::lock_guard lock(mMutex);
    mLines.clear();
}

ScopedCapture::ScopedCapture() : mSink(std::make_shared<CaptureSink>()) { Log::AddSink(mSink); }

ScopedCapture::~ScopedCapture() { Log::RemoveSink(mSink); }

}  // namespace host::platform
