#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace host::test {

// A program run as a child process, with its standard output and standard
// error read through pipes, or standard error on a terminal of its own. A
// child still running when the object goes away is killed, and so is its
// process group when it has one of its own.
class ChildProcess {
public:
    struct Options {
        std::string dir;                 // the working directory; empty: this one
        bool stderrOnTerminal = false;
        bool ownGroup = false;           // a process group of its own, as a shell's job
        std::vector<std::string> path;   // folders searched for commands before $PATH
    };
    struct Result {
        int status = -1;  // the exit status, or 128 + the signal that ended it
        std::string out;
        std::string err;

        // Whether standard error is one line "gamepack: <reason>".
        bool OneReason() const;
    };

    // argv[0] is the program's path.
    ChildProcess(const std::vector<std::string>& argv, const Options& options);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The next line of standard output without its line feed; empty once the
    // output has ended.
    std::string ReadLine();

    // Keeps reading both outputs, so that the child never blocks on them,
    // until done() holds (true) or the time is up (false).
    bool ReadUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);
    // What standard output (less the lines ReadLine took) and standard error
    // have held so far.
    const std::string& OutputSoFar() const { return mOutText; }
    const std::string& ErrorSoFar() const { return mErrText; }

    void Signal(int signal);
    // What Ctrl-C on a terminal does: SIGINT to the child's process group.
    void Interrupt();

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
    pid_t mGroup = 0;  // the child's own process group, when it has one
};

// The gamepack executable of this build as a child process.
class GamepackProcess : public ChildProcess {
public:
    explicit GamepackProcess(const std::vector<std::string>& args, bool stderrOnTerminal = false);

    static Result Run(const std::vector<std::string>& args, bool stderrOnTerminal = false);
};

}  // namespace host::test
