// What the tests of the style commands' pages share: the page on the first entry of a kind
// (style commands are often unnamed), whose inline value a test may set first as a document
// could hold it; the preview's picture as its control shows it; and a pixel compared with a
// colour within a tolerance.
//
//   struct AlignPage : page_test::StylePage {};
//   TEST_F(AlignPage, ...) {
//     auto& page = OpenKind<TEditObjTextAlign>("~<textalign=[LEFT,TOP]>", DK_TEXT_ALIGN,
//                                              [](rDrawEntry& e) { e.value.keywords[1] = 9; });
//   }
#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

#include "controls/scenes/qln_scene.h"
#include "designer/pages/edit_obj_kit.h"
#include "tests/designer/pages/com_page_fixture.h"
#include "tests/support/zef_test_render.h"

namespace page_test {

// The first entry of the list of that kind, at the list's top.
inline rDrawEntry* entry_of_kind(const cDrawEntries* list, uint8_t kind) {
  for (rDrawEntry* entry = list ? list->FirstEntry() : nullptr; entry; entry = entry->Next())
    if (entry->kind == kind) return entry;
  return nullptr;
}

// Whether the pixel has the colour (0xAARRGGBB, alpha aside) within the tolerance.
inline bool pixel_near(const zef_test::rRGBA& at, uint32_t argb, int tolerance = 3) {
  auto close = [tolerance](int a, uint32_t b) {
    const int wanted = int(b & 0xFF);
    return a - wanted <= tolerance && wanted - a <= tolerance;
  };
  return close(at.r, argb >> 16) && close(at.g, argb >> 8) && close(at.b, argb);
}

struct StylePage : PageOnEntry {
  // The page the table makes for the first entry of the kind, attached and shown; adjust
  // changes the entry first.
  template <class T>
  T& OpenKind(const std::string& entries, uint8_t kind, const std::function<void(rDrawEntry&)>& adjust = {}) {
    if (page) property_page_close(page);
    tool = tool_from(entries);
    entry = tool ? entry_of_kind(tool->List(), kind) : nullptr;
    // A test whose document does not read has nothing to go on.
    if (!entry) {
      ADD_FAILURE() << "no entry of kind " << int(kind) << " in " << entries;
      std::abort();
    }
    if (adjust) adjust(*entry);
    page = property_page_create(entry, tool->List(), host);
    EXPECT_NE(dynamic_cast<T*>(page.get()), nullptr) << entries;
    host.Attach(*page, *tool, entry);
    page->show();
    return *static_cast<T*>(page.get());
  }

  // The preview's pixel at (x, y), rendered again as its control shows it.
  static zef_test::rRGBA PreviewAt(TPagePreview& preview, int32_t x, int32_t y) {
    preview.Invalidate();
    tScenePicture picture(&preview.Scene());
    cBitmap* bitmap = picture.Bitmap();
    EXPECT_NE(bitmap, nullptr);
    return bitmap ? zef_test::pixel_at(*bitmap, x, y) : zef_test::rRGBA{};
  }
};

}  // namespace page_test
