#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace host::test {

// The gamepack executable run as a child process, with its standard output
// and standard error read through pipes, or standard error on a terminal of
// its own. A child still running when the object goes away is killed.
class GamepackProcess {
public:
    struct Result {
        int status = -1;  // the exit status, or 128 + the signal that ended it
        std::string out;
        std::string err;

        // Whether standard error is one line "gamepack: <reason>".
        bool OneReason() const;
    };

    explicit GamepackProcess(const std::vector<std::string>& args, bool stderrOnTerminal = false);
    ~GamepackProcess();
    GamepackProcess(const GamepackProcess&) = delete;
    GamepackProcess& operator=(const GamepackProcess&) = delete;

    static Result Run(const std::vector<std::string>& args, bool stderrOnTerminal = false);

    // The next line of standard output without its line feed; empty once the
    // output has ended.
    std::string ReadLine();

    // Keeps reading both outputs, so that the child never blocks on them,
    // until done() holds (true) or the time is up (false).
    bool ReadUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);
    // What standard error has held so far.
    const std::string& ErrorSoFar() const { return mErrText; }

    void Signal(int signal);

    // Reads both outputs to their end and reaps the child. Throws when the
    // child does not finish in time.
    Result Wait();

private:
    // Reads what arrives within the deadline; false when nothing was open or
    // the deadline passed.
    bool Pump(int timeoutMs);

    pid_t mPid = -1;
    int mOut = -1;
    int mErr = -1;
    std::string mOutText;
    std::string mErrText;
};

}  // namespace host::test
