#pragma once
// An HTTP server for download tests on 127.0.0.1 and an ephemeral port, running
// on its own thread for the life of the object. Handlers that wait (a slow
// server) must watch stopping() so that the server can stop promptly.

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <httplib.h>

namespace cb::test {

class LocalHttpServer {
 public:
  httplib::Server server;

  /// Call after adding the handlers.
  void open() {
    server.set_keep_alive_max_count(1);  // one request a connection, so that stopping never waits on an idle one
    port_ = server.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("test server: cannot bind 127.0.0.1");
    // The socket listens from bind on, so a request made before the thread runs waits in the queue.
    thread_ = std::thread([this] { server.listen_after_bind(); });
    // Stopping a server whose loop has not begun does nothing, so wait for the loop.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!server.is_running() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LocalHttpServer() {
    stopping_ = true;
    server.stop();
    if (thread_.joinable()) thread_.join();
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  bool stopping() const { return stopping_; }
  /// Waits up to `seconds`, or less when the server stops.
  void nap(double seconds) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!stopping_ && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

 private:
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
};

}  // namespace cb::test
