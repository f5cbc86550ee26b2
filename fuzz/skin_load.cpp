// Tool files are outside input (downloaded tools, library items, tools kept in
// compositions): the load job must read any bytes into a root or fail with its coded
// message, without crashing, hanging or leaking. A root it loads is drawn by its tool (with
// and without hit recording) and saved again into memory, which must succeed.
// Seeds reach: cSaveSkin::Save
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "elements/files/com_skins_jobs.h"
#include "elements/files/com_skins_root.h"
#include "framework/core/zef_base_flow.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/zef_base_startup.h"
#include "fuzz/fuzz_tool_file.h"

namespace {


void draw(rSkinSingleRoot& root) {
  cBitmap bitmap(48, 48, bmf_32BGRA);
  if (!bitmap.Allocate(0, 0)) std::abort();
  cSurfaceBitmap surface;
  cRendererSurface rs;
  if (!surface.Bind(&bitmap, true) || !rs.Attach(&surface)) std::abort();
  for (uint8_t hits = 0; hits < 2; ++hits) {
    root.PrepareToolDrawing(&rs, nullptr, nullptr, nullptr, 100, 200, false, hits);
    root.Draw(false, true);
  }
  root.surface = nullptr;
  rs.Detach();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (framework_startup(), true);
  (void)started;
  std::string header;
  const zef_fuzz::rToolKind kind = zef_fuzz::tool_kind_of(data, size, header);
  cMemoryFlow input = cMemoryFlow::CreateOnMemory(data, int64_t(size));
  if (!input.Open()) return 0;
  cLoadSkin load("", header, kind.kind, kind.subtype, &input);
  if (!load.Start(false)) return 0;
  std::unique_ptr<rSkinSingleRoot> root = load.TakeRoot();
  if (!root) std::abort();  // a load that succeeded hands its root over
  draw(*root);

  cWriteFlow output;
  output.Rewrite();
  cSaveSkin save(root.get(), "", header,
                 {.write_all = true,
                  .is_elements = root->is_elements,
                  .kind = kind.kind,
                  .no_thumbnail = true,
                  .flow = &output});
  if (!save.Start(false)) std::abort();  // what loaded saves
  return 0;
}
