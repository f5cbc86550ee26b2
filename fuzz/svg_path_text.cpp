// The "SVG Path" dialog reads whatever is pasted into it: any bytes, the first line as the
// matrix text and the rest as path data. Nothing crashes or hangs; the matrix either reads
// as six finite numbers or fails; the path either becomes entries with finite coordinates
// and no arc, or reading stops at a line and column inside the text (or just after its
// last character).
// Seeds reach: svg_path_text_read path_entries_append_vertices
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "designer/pages/form_svg_path_text.h"
#include "elements/files/com_skins_root.h"
#include "elements/kinds/com_skins_path.h"
#include "framework/render/geometry/zef_path.h"
#include "fuzz/fuzz_startup.h"

namespace {

[[noreturn]] void fault() { __builtin_trap(); }

// Whether the place stands on a character of the text or just after the last one; line
// ends take no column, carriage returns none at all.
bool place_inside(std::string_view text, const rSvgTextPlace& place) {
  int32_t line = 1, columns = 0;
  for (const char c : text) {
    if (c == '\n') {
      if (line == place.line) break;
      ++line;
      columns = 0;
    } else if (c != '\r') {
      ++columns;
    }
  }
  return place.line == line && place.column >= 1 && place.column <= columns + 1;
}

bool finite(rAValue* value) { return !value || std::isfinite(value->Value()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zef_fuzz::start_with_test_fonts();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t cut = input.find('\n');
  const std::string_view matrix_text = cut == std::string_view::npos ? input : input.substr(0, cut);
  const std::string_view path_text = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);

  rAffineMatrix matrix = affine_identity();
  const bool matrix_read = svg_matrix_text_read(matrix_text, matrix);
  if (matrix_read && !matrix_is_finite(matrix)) fault();

  cPath path;
  rSvgTextPlace place;
  const bool read = svg_path_text_read(path_text, path, place);
  if (!place_inside(path_text, place)) fault();
  if (!read) return 0;

  static rSkinToolText root;
  cPathEntries entries;
  const rSvgPathPlacement placement{.matrix = matrix_read ? &matrix : nullptr,
                                    .keep_position = (size & 1) != 0,
                                    .fit = (size & 2) != 0,
                                    .design_size = 100};
  if (!svg_path_entries_build(path, placement, &root, root.List(), entries)) return 0;
  for (rPathEntry* e = entries.FirstEntry(); e; e = e->Next()) {
    if (e->type == PATH_ARCTO || e->type > PATH_CLOSE) fault();
    if (!finite(&e->x) || !finite(&e->y) || !finite(e->rx.get()) || !finite(e->ry.get()) || !finite(e->cx.get()) ||
        !finite(e->cy.get()))
      fault();
  }
  return 0;
}
