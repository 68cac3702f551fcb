/*
 * Serves in-memory files over HTTP/1.0 to clients on this machine, with no thread and no waiting.
 * Once open() has a listener, each poll() accepts waiting clients, reads what has arrived, lets
 * answer() build the whole response in the connection's out buffer, sends what the socket takes
 * and closes finished connections. The answered flag and the sent count carry a connection over to
 * the next poll, so a slow client is served across several calls.
 */
#include "platform/device/LoopbackFileServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <spdlog/spdlog.h>

namespace cb {

namespace {

constexpr std::size_t kMaxHead = 8 * 1024;
constexpr auto kIdle = std::chrono::seconds(5);

// For HEAD the body is left out, but Content-Length still gives its size, as HTTP asks.
std::string response(int status, const char* reason, const std::string& type, const std::string& body, bool head) {
  std::string r = "HTTP/1.0 " + std::to_string(status) + " " + reason + "\r\nContent-Type: " + type +
                  "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
  if (!head) r += body;
  return r;
}

}  // namespace

LoopbackFileServer::~LoopbackFileServer() {
  for (Connection& c : connections_) ::close(c.fd);
  if (listener_ >= 0) ::close(listener_);
}

bool LoopbackFileServer::open() {
  if (listener_ >= 0) return true;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    spdlog::error("picture server: no socket: {}", std::strerror(errno));
    return false;
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;  // any free port
  socklen_t len = sizeof addr;
  // getsockname writes the port the system chose back into addr, where port_ is read from below.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    spdlog::error("picture server: cannot listen on 127.0.0.1: {}", std::strerror(errno));
    ::close(fd);
    return false;
  }
  // Set only after all the steps succeeded, because running(), baseUrl() and poll() go by
  // listener_ >= 0.
  listener_ = fd;
  port_ = ntohs(addr.sin_port);
  spdlog::debug("picture server: listening at {}", baseUrl());
  return true;
}

std::string LoopbackFileServer::baseUrl() const {
  return listener_ < 0 ? std::string() : "http://127.0.0.1:" + std::to_string(port_);
}

void LoopbackFileServer::poll() {
  if (listener_ < 0) return;
  const auto now = std::chrono::steady_clock::now();
  // 1. New connections.
  for (;;) {
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) break;
    connections_.push_back({fd, {}, {}, 0, false, now});
  }
  // 2. Read requests, write answers.
  for (Connection& c : connections_) {
    char buf[4096];
    while (!c.answered) {
      const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
      if (n > 0) {
        c.in.append(buf, std::size_t(n));
        c.lastActivity = now;
        if (c.in.find("\r\n\r\n") != std::string::npos || c.in.size() > kMaxHead) answer(c);
      } else {
        // With out still empty, the "all sent" test below holds as 0 >= 0, so the connection is
        // closed in this same poll.
        if (n == 0) c.answered = true;  // the client went away before asking
        break;
      }
    }
    while (c.sent < c.out.size()) {
      const ssize_t n = ::send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
      if (n <= 0) {
        // Counts the answer as sent, so that a broken connection is closed below instead of tried
        // again.
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) c.sent = c.out.size();
        break;
      }
      c.sent += std::size_t(n);
      c.lastActivity = now;
    }
  }
  // 3. Close the finished and the idle ones.
  std::erase_if(connections_, [now](Connection& c) {
    const bool done = (c.answered && c.sent >= c.out.size()) || now - c.lastActivity > kIdle;
    if (done) ::close(c.fd);
    return done;
  });
}

void LoopbackFileServer::answer(Connection& c) {
  c.answered = true;
  // A head that ends within the read that crossed the limit is still served: 8000 bytes plus a
  // 1000-byte read holding the blank line passes.
  if (c.in.size() > kMaxHead && c.in.find("\r\n\r\n") == std::string::npos) {
    c.out = response(431, "Request Header Fields Too Large", "text/plain", "request head too large\n", false);
    return;
  }
  const std::string line = c.in.substr(0, c.in.find("\r\n"));
  const std::size_t sp1 = line.find(' ');
  const std::size_t sp2 = sp1 == std::string::npos ? sp1 : line.find(' ', sp1 + 1);
  const std::string method = line.substr(0, sp1);
  // For "GET /a HTTP/1.0" sp1 is 3 and sp2 is 6, so 2 characters are taken: "/a". Without a second
  // space the count is huge and substr stops at the end of the line.
  std::string path = sp1 == std::string::npos ? "" : line.substr(sp1 + 1, sp2 - sp1 - 1);
  path = path.substr(0, path.find_first_of("?#"));
  const bool head = method == "HEAD";
  if (method != "GET" && !head) {
    c.out = response(405, "Method Not Allowed", "text/plain", "GET only\n", false);
    return;
  }
  const auto it = files_.find(path);
  if (it == files_.end()) {
    c.out = response(404, "Not Found", "text/plain", "not found\n", head);
    return;
  }
  c.out = response(200, "OK", it->second.contentType, it->second.body, head);
}

}  // namespace cb
