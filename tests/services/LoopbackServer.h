#pragma once
// A real HTTP server on 127.0.0.1 for the services tests, on a free port, serving from its own thread. Handlers
// that stall poll `stopping` so the server can always shut down promptly.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "support/ClosedPort.h"

namespace lip::test {

class LoopbackServer {
public:
    LoopbackServer() = default;
    ~LoopbackServer() { Stop(); }

    httplib::Server& server() { return server_; }

    // Binds and starts serving; call after adding the handlers.
    void Start() {
        // One request per connection: a kept-alive connection would hold the server's shutdown for seconds.
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        for (int i = 0; i < 500 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    void Stop() {
        stopping = true;
        if (thread_.joinable()) {
            server_.stop();
            thread_.join();
        }
    }
    int port() const { return port_; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    // A handler that never answers until the server stops.
    void Stall() {
        while (!stopping) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    std::atomic<bool> stopping{false};

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace lip::test
