#include "controls/jobs/qln_commons_url_image.h"

#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "framework/codecs/zef_jng.h"
#include "framework/codecs/zef_jpeg.h"
#include "framework/codecs/zef_png.h"
#include "framework/core/zef_base_flow.h"
#include "framework/raster/zef_bitmaps.h"

// One lock for everything the timer and its loader share, so there is no order of two locks
// to get wrong: the timer takes it to start a loader or to go, the loader to register its
// transfer, to call OnImage and to take the again flag at the end of a pass.
struct rURLImageLink {
  std::mutex lock;
  TURLImageTimer* timer = nullptr;  // null once the timer has gone
  tURLImageEvent on_image;          // cleared when the timer goes
  bool loader_running = false;
  bool again = false;         // a tick came while the loader ran: one more pass
  cHttpGet* client = nullptr;  // the transfer in progress, to abort
  std::atomic<bool> stop{false};
};

namespace {

std::atomic<int32_t> gLoadersActive{0};

enum class eImageKind { None, JPEG, PNG, JNG };

std::string_view trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool same_text(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// From the text after the last "." of the address; what is not PNG or JNG is read as JPEG.
eImageKind image_kind_of(std::string_view address) {
  if (address.empty()) return eImageKind::None;
  const size_t dot = address.rfind('.');
  const std::string_view extension = dot == std::string_view::npos ? std::string_view() : address.substr(dot);
  if (same_text(extension, ".png")) return eImageKind::PNG;
  if (same_text(extension, ".jng")) return eImageKind::JNG;
  return eImageKind::JPEG;
}

std::unique_ptr<cImage> codec_of(eImageKind kind) {
  switch (kind) {
    case eImageKind::PNG: return std::make_unique<cImagePNG>();
    case eImageKind::JNG: return std::make_unique<cImageJNG>();
    default: return std::make_unique<cImageJPEG>();
  }
}

// The bitmap the reply holds, or null.
std::unique_ptr<cBitmap, rBitmapRelease> decode(eImageKind kind, const std::vector<uint8_t>& body) {
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(body.data(), int64_t(body.size()));
  if (body.empty() || !flow.Open()) return nullptr;
  std::unique_ptr<cImage> codec = codec_of(kind);
  if (!codec->Open(&flow)) return nullptr;
  return std::unique_ptr<cBitmap, rBitmapRelease>(codec->DetachBitmap());
}

}  // namespace

// One fetch thread of a timer: passes of GET, decode and OnImage until a pass ends without a
// tick having asked for another, or the timer goes.
class TURLImageLoader {
public:
  TURLImageLoader(std::shared_ptr<rURLImageLink> link, std::string address, std::string proxy_host,
                  std::string proxy_port, const rHttpLimits& limits)
      : mLink(std::move(link)),
        mAddress(std::move(address)),
        mProxyHost(std::move(proxy_host)),
        mProxyPort(std::move(proxy_port)),
        mLimits(limits) {}

  void Execute() {
    while (Pass()) {
    }
  }

  // Makes a running loader end soon and cut it off from the timer; under the link's lock.
  static void Stop(rURLImageLink& link) {
    link.timer = nullptr;
    link.on_image = nullptr;
    link.stop.store(true);
    if (link.client) link.client->Stop();
  }

private:
  // One pass; true when another follows.
  bool Pass() {
    rURLImageLink& link = *mLink;
    const std::string_view address = trimmed(mAddress);
    const eImageKind kind = image_kind_of(address);
    if (kind != eImageKind::None) {
      std::vector<uint8_t> body;
      cHttpGet client(mLimits);
      client.SetProxy(mProxyHost, mProxyPort);
      {
        std::lock_guard lock(link.lock);
        if (link.stop.load()) return false;
        link.client = &client;
      }
      const eHttpResult result = client.Get(address, body);
      {
        std::lock_guard lock(link.lock);
        link.client = nullptr;
      }
      if (link.stop.load()) return false;
      if (result == eHttpResult::Ok) {
        auto bitmap = decode(kind, body);
        body = std::vector<uint8_t>();
        if (link.stop.load()) return false;
        if (bitmap) Deliver(std::move(bitmap));
      }
    }
    std::lock_guard lock(link.lock);
    if (link.stop.load()) return false;
    if (link.again) {
      link.again = false;
      return true;
    }
    link.loader_running = false;
    return false;
  }

  void Deliver(std::unique_ptr<cBitmap, rBitmapRelease> bitmap) {
    rURLImageLink& link = *mLink;
    std::lock_guard lock(link.lock);
    if (!link.timer || !link.on_image) return;
    bool kept = false;
    try {
      kept = link.on_image(bitmap.get(), link.timer);
    } catch (...) {
      kept = false;  // a callback that fails has not taken the bitmap
    }
    if (kept) bitmap.release();
  }

  std::shared_ptr<rURLImageLink> mLink;
  std::string mAddress;
  std::string mProxyHost;
  std::string mProxyPort;
  rHttpLimits mLimits;
};

TURLImageTimer::TURLImageTimer(std::string address, std::string proxy_host, std::string proxy_port,
                               int32_t interval_s, bool repeat, tURLImageEvent on_image, const rHttpLimits& limits)
    : mAddress(std::move(address)),
      mProxyHost(std::move(proxy_host)),
      mProxyPort(std::move(proxy_port)),
      mLimits(limits),
      mLink(std::make_shared<rURLImageLink>()),
      mTimer(std::make_unique<QTimer>()) {
  mLink->timer = this;
  mLink->on_image = std::move(on_image);
  Fetch();
  if (repeat) {
    // Seconds from a document: held to what a timer can count.
    const int64_t ms = interval_s > 0 ? std::min<int64_t>(int64_t(interval_s) * 1000, INT32_MAX) : 10;
    mTimer->setInterval(int(ms));
    QObject::connect(mTimer.get(), &QTimer::timeout, [this] { Fetch(); });
    mTimer->start();
  }
}

TURLImageTimer::~TURLImageTimer() {
  mTimer->stop();
  mTimer->disconnect();
  // Waits for an OnImage call in progress, which holds the lock.
  std::lock_guard lock(mLink->lock);
  TURLImageLoader::Stop(*mLink);
}

void TURLImageTimer::Fetch() {
  std::lock_guard lock(mLink->lock);
  if (mLink->stop.load()) return;
  if (mLink->loader_running) {
    mLink->again = true;
    return;
  }
  try {
    auto loader = std::make_unique<TURLImageLoader>(mLink, mAddress, mProxyHost, mProxyPort, mLimits);
    gLoadersActive.fetch_add(1);
    try {
      std::thread([loader = std::move(loader)]() mutable {
        loader->Execute();
        // Counted off only once it has let go of everything, the link included.
        loader.reset();
        gLoadersActive.fetch_sub(1);
      }).detach();
    } catch (...) {
      gLoadersActive.fetch_sub(1);
      throw;
    }
    mLink->loader_running = true;
  } catch (const std::exception&) {
    // No thread now: the next tick tries again.
  }
}

int32_t url_image_loaders_active() { return gLoadersActive.load(); }
