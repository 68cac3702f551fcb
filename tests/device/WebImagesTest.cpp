// Web image download against a server on 127.0.0.1 made here: pictures that
// arrive decode; every kind of failure hands back nothing with one warning.

#include <chrono>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "ads/AdTestSupport.h"
#include "device/LocalHttpServer.h"
#include "device/PictureFiles.h"
#include "platform/device/Picture.h"
#include "platform/device/WebImages.h"

namespace cb::test {
namespace {

// Downloads pictures over HTTP from a server the fixture starts for each test, and checks what
// reaches the callback. SetUp sets tight limits, registers routes for good and bad answers, then
// opens the server. fetch() turns the asynchronous request into a plain result by running frames
// until the callback fires. The download tests then look at decoded pixels or at the warnings in
// the captured log. The decoder test at the end needs no server and hands bytes straight to
// Picture.
class WebImagesTest : public ::testing::Test {
 protected:
  // Declared before the engine, so it is constructed first and destroyed last, and the engine's
  // whole life falls within its own.
  LogLines log;
  TestEngine te;
  WebImages& web = te.engine.system<WebImages>();
  // The last member is destroyed first, so the server's thread is joined while the engine and the
  // log still exist.
  LocalHttpServer http;

  void SetUp() override {
    // Small limits that the routes below overrun quickly: a 4 s wait against 1 s, over 200 KiB
    // against 64 KiB, and an endless loop against 2 redirects. /moved.png needs one redirect and
    // stays within them.
    web.limits().seconds = 1.0f;
    web.limits().maxBytes = 64 * 1024;
    web.limits().maxRedirects = 2;
    auto& s = http.server;
    s.Get("/red.png", [](const httplib::Request&, httplib::Response& r) { r.set_content(pngBytes(8, 4), "image/png"); });
    s.Get("/blue.webp", [](const httplib::Request&, httplib::Response& r) { r.set_content(webpBytes(6, 3), "image/webp"); });
    s.Get("/moved.png", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/red.png"); });
    s.Get("/loop", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/loop"); });
    s.Get("/missing.png", [](const httplib::Request&, httplib::Response& r) { r.status = 404; r.set_content("no", "text/plain"); });
    // The body starts with a whole PNG, so the refusal has to come from its size and not from its
    // format.
    s.Get("/huge.png", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(pngBytes(8, 4) + std::string(200 * 1024, 'x'), "image/png");
    });
    // nap() returns early once the server is stopping, so tearing down the fixture does not wait
    // out the 4 s.
    s.Get("/slow.png", [this](const httplib::Request&, httplib::Response& r) {
      http.nap(4.0);
      r.set_content(pngBytes(8, 4), "image/png");
    });
    // The header claims a PNG, so the expected "not a PNG, JPEG or WebP" shows that the bytes
    // decide.
    s.Get("/text.png", [](const httplib::Request&, httplib::Response& r) { r.set_content("<html>not a picture</html>", "image/png"); });
    // url() is usable from here on, because open() is what binds the port.
    http.open();
  }

  /// Requests `url` and polls frame by frame (real time, so the time limit is real) until the answer.
  std::optional<Picture> fetch(const std::string& url) {
    bool answered = false;
    std::optional<Picture> got;
    web.request(url, [&](std::optional<Picture> p) {
      answered = true;
      got = std::move(p);
    });
    // An answer may arrive only while frames run, so a caller can finish its own setup after
    // request() returns.
    EXPECT_FALSE(answered) << "the callback must not run inside request()";
    // Far above the 1 s limit: a lost answer fails the test here instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!answered && std::chrono::steady_clock::now() < deadline) {
      te.frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(answered) << url;
    EXPECT_EQ(web.pending(), 0u);
    return got;
  }
  int warnings() const { return int(log.atLeast(spdlog::level::warn).size()); }
};

TEST_F(WebImagesTest, PngAndWebPArriveDecoded) {
  struct Case {
    const char* path;
    int w, h;
    std::uint8_t r, g, b;
  };
  // The redirected case expects the size and colour of /red.png, the picture it leads to.
  for (const Case& c : {Case{"/red.png", 8, 4, 200, 40, 30}, Case{"/blue.webp", 6, 3, 30, 60, 220},
                        Case{"/moved.png", 8, 4, 200, 40, 30}}) {
    SCOPED_TRACE(c.path);
    const std::optional<Picture> p = fetch(http.url(c.path));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->width, c.w);
    EXPECT_EQ(p->height, c.h);
    // Four bytes a pixel, so 8 x 4 gives 128. It is asserted because the lines below index into
    // the buffer.
    ASSERT_EQ(p->rgba.size(), std::size_t(c.w * c.h * 4));
    EXPECT_EQ(p->rgba[0], c.r);
    EXPECT_EQ(p->rgba[1], c.g);
    EXPECT_EQ(p->rgba[2], c.b);
  }
  EXPECT_EQ(warnings(), 0);
}

TEST_F(WebImagesTest, EachFailureGivesNothingAndOneWarning) {
  struct Case {
    std::string url;
    const char* reason;
  };
  const Case cases[] = {
      {http.url("/missing.png"), "HTTP 404"},
      {http.url("/huge.png"), "larger than the limit"},
      {http.url("/slow.png"), "within 1 s"},
      {http.url("/loop"), "redirects"},
      {"file:///etc/passwd", "only http:// and https://"},
      {"ftp://127.0.0.1/a.png", "only http:// and https://"},
      {http.url("/text.png"), "not a PNG, JPEG or WebP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // Cleared for each case, so that the one warning counted below belongs to this URL.
    log.clear();
    EXPECT_FALSE(fetch(c.url));
    const auto lines = log.atLeast(spdlog::level::warn);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
  }
}

TEST_F(WebImagesTest, ACancelledRequestNeverAnswers) {
  bool answered = false;
  const int id = web.request(http.url("/red.png"), [&](std::optional<Picture>) { answered = true; });
  // No frame has run since the request, so its answer cannot have been delivered yet.
  web.cancel(id);
  te.frames(30);
  EXPECT_FALSE(answered);
  EXPECT_EQ(web.pending(), 0u);
}

TEST(PictureDecode, TellsFormatsApartAndRefusesDamage) {
  std::string error;
  const std::string png = pngBytes(3, 2), webp = webpBytes(5, 7);
  // A view of the string's own bytes, without a copy: the string must outlive the span.
  auto span = [](const std::string& s) { return std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()); };
  EXPECT_STREQ(Picture::format(span(png)), "PNG");
  EXPECT_STREQ(Picture::format(span(webp)), "WebP");
  ASSERT_TRUE(Picture::decode(span(webp), error));
  EXPECT_EQ(Picture::decode(span(webp), error)->height, 7);
  // A truncated file of each format is refused, not half-decoded.
  for (const std::string* s : {&png, &webp}) {
    const std::string cut = s->substr(0, s->size() / 2);
    EXPECT_FALSE(Picture::decode(span(cut), error));
    EXPECT_FALSE(error.empty());
  }
  EXPECT_FALSE(Picture::decode({}, error));
  EXPECT_EQ(error, "the body is empty");
}

}  // namespace
}  // namespace cb::test
