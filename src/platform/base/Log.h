#pragma once

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace host::platform {

enum class LogLevel { Info, Warning, Error };

// A destination for log lines. Sinks receive the message text unchanged.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view message) = 0;
};

// The process-wide log. Any thread may write; sinks are called under a lock,
// one call per message.
class Log {
public:
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }
    static void Write(LogLevel level, std::string_view message);

    // Lines below this level are dropped before reaching any sink.
    static void SetMinimumLevel(LogLevel level);

    static void AddSink(std::shared_ptr<LogSink> sink);
    static void RemoveSink(const std::shared_ptr<LogSink>& sink);
    static void ClearSinks();

    static std::string_view LevelName(LogLevel level);
};

// Info to standard output, warnings and errors to standard error, each line
// prefixed with its level.
class ConsoleSink final : public LogSink {
public:
    void Write(LogLevel level, std::string_view message) override;
};

// Appends "<level>: <message>" lines to a file.
class FileSink final : public LogSink {
public:
    explicit FileSink(const std::string& path);
    ~FileSink() override;
    void Write(LogLevel level, std::string_view message) override;

private:
    std::FILE* mFile;
};

// Keeps every line in memory; tests assert on it.
class CaptureSink final : public LogSink {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };

    void Write(LogLevel level, std::string_view message) override;

    std::vector<Line> Lines() const;
    std::vector<std::string> Texts() const;
    bool Contains(std::string_view text) const;
    void Clear();

private:
    mutable std::mutex mMutex;
    std::vector<Line> mLines;
};

// Adds a capture sink for the lifetime of the object.
class ScopedCapture {
public:
    ScopedCapture();
    ~ScopedCapture();
    ScopedCapture(const ScopedCapture&) = delete;
    ScopedCapture& operator=(const ScopedCapture&) = delete;

    CaptureSink& operator*() const { return *mSink; }
    CaptureSink* operator->() const { return mSink.get(); }

private:
    std::shared_ptr<CaptureSink> mSink;
};

}  // namespace host::platform
