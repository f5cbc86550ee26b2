/*
 * Runs the URL image timer against a local HTTP server and checks which addresses yield a picture,
 * how many requests are made and when OnImage is called. Loaders work away from the test thread,
 * so results come back through a mutex or atomics, and final counts are read once no loader is
 * active. Several tests hold a reply back to place ticks, fetches or the timer's destruction
 * inside a running transfer. Handlers capture locals by reference, so those locals are declared
 * before the timer and outlive it.
 */
#include "controls/jobs/qln_commons_url_image.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "framework/codecs/zef_jng.h"
#include "framework/codecs/zef_jpeg.h"
#include "framework/codecs/zef_png.h"
#include "framework/raster/zef_colors.h"
#include "support/zef_test_events.h"
#include "support/zef_test_http.h"
#include "support/zef_test_image.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int32_t cnWidth = 6;
constexpr int32_t cnHeight = 4;

// Encodes one small picture in a single opaque red, so that checking the size and one pixel is
// enough to recognise it after decoding.
std::string picture_bytes(cImage&& codec) {
  auto image = zef_test::image_of(cnWidth, cnHeight, bmf_24BGR, [](int32_t, int32_t) { return 0xFFFF0000u; });
  const std::vector<uint8_t> bytes = zef_test::saved_bytes(codec, *image);
  return std::string(bytes.begin(), bytes.end());
}

const std::string& png_bytes() {
  // Encoded on first use and kept for the whole run. The map in serve stores pointers to these
  // strings, so they must not be temporaries, and the language makes this initialisation
  // thread-safe.
  static const std::string bytes = picture_bytes(cImagePNG());
  return bytes;
}
const std::string& jpeg_bytes() {
  static const std::string bytes = picture_bytes(cImageJPEG());
  return bytes;
}
const std::string& jng_bytes() {
  static const std::string bytes = picture_bytes(cImageJNG());
  return bytes;
}

bool wait_loaders_done(int32_t ms = 10000) {
  const auto end = Clock::now() + milliseconds(ms);
  // Sleeps between checks and pumps no events, so a pass under way must reach OnImage without help
  // from the test's event loop.
  while (url_image_loaders_active() > 0) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(milliseconds(2));
  }
  return true;
}

// What reached OnImage.
struct Received {
  // Guards the fields below, which the loader writes from its own thread. Calls() may be used at
  // any time; the tests read the other fields directly only after the loaders are done.
  std::mutex lock;
  int32_t calls = 0;
  int32_t width = 0;
  int32_t height = 0;
  uint32_t pixel = 0;
  TURLImageTimer* timer = nullptr;

  // Takes the size and a pixel and leaves the bitmap to the loader.
  tURLImageEvent Handler() {
    // Returning false leaves the bitmap with the loader, so only plain values are copied out and
    // no pointer to it is kept.
    return [this](cBitmap* bitmap, TURLImageTimer* from) {
      std::lock_guard guard(lock);
      ++calls;
      width = bitmap->Width();
      height = bitmap->Height();
      pixel = bitmap->GetPixel(0, 0);
      timer = from;
      return false;
    };
  }
  int32_t Calls() {
    std::lock_guard guard(lock);
    return calls;
  }
};

// Serves the pictures of the tests by path.
void serve(const zef_test::HttpRequest& request, zef_test::HttpConnection& c) {
  // Some names and contents disagree on purpose: /b.png holds JPEG data and /png-as-jpg.jpg holds
  // PNG data. The key with a full address is there for the proxy test, where the request target is
  // the whole URL.
  static const std::map<std::string, const std::string*> pictures = {
      {"/a.PNG", &png_bytes()},  {"/b.png", &jpeg_bytes()}, {"/c.jpg", &jpeg_bytes()},
      {"/d.JPEG", &jpeg_bytes()}, {"/e.jng", &jng_bytes()},  {"/photo", &jpeg_bytes()},
      {"/png-as-jpg.jpg", &png_bytes()}, {"http://example.test/a.png", &png_bytes()},
  };
  const std::string& path = request.target;
  if (const auto found = pictures.find(path); found != pictures.end()) {
    // The content type names no real format, so the loader has to choose the decoder from the
    // address.
    c.Reply(200, "image/any", *found->second);
  } else if (path == "/f.gif") {
    // The length 13 is given because the literal contains zero bytes; built as a C string it would
    // end after 7 characters.
    c.Reply(200, "image/gif", std::string("GIF89a\x06\x00\x04\x00\x80\x00\x00", 13) + std::string(40, '\0'));
  } else if (path == "/to-file.png") {
    c.Reply(302, "", "", "Location: file:///etc/passwd\r\n");
  } else if (path == "/to-ftp.png") {
    c.Reply(302, "", "", "Location: ftp://127.0.0.1/a.png\r\n");
  } else if (path == "/huge.png") {
    // A real picture at the start, then more than the limit.
    c.Reply(200, "image/png", png_bytes() + std::string(100000, '\0'));
  } else if (path == "/stall.png") {
    // Promises 2000 bytes, sends 20 and keeps the connection open, so the client waits in the
    // middle of the body until its own time limit makes it hang up.
    c.Send("HTTP/1.1 200 OK\r\nContent-Length: 2000\r\nConnection: close\r\n\r\n" + png_bytes().substr(0, 20));
    c.WaitClosed(30000);
  } else {
    c.Reply(404, "text/html", "<html><body>Not Found</body></html>");
  }
}

TEST(URLImage, KindFromTheAddressAndWhatGivesNoImage) {
  zef_test::HttpServer server(serve);
  rHttpLimits limits;
  // 16 KiB leaves room for the small pictures, while /huge.png, with more than 100000 bytes, goes
  // over it.
  limits.max_body = 16 * 1024;
  limits.total_ms = 800;
  struct Case {
    std::string path;  // after the server's address; empty: an empty address
    bool image;
    bool stalls = false;  // ends at the time limit
  };
  const Case cases[] = {
      {"/a.PNG  ", true},       // case and trailing spaces ignored
      {"/b.png", false},        // JPEG data read as PNG
      {"/c.jpg", true},
      {"/d.JPEG", true},
      {"/e.jng", true},
      {"/photo", true},          // no known extension: JPEG
      {"/png-as-jpg.jpg", false},
      {"/f.gif", false},         // read as JPEG, which it is not
      {"/missing.png", false},   // the error page is no PNG
      {"/to-file.png", false},
      {"/to-ftp.png", false},
      {"/huge.png", false},
      {"/stall.png", false, true},
      {"", false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE("\"" + row.path + "\"");
    Received received;
    // The server is shared by all rows, so each row counts only the requests made since this
    // point.
    const int32_t requests = server.Requests();
    const auto start = Clock::now();
    {
      // Constructing the timer is enough to start a pass: nothing here calls Fetch or pumps
      // events.
      TURLImageTimer timer(row.path.empty() ? "" : server.Url(row.path), "", "", 0, false, received.Handler(),
                           limits);
      ASSERT_TRUE(wait_loaders_done());
      const auto waited = Clock::now() - start;
      EXPECT_LT(waited, std::chrono::seconds(8));
      if (row.stalls) {
        // Taking at least the full 800 ms shows that the time limit ended the transfer and not
        // some earlier error.
        EXPECT_GE(waited, milliseconds(limits.total_ms));
      }
      // A failed fetch must not call OnImage at all, not even to report the failure.
      EXPECT_EQ(received.Calls(), row.image ? 1 : 0);
      if (row.image) {
        EXPECT_EQ(received.width, cnWidth);
        EXPECT_EQ(received.height, cnHeight);
        uint8_t red, green, blue;
        color_split_rgb(received.pixel, red, green, blue);
        EXPECT_GT(red, 200);  // JPEG is near, not exact
        EXPECT_LT(green, 60);
        EXPECT_LT(blue, 60);
        EXPECT_EQ(received.timer, &timer);
      }
    }
    // One request each (the redirects went nowhere else), none for an empty address.
    EXPECT_EQ(server.Requests() - requests, row.path.empty() ? 0 : 1);
  }
  for (const std::string& line : server.RequestLines()) EXPECT_EQ(line.find("passwd"), std::string::npos) << line;
}

TEST(URLImage, TicksDuringASlowFetchMakeOneMorePass) {
  // Request number n is answered once allowed reaches n. Setting it to 1 lets the first reply go
  // and still holds the second.
  std::atomic<int32_t> allowed{0};
  std::atomic<int32_t> arrived{0};
  zef_test::HttpServer server([&](const zef_test::HttpRequest&, zef_test::HttpConnection& c) {
    const int32_t number = ++arrived;
    while (allowed.load() < number) {
      // Serves both as the 5 ms pause between checks and as the test for a client that has hung
      // up, in which case no reply is sent.
      if (c.WaitClosed(5)) return;  // the client went
    }
    c.Reply(200, "image/png", png_bytes());
  });
  Received received;
  {
    TURLImageTimer timer(server.Url("/slow.png"), "", "", 0, true, received.Handler());
    ASSERT_TRUE(server.WaitRequests(1, 5000));
    // About twenty ticks while the first reply is held back: no second request.
    zef_test::run_events(200);
    EXPECT_EQ(server.Requests(), 1);
    EXPECT_EQ(url_image_loaders_active(), 1);
    allowed = 1;
    // The first picture arrives, then exactly one more pass for all those ticks.
    ASSERT_TRUE(zef_test::run_events_until([&] { return server.Requests() == 2; }, 5000));
    EXPECT_EQ(received.Calls(), 1);
    zef_test::run_events(200);
    EXPECT_EQ(server.Requests(), 2);
    EXPECT_EQ(url_image_loaders_active(), 1);
    // The timer goes while the second reply is held back.
  }
  // The transfer was aborted: the server saw the client hang up.
  EXPECT_TRUE(server.WaitFinished(2, 5000));
  // Raised only after both requests have finished. While it was still 1, the second could end only
  // by the client closing, which is what proves the abort.
  allowed = 100;
  ASSERT_TRUE(wait_loaders_done());
  // The aborted second pass delivered nothing, so the count stays at the one picture from the
  // first reply.
  EXPECT_EQ(received.Calls(), 1);
  EXPECT_EQ(server.Requests(), 2);
}

TEST(URLImage, FetchesDuringAFetchAddUpToOnePass) {
  std::atomic<bool> release{false};
  zef_test::HttpServer server([&](const zef_test::HttpRequest&, zef_test::HttpConnection& c) {
    while (!release.load()) {
      if (c.WaitClosed(5)) return;
    }
    c.Reply(200, "image/png", png_bytes());
  });
  Received received;
  TURLImageTimer timer(server.Url("/slow.png"), "", "", 0, false, received.Handler());
  ASSERT_TRUE(server.WaitRequests(1, 5000));
  // All five calls fall while the first request is held, so they merge into one further pass: two
  // requests and two pictures in total, not six.
  for (int i = 0; i < 5; ++i) timer.Fetch();
  release = true;
  ASSERT_TRUE(wait_loaders_done());
  // The same loader went once more, at once; nothing is left to come.
  EXPECT_EQ(server.Requests(), 2);
  EXPECT_EQ(received.Calls(), 2);
  // A fetch after the end starts a loader again.
  timer.Fetch();
  ASSERT_TRUE(wait_loaders_done());
  EXPECT_EQ(server.Requests(), 3);
}

TEST(URLImage, DestructionWaitsForOnImageAndNoneFollows) {
  zef_test::HttpServer server(serve);
  // Set for as long as a callback runs. Finding it false right after the timer is destroyed shows
  // that the destructor waited for the call to return.
  std::atomic<bool> inside{false};
  std::atomic<int32_t> calls{0};
  std::atomic<int32_t> calls_after{0};
  // Set once the destructor has returned, so a callback that starts later is counted in
  // calls_after.
  std::atomic<bool> gone{false};
  cBitmap* kept = nullptr;
  auto timer = std::make_unique<TURLImageTimer>(server.Url("/a.PNG"), "", "", 0, true,
                                                [&](cBitmap* bitmap, TURLImageTimer*) {
                                                  if (gone.load()) ++calls_after;
                                                  inside = true;
                                                  ++calls;
                                                  // Long enough for the test thread to notice the call
                                                  // and destroy the timer while it is still running.
                                                  std::this_thread::sleep_for(milliseconds(300));
                                                  // Share adds a hold, so the bitmap stays usable
                                                  // after the loader has released its own. Only the
                                                  // first call takes one, matching the single Release
                                                  // at the end of the test.
                                                  if (!kept) kept = bitmap->Share();
                                                  inside = false;
                                                  return false;
                                                });
  // Ticks every 10 ms keep passes coming; the timer goes while a call is in progress.
  ASSERT_TRUE(zef_test::run_events_until([&] { return inside.load(); }, 5000));
  timer.reset();
  gone = true;
  EXPECT_FALSE(inside.load());
  ASSERT_TRUE(wait_loaders_done());
  EXPECT_EQ(calls_after.load(), 0);
  EXPECT_GE(calls.load(), 1);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->Width(), cnWidth);
  kept->Release();
}

TEST(URLImage, ACallbackThatRaisesLeavesTheBitmapToTheLoader) {
  zef_test::HttpServer server(serve);
  std::atomic<int32_t> calls{0};
  // The return type is spelled out because a body that only throws would be deduced as void, while
  // the event has to return a bool.
  TURLImageTimer timer(server.Url("/a.PNG"), "", "", 0, false, [&](cBitmap*, TURLImageTimer*) -> bool {
    ++calls;
    throw std::runtime_error("the element is gone");
  });
  // The active count falls to zero only if the loader catches the exception and still ends in the
  // normal way.
  ASSERT_TRUE(wait_loaders_done());
  EXPECT_EQ(calls.load(), 1);
}

TEST(URLImage, ProxyGetsTheAbsoluteAddress) {
  zef_test::HttpServer proxy(serve);
  Received received;
  {
    // The .test domain is reserved and does not resolve publicly, so the picture can come only
    // through the proxy.
    TURLImageTimer timer("http://example.test/a.png", "127.0.0.1", std::to_string(proxy.Port()), 0, false,
                         received.Handler());
    ASSERT_TRUE(wait_loaders_done());
  }
  EXPECT_EQ(received.Calls(), 1);
  EXPECT_EQ(received.width, cnWidth);
  // Fatal on purpose, since the next line indexes the list and needs an entry there.
  ASSERT_EQ(proxy.RequestLines().size(), 1u);
  EXPECT_EQ(proxy.RequestLines()[0], "GET http://example.test/a.png HTTP/1.1");
}

}  // namespace
