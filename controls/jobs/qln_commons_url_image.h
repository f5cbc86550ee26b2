// Pictures that live on the web: TURLImageTimer fetches an image by HTTP GET from an
// address, decodes it and hands the bitmap to its owner, once or again at a fixed interval.
// The image elements of documents use it, so the address is outside input: only http and
// https are fetched (redirects too), each transfer is bounded in time and size, and the reply
// is read only by the image codecs.
//
//   mWebImage = std::make_unique<TURLImageTimer>(address, proxy_host, proxy_port, 60, true,
//       [this](cBitmap* bitmap, TURLImageTimer*) { return TakePicture(bitmap); });
//
// The kind of image comes from the address's extension (".jpg" or ".jpeg" JPEG, ".png" PNG,
// ".jng" JNG, case and trailing spaces ignored); any other address is read as JPEG. A fetch
// that fails in any way (no reply, an error page, data the codec refuses) gives no image and
// no message; a repeating timer tries again at its next tick.
//
// One fetch thread (loader) runs at a time. A tick that comes while it runs makes it fetch
// once more when it ends, however many ticks came. OnImage runs on the loader's thread with
// the timer's lock held: it answers true to keep the bitmap (and Release it later), false to
// leave it to the loader. It must not destroy the timer and must not wait for the UI thread.
// Destroying the timer aborts a transfer in progress, waits for an OnImage call in progress,
// and no OnImage follows; the loader then ends on its own, touching nothing of the timer.
//
// The timer lives on the UI thread: the application object's event loop drives its ticks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/zef_platform_http.h"

class QTimer;
class cBitmap;
class TURLImageTimer;
struct rURLImageLink;

// Receives each decoded image; true when the callee keeps the bitmap.
using tURLImageEvent = std::function<bool(cBitmap* bitmap, TURLImageTimer* timer)>;

class TURLImageTimer {
public:
  // Starts the first fetch at once. With repeat, fetches again every interval_s seconds
  // (every 10 ms when interval_s is 0 or below); without it, the first fetch is the only
  // one. An empty proxy host means no proxy. limits bound every transfer.
  TURLImageTimer(std::string address, std::string proxy_host, std::string proxy_port, int32_t interval_s,
                 bool repeat, tURLImageEvent on_image, const rHttpLimits& limits = rHttpLimits());
  ~TURLImageTimer();
  TURLImageTimer(const TURLImageTimer&) = delete;
  TURLImageTimer& operator=(const TURLImageTimer&) = delete;

  // Starts a loader, or when one runs, makes it fetch once more when it ends.
  void Fetch();

  const std::string& Address() const { return mAddress; }

private:
  std::string mAddress;
  std::string mProxyHost;
  std::string mProxyPort;
  rHttpLimits mLimits;
  // What the timer shares with its loaders: the lock, the running loader, the again flag
  // and the callback. A loader keeps it after the timer has gone.
  std::shared_ptr<rURLImageLink> mLink;
  std::unique_ptr<QTimer> mTimer;
};

// Loader threads still running, of every timer, including those whose timer has gone and
// that are winding down: tests read it to know that a fetch has ended.
int32_t url_image_loaders_active();
