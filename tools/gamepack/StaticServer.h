#pragma once

#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace host::gamepack {

// Serves the files of one folder over HTTP, as the content and config
// servers do: the path alone picks the file (the host's "?r=" cache breaker
// is ignored), paths that would leave the folder are refused with 403, and
// each request is logged on one line of standard error. A POST to /echo is
// answered with its body.
class StaticServer {
public:
    // Binds at once (port 0: any free port); failures throw std::runtime_error.
    StaticServer(const std::filesystem::path& root, const std::string& host, int port);

    ~StaticServer();

    int Port() const { return mPort; }

    // Serves until SIGINT or SIGTERM; calls listening once it accepts.
    void Run(const std::function<void()>& listening);
    // Serves on a thread of its own until Stop, or until the object goes.
    void Start();
    void Stop();

private:
    void Serve(const httplib::Request& request, httplib::Response& response) const;
    static void LogRequest(const httplib::Request& request, const httplib::Response& response);

    std::filesystem::path mRoot;
    httplib::Server mServer;
    int mPort = 0;
    std::thread mListener;
    std::atomic<bool> mFinished{false};
};

}  // namespace host::gamepack
