// The raw thumbnail header that library files may begin with is outside input: any bytes
// must give a bitmap or none, without crashing, hanging or taking memory the header only
// claims. A bitmap it gives matches the header's claims.
// Seeds reach: thumb_header_parse cBitmap::AllocateBuffer
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "framework/raster/zef_bitmaps.h"
#include "framework/zef_base_startup.h"
#include "tools/browser/com_thumb_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (framework_startup(), true);
  (void)started;
  rThumbHeader header;
  const bool parsed = thumb_header_parse(data, int64_t(size), header);
  std::unique_ptr<cBitmap, rBitmapRelease> bitmap(thumb_header_read(data, int64_t(size)));
  if (!bitmap) return 0;
  if (!parsed || bitmap->Width() != header.block.dx || bitmap->Height() != header.block.dy ||
      bitmap->DataSize() != header.block.dtsz || int64_t(bitmap->Width()) * bitmap->Height() > cnThumbMaxPixels)
    std::abort();
  return 0;
}
