#pragma once
// Web image download: fetches a picture over http or https and decodes it
// (PNG, JPEG, WebP), without a thread of its own and without ever blocking a
// frame. Transfers run on libcurl's multi interface, which the engine polls
// once a frame (in the input phase); a finished download's callback runs
// there, on the main loop.
//
//   engine.system<WebImages>().request(url, [](std::optional<Picture> p) {
//     if (p) image->sprite = store.add(std::move(*p));   // nullopt: failed, already logged
//   });
//
// Every failure (an address that is not http or https, a connection error, an
// HTTP status other than 2xx, a body over the size limit, the time limit, too
// many redirects, bytes that are not a picture) logs exactly one warning naming
// the address and the reason, and hands nullopt to the callback. Nothing is
// retried. A refused address is answered on the next poll too, so a callback
// never runs inside request().

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Engine.h"
#include "platform/device/Picture.h"

namespace cb {

class WebImages final : public Subsystem {
 public:
  struct Limits {
    std::size_t maxBytes = 4u << 20;  ///< Largest body accepted, bytes. [Limit: > 0]
    float seconds = 15.f;             ///< Whole transfer, real seconds. [Limit: > 0]
    float connectSeconds = 5.f;       ///< Connecting alone. [Limit: > 0]
    long maxRedirects = 3;            ///< Redirects followed. [Limit: >= 0]
  };
  using Done = std::function<void(std::optional<Picture>)>;

  explicit WebImages(Engine& engine);
  ~WebImages() override;

  Limits& limits() { return limits_; }

  /// Why an address is not fetched (empty when it is an http or https address with a host).
  static std::string refusal(std::string_view url);

  /// Starts a download; `done` runs on a later poll. Returns the request's id.
  int request(const std::string& url, Done done);
  /// Drops a request; its callback never runs.
  void cancel(int id);
  /// Requests whose callback has not run yet.
  std::size_t pending() const { return transfers_.size() + refused_.size(); }

  /// Moves the transfers on and finishes the completed ones. The engine calls it once a frame.
  void poll();

  int order() const override { return -40; }
  void readInput() override { poll(); }

 private:
  struct Transfer;
  void finish(Transfer& t, int curlCode);

  Limits limits_;
  void* multi_ = nullptr;  // CURLM*
  std::map<int, std::unique_ptr<Transfer>> transfers_;
  std::map<int, std::pair<std::string, Done>> refused_;  // answered on the next poll
  int nextId_ = 1;
};

}  // namespace cb
