// The gradient element: its box, the images of bitmap gradients, its text form and its
// reading.
#include "elements/kinds/com_skins_gradient.h"

#include <string>

#include "elements/model/com_skins_reader.h"
#include "framework/container/com_xfile.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_text.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"

// The gradient exists from construction on, but the member is public and can be emptied, so the
// other methods test it before use.
rObjGradient::rObjGradient() : gradient(rGradient::Create()) {
  // A gradient of a tool document takes its bitmap from the tool file, never from a file
  // the document names.
  gradient->file_loading = false;
}

rObjGradient::~rObjGradient() = default;

void rObjGradient::Write(cWriteFlow& flow, const rDrawEntry& entry, std::string_view indentation) const {
  if (!gradient) return;
  // Write is const, yet it changes the object the pointer leads to. refn has to be set before the
  // block is written, because LoadImages and TakeImages look the bitmap up by refn.
  gradient->refn = int32_t(entry.container_key);
  std::string extra = "gbox=" + bool_to_text(gbox != 0, BOOL_YES_NO);
  extra += box.Text();
  extra += ";animate=" + bool_to_text(animate != 0, BOOL_YES_NO);
  // Quoted with inner quotes doubled: a quote in the name would otherwise end it early and
  // the rest of the head would be lost on the next read.
  if (!entry.name.empty()) extra += ";name=" + zodizero_quoted(entry.name);
  // The gradient's own properties follow in the same head, so the element's part must end with a
  // separator: "...;animate=no;" and then "kind=...".
  extra += ';';
  gradient->Write(flow, indentation, "", extra);
}

bool rObjGradient::Read(const rTCToken*&, rSkinObject*, rDrawEntry&, cDrawEntries*) { return false; }

// The bounds go to the renderer's gradient and are not kept in the element, so each Draw hands
// them over afresh.
void rObjGradient::ApplyBox(double x, double y, double width, double height) {
  if (!gbox || !gradient) return;
  cGradient* renderer = gradient->RendererGradient();
  if (!renderer) return;
  // A box of all zeros means none rather than an empty one.
  if (float_equal(x, 0) && float_equal(y, 0) && float_equal(width, 0) && float_equal(height, 0))
    renderer->SetBounds(false, 0, 0, 0, 0);
  else
    renderer->SetBounds(true, x, y, width, height);
}

void rObjGradient::Draw(cRendererSurface*, rSkinObject*) {
  // ApplyBox makes the same test, but making it here first saves fetching the four box values when
  // no box is in use.
  if (!gbox || !gradient) return;
  ApplyBox(X(), Y(), DX(), DY());
}

void rObjGradient::ApplyBoxMoved(cRendererSurface*, double dx, double dy, double dw, double dh) {
  if (!gbox || !gradient) return;
  // Only the values passed on are shifted, and box itself stays unchanged, so the next Draw sets
  // the plain box again. With x=10, dx=5 and a width of 80, dw=-20, the bounds start at 15 and are
  // 60 wide.
  ApplyBox(X() + dx, Y() + dy, DX() + dw, DY() + dh);
}

int32_t rObjGradient::ImageCount() const { return gradient && gradient->bitmap_cache ? 1 : 0; }

cBitmap* rObjGradient::ImageAt(int32_t) const { return gradient ? gradient->bitmap_cache.get() : nullptr; }

bool rObjGradient::LoadImages(cXFile* file) {
  if (!file || !file->IsOpened() || !gradient || gradient->refn <= 0) return true;
  // The old bitmap goes before the new one is read, so a failed read leaves the gradient without a
  // bitmap rather than with one of another key.
  gradient->bitmap_cache.reset();
  gradient->DropRenderer();
  cBitmap* bitmap = file->ReadImage(gradient->refn, true);
  if (!bitmap) return false;
  gradient->bitmap_cache.reset(bitmap);
  return true;
}

bool rObjGradient::TakeImages(cImageList* images) {
  if (!images || !gradient || gradient->refn <= 0) return true;
  gradient->bitmap_cache.reset();
  gradient->DropRenderer();
  rImageListItem* item = images->Find(gradient->refn);
  if (!item || !item->image) return false;
  gradient->bitmap_cache.reset(item->image);
  // The bitmap now belongs to bitmap_cache, so the list must let go of it. A second gradient with
  // the same key then finds no image in this list and gets false.
  item->image = nullptr;
  return true;
}

bool rObjGradient::FollowsAlarm(rSkinObject*, cDrawEntries* list) {
  return animate && list && list->list_id == DK_GROUP && list->role == ROLE_ALARM;
}

void rObjGradient::ResetExpressions() {
  box.Invalidate();
  if (gradient) gradient->DropRenderer();
}

void rObjGradient::Reparse(rSkinObject* root, const cDrawEntries* list) {
  box.Rebind(root, list);
  if (gradient) gradient->DropRenderer();
}

rObjGradient* gradient_of_entry(const rDrawEntry* entry) {
  // The kind decides whether the cast is valid: an entry of kind DK_GRADIENT must carry an
  // rObjGradient.
  if (!entry || entry->kind != DK_GRADIENT) return nullptr;
  return static_cast<rObjGradient*>(entry->value.element);
}

void gradient_read_structure(rObjGradient& element, const rTCToken*& cursor, rSkinObject* root,
                             const cDrawEntries* list) {
  // Reading the block moves the cursor to its close, while the element's own properties sit on the
  // opening token, so that token is kept first.
  const rTCToken* head = cursor;
  if (!element.gradient || !element.gradient->Read(cursor, "")) reader_fail("PE114");
  const cTCProperties* properties = tblocks_token_properties(head);
  // The box records here which of its keys it met. The bits are not checked afterwards, so a
  // gradient may leave out some or all of its box values.
  uint8_t seen = 0;
  for (const rTCProperty* property = properties ? properties->First() : nullptr; property;
       property = property->next) {
    if (property->variable) continue;
    // The box is offered each property first; only those it reports as PLACE_READ_OTHER are
    // compared with the names below.
    if (element.box.Read(property, root, list, seen) != PLACE_READ_OTHER) continue;
    const std::string_view name = property->name;
    bool flag = false;
    std::string text;
    if (zodizero_names_same(name, "animate")) {
      // A value that cannot be read as a flag leaves animate as it was and is not an error.
      if (tblocks_property_boolean(property, flag)) element.animate = flag ? 1 : 0;
    } else if (zodizero_names_same(name, "gbox")) {
      if (tblocks_property_text(property, text)) element.gbox = text_to_bool(text) ? 1 : 0;
    }
  }
}
