#include "capture/settings/com_main_startup.h"

#include "capture/settings/com_embedded_files.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/render/paint/zef_renderer_files.h"
#include "framework/text/zef_encoding_cjk.h"
#include "framework/vector/zef_svg.h"

cImageSVG* gLogoImage = nullptr;
cStartEntries* gStartEntries = nullptr;
rMainStartTiles gStartTiles{};
std::array<cPath*, 3> gLogoPaths{};

// The frame of the start screen's logo, as the logo file draws it: an outer rounded square
// of 67.6 with corners of 16, the square inset by 2.6, and the inset square below a curve
// from 15 down on its left edge to 32 down on its right.
const char* const cnLogoPathTexts[3] = {
    "M16 0 L51.6 0 C60.44 0 67.6 7.16 67.6 16 L67.6 51.6 C67.6 60.44 60.44 67.6 51.6 67.6 L16 67.6 "
    "C7.16 67.6 0 60.44 0 51.6 L0 16 C0 7.16 7.16 0 16 0",
    "M16 2.6 L51.6 2.6 C59 2.6 65 8.6 65 16 L65 51.6 C65 59 59 65 51.6 65 L16 65 C8.6 65 2.6 59 2.6 51.6 "
    "L2.6 16 C2.6 8.6 8.6 2.6 16 2.6",
    "M2.6 17.6 C24.44 11.6 43.16 40.6 65 34.6 L65 51.6 C65 59 59 65 51.6 65 L16 65 C8.6 65 2.6 59 2.6 51.6 "
    "L2.6 17.6",
};

void main_startup_prepare() {
  main_startup_release();
  encodings_register_windows();
  embedded_files_register();
  gLogoImage = svg_load_file("..\\logo-pictavon.svg").release();
  gStartEntries = new cStartEntries();
  gStartTiles = start_entries_add_main(*gStartEntries);
  for (size_t i = 0; i < gLogoPaths.size(); ++i) gLogoPaths[i] = svg_path_parse(cnLogoPathTexts[i]).release();
}

void main_startup_release() {
  delete gStartEntries;
  gStartEntries = nullptr;
  gStartTiles = {};
  for (cPath*& path : gLogoPaths) {
    delete path;
    path = nullptr;
  }
  delete gLogoImage;
  gLogoImage = nullptr;
}
