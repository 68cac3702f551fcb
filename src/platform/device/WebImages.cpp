/*
 * Downloads pictures on libcurl's multi interface, one Transfer per accepted request, all driven
 * from poll(). request() either queues a refused address in refused_ or starts an easy handle and
 * keeps its Transfer in transfers_; both draw on the same id counter. poll() answers the refused
 * ones, moves the transfers on and passes the completed ones to finish(), which frees the handle,
 * decodes the body and runs the callback. libcurl holds raw pointers into a Transfer, so it must
 * stay alive and in place until its handle is cleaned up.
 */
#include "platform/device/WebImages.h"

#include <cctype>
#include <mutex>
#include <vector>

#include <curl/curl.h>
#include <spdlog/spdlog.h>

#include "platform/store/ProfileText.h"

namespace cb {

namespace {

void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Only text is lowered, so prefix must be given in lower case; a scheme written in capitals then
// matches too.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

struct WebImages::Transfer {
  int id = 0;
  std::string url;
  Done done;
  CURL* easy = nullptr;
  std::vector<std::uint8_t> body;
  std::size_t maxBytes = 0;
  bool tooLarge = false;
  char error[CURL_ERROR_SIZE] = {};

  static std::size_t write(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    // A body of exactly maxBytes is accepted. With the default of 4,194,304 and 4,194,000 bytes
    // held, a chunk of 304 still fits and one of 305 stops the transfer before anything of it is
    // stored.
    if (t->body.size() + n > t->maxBytes) {
      t->tooLarge = true;
      return 0;  // stops the transfer
    }
    t->body.insert(t->body.end(), data, data + n);
    return n;
  }
};

WebImages::WebImages(Engine&) {
  initCurlOnce();
  multi_ = curl_multi_init();
}

WebImages::~WebImages() {
  // Easy handles leave the multi handle and are freed before it is, the order libcurl asks for;
  // callbacks of unfinished requests are dropped without a call.
  for (auto& [id, t] : transfers_) {
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
    curl_easy_cleanup(t->easy);
  }
  transfers_.clear();
  curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

std::string WebImages::refusal(std::string_view url) {
  std::string_view rest;
  if (startsWithNoCase(url, "https://"))
    rest = url.substr(8);
  else if (startsWithNoCase(url, "http://"))
    rest = url.substr(7);
  else
    return "only http:// and https:// addresses are downloaded";
  for (const char c : url) {
    // Unsigned, so bytes of 0x80 and up, as in UTF-8 text, are not negative and do not count as
    // control characters.
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f) return "the address holds a space or a control character";
  }
  // The host part ends at the first /, ? or #; when the address has none of them, find_first_of
  // gives npos and the whole rest is taken.
  if (rest.substr(0, rest.find_first_of("/?#")).empty()) return "the address names no host";
  return {};
}

int WebImages::request(const std::string& url, Done done) {
  const int id = nextId_++;
  if (const std::string why = refusal(url); !why.empty()) {
    spdlog::warn("image download '{}' refused: {}", displayBytes(url), why);
    refused_.emplace(id, std::make_pair(url, std::move(done)));
    return id;
  }
  auto t = std::make_unique<Transfer>();
  t->id = id;
  t->url = url;
  t->done = std::move(done);
  t->maxBytes = limits_.maxBytes;
  CURL* e = t->easy = curl_easy_init();
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are held to the same two protocols, since refusal() sees only the first address.
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, limits_.maxRedirects);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, long(limits_.seconds * 1000.f));
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(limits_.connectSeconds * 1000.f));
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits_.maxBytes));
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(e, CURLOPT_USERAGENT, "castlebattle/" CB_VERSION);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::write);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
  curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
  curl_multi_add_handle(static_cast<CURLM*>(multi_), e);
  // Moving the unique_ptr leaves the Transfer where it is, so the pointers given to libcurl above
  // stay valid.
  transfers_.emplace(id, std::move(t));
  spdlog::debug("image download {} started: {}", id, url);
  return id;
}

void WebImages::cancel(int id) {
  refused_.erase(id);
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return;
  curl_multi_remove_handle(static_cast<CURLM*>(multi_), it->second->easy);
  curl_easy_cleanup(it->second->easy);
  transfers_.erase(it);
}

void WebImages::poll() {
  // 1. Refused addresses are answered first, in the order asked.
  while (!refused_.empty()) {
    // Taken out of the map before the call, because the callback may itself call request() or
    // cancel().
    auto node = refused_.extract(refused_.begin());
    if (node.mapped().second) node.mapped().second(std::nullopt);
  }
  if (transfers_.empty()) return;
  // 2. Move every transfer on as far as it goes without waiting.
  int running = 0;
  curl_multi_perform(static_cast<CURLM*>(multi_), &running);
  // 3. Finish the ones that are done.
  int left = 0;
  while (CURLMsg* m = curl_multi_info_read(static_cast<CURLM*>(multi_), &left)) {
    if (m->msg != CURLMSG_DONE) continue;
    Transfer* t = nullptr;
    curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &t);
    if (t) finish(*t, int(m->data.result));
  }
}

void WebImages::finish(Transfer& t, int curlCode) {
  // Take the transfer off the list before its callback runs: the callback may start another.
  auto node = transfers_.extract(t.id);
  std::unique_ptr<Transfer> owned = std::move(node.mapped());
  long status = 0;
  // The status belongs to the handle and must be read before the cleanup below.
  curl_easy_getinfo(owned->easy, CURLINFO_RESPONSE_CODE, &status);
  curl_multi_remove_handle(static_cast<CURLM*>(multi_), owned->easy);
  curl_easy_cleanup(owned->easy);
  owned->easy = nullptr;

  std::string why;
  const auto code = CURLcode(curlCode);
  // Tested first: when write() stops a transfer, libcurl reports a plain write error, which would
  // hide the real reason.
  if (owned->tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    why = "the body is larger than the limit of " + std::to_string(limits_.maxBytes) + " bytes";
  } else if (code == CURLE_OPERATION_TIMEDOUT) {
    why = "no complete answer within " + fmt::format("{:g}", limits_.seconds) + " s";
  } else if (code == CURLE_TOO_MANY_REDIRECTS) {
    why = "more than " + std::to_string(limits_.maxRedirects) + " redirects";
  } else if (code != CURLE_OK) {
    why = owned->error[0] ? std::string(owned->error) : std::string(curl_easy_strerror(code));
  } else if (status < 200 || status > 299) {
    // libcurl counts a 404 as a completed transfer, so the status needs a test of its own.
    why = "the server answered HTTP " + std::to_string(status);
  }
  std::optional<Picture> picture;
  if (why.empty()) {
    picture = Picture::decode(owned->body, why);
    if (picture) why.clear();
  }
  if (picture)
    spdlog::debug("image download {} done: {} ({} × {})", owned->id, owned->url, picture->width, picture->height);
  else
    spdlog::warn("image download '{}' failed: {}", owned->url, why);
  if (owned->done) owned->done(std::move(picture));
}

}  // namespace cb
