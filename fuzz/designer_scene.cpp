// The design canvas draws whatever tool file the user opened (downloaded tools, library
// items): any bytes a load accepts are drawn by the design pass at a small size, fitted and
// turned, without crashing, and the pass leaves the root unlocked for the next one.
// Seeds reach: TDrawScene::Draw rSkinSingleRoot::DrawBounds
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "designer/canvas/com_design_scenes.h"
#include "designer/model/com_design_view.h"
#include "designer/model/com_document_slot.h"
#include "elements/files/com_skins_jobs.h"
#include "elements/files/com_skins_root.h"
#include "framework/core/zef_base_flow.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/zef_base_startup.h"
#include "fuzz/fuzz_tool_file.h"

namespace {

// One slot and one scene for the run (the scene owns a render thread; Draw runs here), made
// after the framework's start.
cDocumentSlot& the_slot() {
  static cDocumentSlot slot;
  return slot;
}
TDrawScene& the_scene() {
  static const bool started = (framework_startup(), true);
  (void)started;
  static TDrawScene scene(&the_slot());
  return scene;
}

}  // namespace

// The scene's font is made before the inputs run, with the pinned test fonts (the system's
// fontconfig configuration leaks as it is read).
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("FONTCONFIG_FILE", ZEF_FIXTURES_DIR "/fonts/fonts.conf", 1);
  the_scene();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cDocumentSlot& slot = the_slot();
  TDrawScene& scene = the_scene();
  std::shared_ptr<rSkinSingleRoot> root = zef_fuzz::tool_root_of(data, size);
  if (!root) return 0;
  slot.Replace(root);

  cBitmap bitmap(64, 48, bmf_32BGRA);
  if (!bitmap.Allocate(0, 0)) std::abort();
  cSurfaceBitmap surface;
  cRendererSurface rs;
  if (!surface.Bind(&bitmap, true) || !rs.Attach(&surface)) std::abort();
  const rDesignLayout layout = design_layout(root->width, root->height, true, 64, 48);
  for (double angle : {0.0, 30.0}) {
    rDesignView view = layout.view;
    view.angle = angle;
    scene.Draw(rs, view);
  }
  rs.Detach();
  // Unlocked: another thread takes the root's lock at once.
  std::thread other([&] {
    root->Lock();
    root->Unlock();
  });
  other.join();
  slot.Replace(nullptr);
  slot.FreeRetired();
  return 0;
}
