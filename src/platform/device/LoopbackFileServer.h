#pragma once
// A tiny HTTP server on 127.0.0.1 (an ephemeral port) that serves a fixed set
// of files from memory, moved on by poll() from the frame loop: non-blocking
// sockets, no thread. The desktop channel simulator serves its simulated
// native advert's pictures with it, so that they travel the same road as a
// real advert's pictures (WebImages).
//
// GET and HEAD only; anything else gets 405, an unknown path 404, a request
// head over 8 KiB 431. A connection idle for 5 s is closed.

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace cb {

class LoopbackFileServer {
 public:
  struct File {
    std::string contentType;
    std::string body;
  };

  LoopbackFileServer() = default;
  ~LoopbackFileServer();
  LoopbackFileServer(const LoopbackFileServer&) = delete;
  LoopbackFileServer& operator=(const LoopbackFileServer&) = delete;

  /// Serves `body` at `path` (starting with "/").
  void add(const std::string& path, File file) { files_[path] = std::move(file); }
  /// Opens the listening socket; false with the reason logged when it cannot.
  bool open();
  bool running() const { return listener_ >= 0; }
  /// "http://127.0.0.1:PORT"; empty while not running.
  std::string baseUrl() const;

  /// Accepts, reads and answers as far as possible without waiting.
  void poll();
  std::size_t connections() const { return connections_.size(); }

 private:
  struct Connection {
    int fd = -1;
    std::string in;
    std::string out;
    std::size_t sent = 0;
    bool answered = false;
    std::chrono::steady_clock::time_point lastActivity;
  };
  void answer(Connection& c);

  std::map<std::string, File> files_;
  std::vector<Connection> connections_;
  int listener_ = -1;
  int port_ = 0;
};

}  // namespace cb
