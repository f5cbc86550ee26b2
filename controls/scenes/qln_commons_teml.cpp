#include "controls/scenes/qln_commons_teml.h"

#include <QGuiApplication>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <exception>

#include "controls/jobs/qln_commons_names.h"
#include "controls/scenes/qln_commons.h"
#include "framework/core/zef_base64.h"
#include "framework/core/zef_base_crc.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_memory.h"
#include "framework/core/zef_base_text.h"
#include "framework/core/zef_zlib.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"
#include "framework/zodizero/zef_record_fields.h"
#include "platform/zef_platform_x11.h"

namespace {

// Visits every token after a structure's start up to its closing token, the first one
// included: a property written on the start's own line counts like the others. Answers the
// closing token, or the last token when the document ends before it.
template <class Visit>
const rTCToken* walk_structure(const rTCToken* start, const rTCMatch& match, Visit&& visit) {
  const rTCToken* last = start;
  for (const rTCToken* token = start->next; token; token = token->next) {
    if (tblocks_closes(token, &match)) return token;
    visit(token);
    last = token;
  }
  return last;
}

bool starts_with_ln(std::string_view name) {
  return name.size() >= 2 && (name[0] == 'l' || name[0] == 'L') && (name[1] == 'n' || name[1] == 'N');
}

// ---- embedded pictures ----

// A block of mem_alloc, freed on every path.
struct rBuffer {
  void* data = nullptr;
  rBuffer() = default;
  rBuffer(const rBuffer&) = delete;
  rBuffer& operator=(const rBuffer&) = delete;
  ~rBuffer() { mem_free(data); }
};

// The properties of a "bitmap" entry; 0 for each one missing.
struct rBitmapEntry {
  uint8_t geo = 0;
  int32_t dx = 0, dy = 0, blsz = 0, bfsz = 0, dtsz = 0;
  uint32_t crc = 0;
};

// The first property of the name that is no variable; null when none.
const rTCProperty* entry_property(const cTCProperties* properties, std::string_view name) {
  for (const rTCProperty* property = properties->First(); property; property = property->next)
    if (!property->variable && zodizero_names_same(property->name, name)) return property;
  return nullptr;
}

int32_t entry_integer(const cTCProperties* properties, std::string_view name) {
  int32_t value = 0;
  tblocks_property_integer(entry_property(properties, name), value);
  return value;
}

bool read_bitmap_entry(const rTCToken* entry, cBitmap* bitmap) {
  const cTCProperties* properties = entry->metadata->properties;
  if (!properties) return false;
  rBitmapEntry e;
  std::string geo;
  if (tblocks_property_text(entry_property(properties, "geo"), geo)) e.geo = pixel_order_from_name(geo);
  e.dx = entry_integer(properties, "dx");
  e.dy = entry_integer(properties, "dy");
  e.crc = static_cast<uint32_t>(entry_integer(properties, "crc"));
  e.blsz = entry_integer(properties, "blsz");
  e.bfsz = entry_integer(properties, "bfsz");
  e.dtsz = entry_integer(properties, "dtsz");
  if (e.crc == 0) return false;

  const rTCToken* raw = entry->next;
  if (!raw || raw->type != TCT_EMBEDDED || !raw->embedded || raw->embedded->BytesWritten() != e.blsz) return false;

  rTemlBitmapBlock block;
  block.geo = e.geo;
  block.dx = e.dx;
  block.dy = e.dy;
  block.crc = e.crc;
  block.blsz = e.blsz;
  block.bfsz = e.bfsz;
  block.dtsz = e.dtsz;
  if (!teml_bitmap_block_fits(block, e.blsz, cnEmbeddedBitmapMaxPixels)) return false;
  rBuffer text;
  if (!mem_alloc(text.data, e.blsz)) return false;
  cWriteFlow* flow = raw->embedded;
  // Other readers may read the same block: it is left at its start again.
  const bool read = flow->Seek(0) && flow->Read(text.data, e.blsz);
  flow->Seek(0);
  if (!read) return false;
  return teml_bitmap_decode(block, text.data, bitmap);
}

}  // namespace

// ---- embedded pictures ----

bool teml_bitmap_block_fits(const rTemlBitmapBlock& block, int64_t available, int64_t max_pixels) {
  // "DEFAULT" names the platform's order, which a stored picture cannot rely on.
  if (block.geo < bmf_24RGB || block.geo > bmf_32ABGR) return false;
  if (block.dx <= 0 || block.dy <= 0 || block.blsz <= 0 || block.bfsz <= 0 || block.dtsz <= 0) return false;
  if (block.blsz > available) return false;
  // Every size the block claims is checked before memory is taken for it: the picture's,
  // the pixel data's against the rows of its format, and the decoded block's against what
  // the text can hold.
  if (block.dx > max_pixels || block.dy > max_pixels || block.dx * block.dy > max_pixels) return false;
  const cBitmap shape(int32_t(block.dx), int32_t(block.dy), block.geo);
  if (shape.DataSize() != block.dtsz) return false;
  return block.bfsz <= base64_decoded_max(block.blsz);
}

bool teml_bitmap_decode(const rTemlBitmapBlock& block, const void* text, cBitmap* bitmap) {
  if (!text || !bitmap) return false;
  if (crc32_update(0xFFFFFFFFu, text, block.blsz) != block.crc) return false;
  rBuffer decoded;
  if (!mem_alloc(decoded.data, block.bfsz)) return false;
  // A text of more bytes than bfsz is refused for the room, one of fewer by its count.
  int64_t decoded_size = 0;
  if (!base64_decode(std::string_view(static_cast<const char*>(text), size_t(block.blsz)), decoded.data, block.bfsz,
                     decoded_size) ||
      decoded_size != block.bfsz)
    return false;
  if (bitmap->IsOpened() && !bitmap->Close()) return false;
  // The pixels are not cleared: inflating writes every byte of them, or they are closed.
  if (!bitmap->SetFormat(block.geo) || !bitmap->AllocateUnfilled(int32_t(block.dx), int32_t(block.dy))) return false;
  // Straight into the pixels: inflating stops at the size the block claims, and a stream
  // that would grow beyond it, or end short of it, fails.
  int64_t inflated = 0;
  if (bitmap->DataSize() == block.dtsz &&
      zlib_decompress_into(decoded.data, block.bfsz, bitmap->Data(), block.dtsz, inflated) && inflated == block.dtsz)
    return true;
  bitmap->Close();
  return false;
}

// ---- string lists ----

void teml_write_strings(cWriteFlow& writer, std::string_view indent, const std::vector<std::string>* list,
                        std::string_view name) {
  if (!list || list->empty()) return;
  const std::string head(indent);
  writer.WriteLine(head + "~[" + std::string(name) + "]");
  for (size_t i = 0; i < list->size(); ++i) {
    const std::string number = (i + 1 < 10 ? "0" : "") + std::to_string(i + 1);
    writer.WriteLine(head + "  ~<ln" + number + "=" + zodizero_quoted((*list)[i]) + ">");
  }
  writer.WriteLine(head + "~]");
}

bool teml_read_strings(const rTCToken*& cursor, std::vector<std::string>* list, std::string_view name) {
  rTCMatch match;
  if (!list || !tblocks_structure_match(cursor, name, "", &match)) return false;
  list->clear();
  std::string text;
  cursor = walk_structure(cursor, match, [&](const rTCToken* token) {
    if (token->type != TCT_PROPERTIES || !token->properties) return;
    for (const rTCProperty* property = token->properties->First(); property; property = property->next)
      if (starts_with_ln(property->name) && tblocks_property_text(property, text)) list->push_back(text);
  });
  return true;
}

// ---- path lists ----

void teml_write_paths(cWriteFlow& writer, std::string_view indent, std::string_view name, std::string_view key,
                      const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  const std::string head(indent);
  writer.WriteLine("");
  writer.WriteLine(head + "~[" + std::string(name) + "]");
  for (const std::string& path : paths)
    writer.WriteLine(head + "  ~<" + std::string(key) + "=" + zodizero_quoted(path) + ">");
  writer.WriteLine(head + "~]");
}

bool teml_read_paths(const rTCToken*& cursor, std::string_view name, std::string_view key,
                     const std::function<void(const std::string&)>& append) {
  return record_walk_block(
      cursor, name, "", [](const cTCProperties*) {},
      [&](const rTCToken*& token) {
        if (token->type != TCT_PROPERTIES || !token->properties) return;
        for (const rTCProperty* property = token->properties->First(); property; property = property->next) {
          std::string text;
          if (zef_fields_detail::property_is(*property, key) && tblocks_property_text(property, text)) append(text);
        }
      });
}

// ---- window placements ----

void rFormConfig::Init() { *this = rFormConfig(); }

bool rFormConfig::IsUnset() const { return x == -1 && y == -1 && w == -1 && h == -1; }

bool rFormConfig::CaptureFrom(const QWidget* window) {
  if (!window) return false;
  const rFormConfig before = *this;
  max = window->isMaximized();
  // A maximised window keeps the place it goes back to when it is restored.
  if (!max || IsUnset()) {
    const QRect frame = window->frameGeometry();
    x = frame.left();
    y = frame.top();
    w = frame.width();
    h = frame.height();
    cw = window->width();
    ch = window->height();
  }
  return x != before.x || y != before.y || w != before.w || h != before.h || max != before.max;
}

namespace {

// Moves the window so that its frame's corner lands at (left, top). Once the window manager
// has framed it, Qt's move places the frame. Before (a window made but not yet mapped, as in
// its showEvent) Qt does not know the frame and move places the client: the client then goes
// inside the frame the window manager says it will draw (asked for before mapping), else
// inside the stored frame with its sides split evenly and the rest of its height on top.
void move_frame_to(QWidget* window, int32_t left, int32_t top, const rFormConfig& stored) {
  const tXWindow native = tXWindow(window->winId());
  if (window->frameGeometry() != window->geometry()) {
    window->move(left, top);
    return;
  }
  int32_t dx = 0, dy = 0;
  rFrameExtents extents;
  constexpr int32_t cnFrameAnswerMs = 300;
  if (QGuiApplication::platformName() == QLatin1String("xcb") && x11_frame_extents(native, extents, cnFrameAnswerMs)) {
    dx = extents.left;
    dy = extents.top;
  } else if (stored.cw >= 1 && stored.ch >= 1 && stored.w >= stored.cw && stored.h >= stored.ch) {
    dx = (stored.w - stored.cw) / 2;
    dy = std::max(0, stored.h - stored.ch - dx);
  }
  window->move(left + dx, top + dy);
}

}  // namespace

void rFormConfig::ApplyTo(QWidget* window, bool position_only) const {
  if (!window) return;
  if (max) {
    // Restored to its last normal place, then maximised.
    if (!IsUnset() && !position_only) {
      const rRestoredPlace place = window_restore_in(monitors_current(), {x, y, w, h, cw, ch}, window->width(),
                                                     window->height());
      if (place.stored) {
        window->resize(place.client_width, place.client_height);
        move_frame_to(window, place.left, place.top, *this);
      }
    }
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
    return;
  }
  // The client gets the stored client size and the frame the stored position: sizing the
  // client to the frame's outer size would grow the window by its frame at every start.
  const int32_t width = window->width(), height = window->height();
  rStoredPlace stored{x, y, w, h, cw, ch};
  if (position_only) {
    // The window keeps its size; the stored frame's edges stay around it.
    const bool edges = cw >= 1 && ch >= 1 && w >= cw && h >= ch;
    stored.cw = width;
    stored.ch = height;
    stored.w = width + (edges ? w - cw : 0);
    stored.h = height + (edges ? h - ch : 0);
  }
  const rRestoredPlace place = window_restore_in(monitors_current(), stored, width, height);
  if (!place.stored) {
    // Nothing to go back to: the window keeps its size, centred on the screen.
    (void)window->winId();
    window_move_onscreen(window, -1, -1);
    return;
  }
  window->resize(place.client_width, place.client_height);
  move_frame_to(window, place.left, place.top, *this);
}

void rFormConfig::Write(cWriteFlow& writer, std::string_view indent, std::string_view name) const {
  const std::string head(indent);
  writer.WriteLine(head + (name.empty() ? "~[FormConfig]" : "~[FormConfig@" + std::string(name) + "]"));
  writer.WriteLine(head + "  ~<max=" + (max ? "yes" : "no") + ">");
  writer.WriteLine(head + "  ~<x  =" + std::to_string(x) + ">");
  writer.WriteLine(head + "  ~<y  =" + std::to_string(y) + ">");
  writer.WriteLine(head + "  ~<w  =" + std::to_string(w) + ">");
  writer.WriteLine(head + "  ~<h  =" + std::to_string(h) + ">");
  writer.WriteLine(head + "  ~<cw =" + std::to_string(cw) + ">");
  writer.WriteLine(head + "  ~<ch =" + std::to_string(ch) + ">");
  writer.WriteLine(head + "~]");
}

bool rFormConfig::Read(const rTCToken*& cursor, std::string_view name) {
  rTCMatch match;
  if (!tblocks_structure_match(cursor, "FormConfig", name, &match)) return false;
  cursor = walk_structure(cursor, match, [&](const rTCToken* token) {
    const rTCProperty* property = nullptr;
    bool flag = false;
    if (tblocks_property_find(token, "max", property) && tblocks_property_boolean(property, flag)) max = flag;
    // The fields are packed: each is read through a local.
    auto number = [&](std::string_view key, int32_t& field) {
      int32_t value = 0;
      if (tblocks_property_find(token, key, property) && tblocks_property_integer(property, value)) field = value;
    };
    int32_t fx = x, fy = y, fw = w, fh = h, fcw = cw, fch = ch;
    number("x", fx);
    number("y", fy);
    number("w", fw);
    number("h", fh);
    number("cw", fcw);
    number("ch", fch);
    x = fx, y = fy, w = fw, h = fh, cw = fcw, ch = fch;
  });
  return true;
}

// ---- embedded pictures ----

bool teml_bitmap_read(const rTCToken* entry, cBitmap* bitmap, std::string_view name) {
  if (!bitmap || !tblocks_entry_match(entry, tc_meta_kinds(TCM_PROPERTIES), "bitmap", name, nullptr)) return false;
  try {
    return read_bitmap_entry(entry, bitmap);
  } catch (const std::exception&) {
    return false;
  }
}
