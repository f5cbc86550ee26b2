// Tool documents are outside input, and every tool passes through the tree reader: any text
// must read into a display list or fail with a tag, without crashing, hanging or leaking.
// What a successful read gives must be written in a form that reads again, and the text
// written must settle: after one more round at most (an expression's canonical text may
// read as a shorter one), writing what was read gives the same text. Every element read
// is drawn on a small surface, with both line-end markers on and a hit test, and every style
// command read is applied to that surface where it stands.
// Seeds reach: cDrawEntries::WriteAt
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "elements/kinds/com_skins_image.h"
#include "elements/kinds/com_skins_place.h"
#include "elements/kinds/com_skins_string.h"
#include "elements/kinds/com_skins_styles.h"
#include "elements/kinds/com_skins_svg.h"
#include "elements/kinds/com_skins_textobject.h"
#include "elements/model/com_skins.h"
#include "elements/model/com_skins_object.h"
#include "elements/model/com_skins_variable.h"
#include "framework/container/com_xfile.h"
#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_zlib.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/text/zef_font.h"
#include "framework/zef_base_startup.h"
#include "framework/zodizero/zef_parser_zodizero.h"

namespace {

class FuzzRoot : public rSkinObject {
public:
  double Width() const override { return 350; }
  double Height() const override { return 200; }

  // Digit elements find their groups' settings and glyphs by name in the list read.
  rDrawEntry* FindImageEntry(std::string_view name) override { return entry_find_by_name(list, name); }

  cDrawEntries* FirstList() override { return current_list = list; }
  cDrawEntries* NextList() override { return current_list = nullptr; }

  cDrawEntries* list = nullptr;
};

// The font the text elements are drawn with: one for every input, made before them.
cFontWinTT& the_font() {
  static cFontWinTT* font = [] {
    auto* made = new cFontWinTT();
    made->Select("DejaVu Sans", 0, 12);
    return made;
  }();
  return *font;
}

// Everything written to the flow.
std::string written(cWriteFlow& flow) {
  std::string text(size_t(flow.BytesWritten()), '\0');
  if (!text.empty() && flow.Seek(0)) flow.Read(text.data(), int32_t(text.size()));
  return text;
}

// Parses the text and reads the first structure (under its own name, or the name given)
// into the list. Answers whether the read went through without a fault.
bool read_text(const std::string& text, FuzzRoot& root, cDrawEntries& list, const char* structure) {
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
  if (!flow.Open()) return false;
  cParserZodiZero parser;
  if (!parser.Open(&flow)) return false;
  const rTCToken* cursor = parser.First();
  while (cursor && cursor->type != TCT_STRUCTURE) cursor = cursor->next;
  if (!cursor || !cursor->structure) return false;
  const std::string name = structure ? std::string(structure) : std::string(cursor->structure->name);
  try {
    return root.ReadTree(cursor, name, &list);
  } catch (const std::exception& e) {
    log_exception(&e, &root);
    return false;
  }
}

std::string write_list(const cDrawEntries& list) {
  cWriteFlow flow;
  flow.Rewrite();
  list.Write(flow, "", "tooltext", "  ", ROLE_NONE, true);
  return written(flow);
}

// Reads the text into a new list and writes that list.
bool round(const std::string& text, std::string& out) {
  FuzzRoot root;
  cDrawEntries list(nullptr, '5', ROLE_NONE);
  root.list = &list;
  const bool read = read_text(text, root, list, "tooltext");
  out = write_list(list);
  return read;
}

// The pictures a tool file would give: SVG elements their text (compressed, as the container
// keeps it), image elements a small bitmap, so that drawing them runs with what the
// document says about their placement, crop and clip.
void give_picture(rDrawEntry& entry) {
  if (rObjSVG* svg = svg_of_entry(&entry); svg && !svg->Image()) {
    static const std::string text =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"12\" height=\"6\"><rect width=\"12\" height=\"6\" "
        "fill=\"red\"/><circle cx=\"3\" cy=\"3\" r=\"2\" fill=\"blue\"/></svg>";
    void* block = nullptr;
    int64_t size = 0;
    if (!zlib_compress(text.data(), int64_t(text.size()), block, size, 6)) std::abort();
    cImageList blocks;
    rImageListItem* item = blocks.Add(1);
    item->data = block;
    item->data_length = int32_t(size);
    const int32_t key = svg->link_key;
    svg->link_key = 1;
    if (!svg->TakeData(&blocks)) std::abort();
    svg->link_key = key;
  } else if (rObjImage* image = image_of_entry(&entry); image && !image->Bitmap()) {
    auto* bitmap = new cBitmap(7, 5, bmf_32BGRA);
    if (!bitmap->Allocate(0, 0)) std::abort();
    // SetBitmap clears the crop margins the document gave.
    const int32_t margins[4] = {image->cx1, image->cy1, image->cx2, image->cy2};
    if (!image->SetBitmap(bitmap)) std::abort();
    image->cx1 = margins[0], image->cy1 = margins[1], image->cx2 = margins[2], image->cy2 = margins[3];
  }
}

// Every element of the list and of its groups drawn.
void draw_list(const cDrawEntries* list, rSkinObject& root, cRendererSurface& rs, cHitTest& hit) {
  if (!list) return;
  for (rDrawEntry* entry = list->FirstEntry(); entry; entry = entry->Next()) {
    if (cDrawEntries* group = entry->Group()) {
      draw_list(group, root, rs, hit);
    } else if (draw_kind_is_style_command(entry->kind)) {
      style_command_apply(rs, *entry);
    } else if (rObjVariable* variable = variable_of_entry(entry)) {
      // Chains of references end, loops included.
      variable->Capture(rs);
      (void)variable->Kind();
      (void)variable->Value();
      (void)variable->Text();
    } else if (auto* endpoint = dynamic_cast<rObjEndpoint*>(entry->Element())) {
      endpoint->Compute();
    } else if (auto* origin = dynamic_cast<rObjOrigin*>(entry->Element())) {
      origin->Apply(root);
    } else if (entry->has_routines && entry->Element()) {
      give_picture(*entry);
      entry->Element()->DrawHit(&rs, &root, &hit);
      entry->Element()->Draw(&rs, &root);
      if (rObject* object = object_of_entry(entry)) {
        // The box, badge and pointer drawings the tool views call directly, and previews.
        const rPointOffset offset{3, -2};
        object->DrawTextBox(&rs, &root, &hit, &offset, nullptr);
        object->DrawNumberBox(&rs, &root, "", false, &hit, nullptr, &offset);
        object->DrawRouter(&rs, &offset, &hit, 5, 1, 2, &offset);
        object->DrawTime(&rs, 13, &hit, &root, true, 5, 7);
        object->DrawButtonIcon(&rs, &root, &hit, object, entry->role, 20, 20);
        const rAffineMatrix matrix{2, 0, 0, 2, 1, 1};
        object->DrawAt(&rs, &root, &hit, &matrix, 10, 2, 2);
      } else if (rObjString* string = string_of_entry(entry)) {
        const rAffineMatrix matrix{2, 0, 0, 2, 1, 1};
        string->DrawAt(&rs, &root, &hit, &matrix, 10, 2, 2);
      }
    }
  }
}

void draw(const cDrawEntries& list, rSkinObject& root) {
  cBitmap bitmap(48, 48, bmf_32BGRA);
  if (!bitmap.Allocate(0, 0)) std::abort();
  cSurfaceBitmap surface;
  cRendererSurface rs;
  if (!surface.Bind(&bitmap, true) || !rs.Attach(&surface)) std::abort();
  rs.SetDefaultBeginMarker();
  rs.SetDefaultFinalMarker();
  rs.SetFinalMarkerScale(0.5);
  // Text elements shape and lay out only with a font.
  rs.SetFont(&the_font());
  cHitTest hit;
  draw_list(&list, root, rs, hit);
  rs.Detach();
}

}  // namespace

// The font is made before the inputs run, with the pinned test fonts (the system's
// fontconfig configuration leaks as it is read).
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("FONTCONFIG_FILE", ZEF_FIXTURES_DIR "/fonts/fonts.conf", 1);
  the_font();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (framework_startup(), true);
  (void)started;
  const std::string input(reinterpret_cast<const char*>(data), size);
  FuzzRoot root;
  cDrawEntries list(nullptr, '5', ROLE_NONE);
  root.list = &list;
  // Values for the digit groups, negative and fractional ones among them.
  root.countdown[7] = 7;
  root.countdown[6] = -12;
  root.count_up[6] = 7.5;
  root.count_up[0] = 1e300;
  // Animations run, so that animated strings step.
  root.animation_on = 1;
  root.animation_clock = 5;
  const bool read = read_text(input, root, list, nullptr);
  (void)root.LogText(0);

  // The walks over a list as read, faults or not.
  root.HasLinkedContent();
  if (rDrawEntry* last = static_cast<rDrawEntry*>(list.Last())) {
    root.ShowSection(last);
    root.ShowJustThis(last);
  }
  root.ShowAll();
  draw(list, root);

  std::string first;
  try {
    first = write_list(list);
  } catch (const std::exception&) {
    std::abort();  // a list the reader made writes
  }
  if (!read) return 0;

  // What read without a fault reads again without one and settles.
  std::string second, third;
  if (!round(first, second)) std::abort();
  if (!round(second, third)) std::abort();
  if (second != third) {
    std::string fourth;
    if (!round(third, fourth) || third != fourth) std::abort();
  }
  return 0;
}
