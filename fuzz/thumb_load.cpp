// A library file of item kind 1 is read as a container of the view's signature for its
// thumbnail chunk, else through the raw thumbnail header: any file must give a bitmap or
// none, without crashing or hanging. Inputs that begin with the signature test the
// container's path first.
// Seeds reach: cXFile::ReadDirectory cPNG_IDAT::DecodeRows
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "framework/core/zef_base_flow.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/zef_base_startup.h"
#include "tools/browser/com_thumb_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (framework_startup(), true);
  (void)started;
  cMemoryFlow input = cMemoryFlow::CreateOnMemory(data, int64_t(size));
  if (!input.Open()) return 0;
  std::unique_ptr<cBitmap, rBitmapRelease> bitmap(thumb_load_flow(input, "ZEF LIBRARY ITEM"));
  if (bitmap && (!bitmap->IsOpened() || bitmap->Width() < 1 || bitmap->Height() < 1)) std::abort();
  return 0;
}
