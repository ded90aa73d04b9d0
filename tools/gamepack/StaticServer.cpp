#include "StaticServer.h"

#include "FolderPath.h"
#include "StopSignals.h"

#include <signal.h>

#include <chrono>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace host::gamepack {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t ChunkSize = std::size_t{64} << 10;

// Request lines come from outside: bytes that could steer a terminal are
// written as %XX.
std::string Printable(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            out += escaped;
        }
    }
    return out;
}

}  // namespace

StaticServer::StaticServer(const fs::path& root, const std::string& host, int port) {
    std::error_code error;
    mRoot = fs::canonical(root, error);
    if (error) throw std::runtime_error("cannot read " + root.string() + ": " + error.message());
    mServer.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        Serve(request, response);
    });
    // What a game's web requests need in development: a POST to /echo is
    // answered with its own body, kept to a mebibyte.
    mServer.Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content(request.body, "text/plain");
    });
    mServer.set_payload_max_length(std::size_t{1} << 20);
    mServer.set_logger(LogRequest);
    // The library's default adds SO_REUSEPORT, with which a second server on
    // the same port starts as well and the two share the requests at random.
    mServer.set_socket_options([](socket_t sock) {
        const int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    mPort = port == 0 ? mServer.bind_to_any_port(host) : (mServer.bind_to_port(host, port) ? port : -1);
    if (mPort < 0) throw std::runtime_error("cannot listen on " + host + " port " + std::to_string(port));
}

void StaticServer::Run(const std::function<void()>& listening) {
    // The signals are taken here, synchronously; every thread the server
    // starts inherits the mask.
    const sigset_t stops = BlockStopSignals();

    Start();
    listening();
    const timespec tick{0, 50'000'000};
    bool stopping = false;
    while (!stopping && !mFinished) stopping = sigtimedwait(&stops, nullptr, &tick) > 0;
    Stop();
    if (!stopping) throw std::runtime_error("the server stopped accepting connections");
}

void StaticServer::Start() {
    mListener = std::thread([this] {
        mServer.listen_after_bind();
        mFinished = true;
    });
}

void StaticServer::Stop() {
    if (!mListener.joinable()) return;
    // stop() is lost on a server that has not started listening yet, so it is
    // repeated until the listener has returned.
    while (!mFinished) {
        mServer.stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    mListener.join();
}

StaticServer::~StaticServer() { Stop(); }

void StaticServer::Serve(const httplib::Request& request, httplib::Response& response) const {
    // A NUL would cut the name short below the file system interface.
    if (FolderPath::Climbs(request.path) || request.path.find('\0') != std::string::npos) {
        response.status = 403;
        return;
    }
    std::error_code error;
    const auto file = fs::canonical(mRoot / fs::path(request.path).relative_path(), error);
    if (error) {
        response.status = 404;
        return;
    }
    if (!FolderPath::Contains(mRoot, file)) {  // a symbolic link out of the folder
        response.status = 403;
        return;
    }
    if (!fs::is_regular_file(file, error)) {
        response.status = 404;
        return;
    }
    const auto size = fs::file_size(file, error);
    auto stream = std::make_shared<std::ifstream>(file, std::ios::binary);
    if (error || !*stream) {
        response.status = 404;
        return;
    }
    const char* type = file.extension() == ".txt" ? "text/plain" : "application/octet-stream";
    response.set_content_provider(static_cast<std::size_t>(size), type,
                                  [stream](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                      std::string chunk(std::min(length, ChunkSize), '\0');
                                      stream->clear();
                                      stream->seekg(static_cast<std::streamoff>(offset));
                                      stream->read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
                                      if (stream->gcount() <= 0) return false;
                                      return sink.write(chunk.data(), static_cast<std::size_t>(stream->gcount()));
                                  });
}

void StaticServer::LogRequest(const httplib::Request& request, const httplib::Response& response) {
    const auto bytes = response.has_header("Content-Length") ? response.get_header_value("Content-Length") : "0";
    const auto line = Printable(request.method) + " " + Printable(request.target) + " " +
                      std::to_string(response.status) + " " + Printable(bytes) + "\n";
    std::fputs(line.c_str(), stderr);
}

}  // namespace host::gamepack
