// The image element: values, bitmap and clip, the web loader, drawing, previews, the text
// form and the reading of its tag.
#include "elements/kinds/com_skins_image.h"

#include <atomic>
#include <string>
#include <utility>

#include "controls/jobs/qln_commons_url_image.h"
#include "elements/kinds/com_skins_path.h"
#include "elements/kinds/com_skins_turn.h"
#include "elements/model/com_skins_copy.h"
#include "elements/model/com_skins_object.h"
#include "elements/model/com_skins_reader.h"
#include "framework/container/com_xfile.h"
#include "framework/core/zef_2D.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_text.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_graphics_state.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"

namespace {

// The serial each bitmap the designer gives an image is stamped with, program-wide.
std::atomic<int32_t> gImageSerial{0};

}  // namespace

// Testing the kind first makes the cast valid, and a null entry is accepted, so callers can pass a
// failed lookup straight in.
rObjImage* image_of_entry(const rDrawEntry* entry) {
  return entry && entry->kind == DK_IMAGE ? static_cast<rObjImage*>(entry->Element()) : nullptr;
}

rObjImage::rObjImage() = default;

// The loader goes first, as it is the source of further bitmaps. The bitmap is a bare pointer and
// has to be released by hand.
rObjImage::~rObjImage() {
  FreeLoader();
  DropBitmap();
}

// ---- values ----

void rObjImage::ResetExpressions() { box.Invalidate(); }

void rObjImage::Reparse(rSkinObject* root, const cDrawEntries* list) {
  box.Rebind(root, list);
  // The fitted clip was built for the old rectangle and the old list, so it is dropped and the
  // next drawing fits it again.
  DropCache();
}

// ---- bitmap and clip ----

void rObjImage::Take(cBitmap* bitmap) {
  // The pointer is stored as given, without adding a reference. From here on the element releases
  // it, so the caller must not.
  DropBitmap();
  mBitmap = bitmap;
}

bool rObjImage::SetBitmap(cBitmap* bitmap) {
  // The test comes before anything is changed: a refused bitmap stays with the caller, and the old
  // bitmap and its margins remain.
  if (!bitmap || !bitmap->IsOpened()) return false;
  Take(bitmap);
  // The counter is raised before use, so the first stamp is 1. It is atomic, so calls from several
  // threads get different numbers.
  bitmap->SetSerial(++gImageSerial);
  // The margins counted pixels of the previous bitmap and mean nothing for the new one.
  cx1 = cy1 = cx2 = cy2 = 0;
  return true;
}

void rObjImage::DropBitmap() {
  // Setting the pointer to null after the release makes a second call harmless, which matters
  // because several methods drop before they load.
  if (mBitmap) mBitmap->Release();
  mBitmap = nullptr;
}

bool rObjImage::SetClip(std::string_view name, const cDrawEntries* list) {
  if (!mClip) mClip = std::make_unique<rObjRefByName>();
  const rObjPath* path = mClip->Resolve(name, list) ? path_of_entry(mClip->entry) : nullptr;
  // An unknown name, an entry that is no path and a path without commands are treated alike. A
  // failing call also removes a clip that was set earlier.
  if (!path || !path->FirstEntry()) {
    mClip.reset();
    DropCache();
    return false;
  }
  DropCache();
  return true;
}

void rObjImage::DropCache() { mClipPath.reset(); }

void rObjImage::ClipChanged(const rDrawEntry* entry) {
  if (!path_of_entry(entry) || !mClip || !mClip->entry) return;
  // The names are compared, trimmed and in one case, not the entry pointers, so another entry
  // object with the same name also counts as the clip element.
  if (upper_trimmed(mClip->entry->name) == upper_trimmed(entry->name)) DropCache();
}

// The result belongs to the element and is valid until the next DropCache. The cached path is not
// compared with the current rectangle, so after a move or resize it takes rebuild or DropCache to
// fit it again.
cPath* rObjImage::BuildClipPath(bool rebuild) {
  if (!mClip) return nullptr;
  if (rebuild) DropCache();
  if (!mClipPath) mClipPath = image_fitted_clip(path_of_entry(mClip->entry), X(), Y(), Width(), Height());
  return mClipPath.get();
}

std::unique_ptr<cPath> image_fitted_clip(rObjPath* element, double x, double y, double width, double height) {
  if (!element) return nullptr;
  auto path = std::make_unique<cPath>();
  // The outline is added to a new path, so the transform below leaves the path element itself
  // untouched.
  element->AppendTo(path.get());
  const rRectD box = path->Bounds();
  const double box_width = box.x2 - box.x1, box_height = box.y2 - box.y1;
  rAffineMatrix matrix;
  matrix_identity(matrix);
  // The order matters: move to the origin, scale, then move into place. An outline box of (20,
  // 30)-(70, 130) fitted to x=10, y=10, width=100, height=80 becomes (0, 0)-(50, 100), is scaled
  // by 2 and 0.8 to (0, 0)-(100, 80), and ends as (10, 10)-(110, 90).
  matrix_translate(matrix, -box.x1, -box.y1);
  matrix_scale(matrix, box_width > 0 ? width / box_width : 0, box_height > 0 ? height / box_height : 0);
  matrix_translate(matrix, x, y);
  path->Transform(matrix);
  return path;
}

// ---- the web loader ----

void rObjImage::FreeLoader() {
  // A loader that fails while stopping must not take the element's owner down with it.
  try {
    mLoader.reset();
  } catch (...) {
    mLoader.release();
  }
}

void rObjImage::SetWebLink(std::string_view address, bool refresh, tArrived arrived, int32_t interval) {
  FreeLoader();
  link.assign(address);
  // Without a callback each bitmap is answered with false, meaning that nobody kept it. The
  // callback sees the loader only as an untyped pointer, which serves to identify it.
  auto on_image = [arrived = std::move(arrived)](cBitmap* bitmap, TURLImageTimer* timer) {
    return arrived ? arrived(bitmap, timer) : false;
  };
  mLoader = std::make_unique<TURLImageTimer>(link, "", "", interval, refresh, std::move(on_image));
}

bool rObjImage::AcceptBitmap(cBitmap* bitmap, const void* loader) {
  // Only the address of the loader is compared. The null test is needed because an element without
  // a loader would otherwise match a null one. On false the bitmap is left untouched and still
  // belongs to the caller.
  if (!loader || loader != mLoader.get()) return false;
  Take(bitmap);
  return true;
}

void rObjImage::StartLoading(int32_t mode, rSkinObject* root) {
  // Both drops come before the tests, so a call with any mode other than 0 or 1 simply leaves the
  // element without loader and bitmap.
  FreeLoader();
  DropBitmap();
  // Fetching an address a document names waits until the designer allows downloads.
  if (!webimg || !dowimg || !root || !root->download_allowed || (mode != 0 && mode != 1)) return;
  // Bitmaps are reported to the root, not directly to this element. The callback keeps the bare
  // root pointer, so the root has to outlive the loader.
  auto arrived = [root](cBitmap* bitmap, const void* loader) { return root->LinkedBitmapArrived(bitmap, loader); };
  if (mode == 0)
    SetWebLink(link, false, std::move(arrived), 0);
  else
    SetWebLink(link, dorefr != 0, std::move(arrived), refr);
}

bool rObjImage::IsLinked(rSkinObject*) { return webimg && dowimg; }

// ---- container images ----

int32_t rObjImage::ImageCount() const { return !webimg && mBitmap && mBitmap->IsOpened() ? 1 : 0; }

// The index counts from 1, so 0 gives null.
cBitmap* rObjImage::ImageAt(int32_t index) const { return index == 1 && ImageCount() == 1 ? mBitmap : nullptr; }

bool rObjImage::LoadImages(cXFile* file) {
  int32_t key = 0;
  // Having nothing to load counts as success. That covers a web image, a file not opened for
  // reading, and a link that holds no container key.
  if (webimg || !file || !file->IsOpened() || file->Mode() != xmRead || !link_key_from_text(link, cnLinkImage, key))
    return true;
  DropBitmap();
  cBitmap* bitmap = file->ReadImage(key, true);
  if (!bitmap) return false;
  mBitmap = bitmap;
  // The link has done its work as a key and now takes the source text. Read as link="img:1" and
  // href="photo.png", it becomes "photo.png", which Write puts out as href again, taking the key
  // from the entry. A later LoadImages then finds no key in "photo.png" and keeps the bitmap.
  link = href;
  return true;
}

bool rObjImage::TakeImages(cImageList* images) {
  int32_t key = 0;
  if (webimg || !images || !link_key_from_text(link, cnLinkImage, key)) return true;
  DropBitmap();
  rImageListItem* item = images->Find(key);
  if (!item || !item->image) return false;
  mBitmap = item->image;
  // Ownership moves from the list to the element. A second image with the same key finds the item
  // empty and returns false.
  item->image = nullptr;
  // The source text comes back as a load from the container gives it back, so that a copy
  // keeps it for its next save.
  link = href;
  return true;
}

// ---- drawing ----

void rObjImage::Draw(cRendererSurface* surface, rSkinObject* root) { DrawHit(surface, root, nullptr); }

void rObjImage::DrawInto(cRendererSurface& surface, cPath* path, int32_t c1, int32_t c2, int32_t c3, int32_t c4,
                         double left, double top, double w, double h, cHitTest* hit) {
  // One margin above 0 is enough to crop. The margins run left, top, right, bottom: a bitmap of
  // 200 by 100 with margins 4, 0, 6, 10 is drawn from pixel (4, 0) with a part of 190 by 90.
  const bool crop = c1 > 0 || c2 > 0 || c3 > 0 || c4 > 0;
  // Margins that reach the bitmap's size are passed as they are: the renderer decides.
  const int32_t part_width = mBitmap->Width() - c1 - c3, part_height = mBitmap->Height() - c2 - c4;
  // With a path the rectangle is not passed on at all; the path must already be fitted to the
  // place where the bitmap should appear.
  if (path) {
    surface.SetFillRule(FILL_EVENODD);
    if (crop)
      surface.DrawBitmapPartInPath(mBitmap, path, c1, c2, part_width, part_height, isprem != 0, hit);
    else
      surface.DrawWholeBitmapInPath(mBitmap, path, hit, isprem != 0);
  } else if (crop) {
    surface.DrawBitmapPart(mBitmap, c1, c2, part_width, part_height, left, top, w, h, isprem != 0, hit);
  } else {
    surface.DrawBitmapXYWH(mBitmap, left, top, w, h, isprem != 0, hit);
  }
}

void rObjImage::DrawHit(cRendererSurface* surface, rSkinObject* root, cHitTest* hit) {
  if (!surface) return;
  if (alternative) {
    // Without a root, or while this property is not set, an alternative image draws nothing, not
    // even its own bitmap.
    if (!root || !root->Property(14)) return;
    const std::string text = root->TextProperty(9);
    // The text names the image to show: "sun" looks for the entry "sun_image". That image draws
    // itself with its own rectangle, angle and clip. When none is found, drawing goes on below
    // with this element's own bitmap.
    const rDrawEntry* entry = text.empty() ? nullptr : root->FindImageEntry(text + "_image");
    rObjImage* other = image_of_entry(entry);
    // An alternative that is itself an alternative image would find itself again and again.
    if (other && !other->alternative) {
      other->DrawHit(surface, root, hit);
      return;
    }
  }
  if (!mBitmap) return;
  const double left = X(), top = Y(), w = Width(), h = Height();
  // The turn is about the centre: x=10, y=10, width=100, height=80 gives (60, 50). The object is
  // not named again but lives until the method returns, so it spans the bitmap and the frame.
  cTurn turn(root, Angle(), left + w / 2, top + h / 2);
  // Noted before the border changes them, so that the entries drawn after the image meet the pen
  // and fill switched on or off as before.
  const bool had_pen = surface->HasPen(), had_fill = surface->HasFill();
  if (border) {
    // The frame is an outline only, so the fill is switched off and the pen switched on, even if
    // the pen was off.
    surface->NoFill();
    surface->RestorePen();
  }
  surface->SetImageFilter(0);
  cPath* path = mClip ? BuildClipPath(false) : nullptr;
  // This tests the clip and not the path: when a clip is set but no path can be built, nothing is
  // drawn, rather than the bitmap unclipped.
  if (mClip) {
    // The fill rule stays even-odd for the entries after the image, as documents expect.
    surface->SetFillRule(FILL_EVENODD);
    if (path) DrawInto(*surface, path, cx1, cy1, cx2, cy2, left, top, w, h, hit);
    if (border && path) surface->DrawPathNoOffset(path, nullptr);
  } else {
    DrawInto(*surface, nullptr, cx1, cy1, cx2, cy2, left, top, w, h, hit);
    if (border) surface->RectangleXYWH(nullptr, left, top, w, h);
  }
  if (border) {
    if (had_pen)
      surface->RestorePen();
    else
      surface->NoPen();
    if (had_fill)
      surface->RestoreFill();
    else
      surface->NoFill();
  }
}

void rObjImage::DrawPreview(cRendererSurface* surface, rSkinObject*, cPath* path, double dw, double dh, double dx,
                            double dy) {
  if (!surface || !mBitmap) return;
  const bool anti_alias = surface->State().antiAlias != 0;
  surface->SetAntiAlias(false);
  // For a clipped image the deltas have no effect, since DrawInto ignores the rectangle when it
  // has a path. The caller has to pass a path already fitted to the moved rectangle; with a null
  // path the whole rectangle is drawn.
  DrawInto(*surface, mClip ? path : nullptr, cx1, cy1, cx2, cy2, X() + dx, Y() + dy, Width() + dw, Height() + dh,
           nullptr);
  surface->SetAntiAlias(anti_alias);
}

void rObjImage::DrawCropPreview(cRendererSurface* surface, rSkinObject*, int32_t crop_x1, int32_t crop_y1,
                                int32_t crop_x2, int32_t crop_y2, cPath* path, double dw, double dh, double dx,
                                double dy) {
  if (!surface || !mBitmap) return;
  surface->SetImageFilter(0);
  // The trial margins come from the caller, and the element's own cx1 to cy2 stay as they are.
  DrawInto(*surface, mClip ? path : nullptr, crop_x1, crop_y1, crop_x2, crop_y2, X() + dx, Y() + dy, Width() + dw,
           Height() + dh, nullptr);
}

// ---- text form ----

void rObjImage::Write(cWriteFlow& flow, const rDrawEntry& entry, std::string_view indentation) const {
  flow.WriteText(std::string(indentation) + "~{draw_image <");
  entry_head_write(flow, entry);
  flow.WriteText(box.Text());
  if (mClip) {
    flow.WriteText(";clip=");
    reference_write(flow, *mClip);
  }
  std::string text;
  // Only margins above 0 are written, so cx1=4 with the rest 0 gives just ";cx1=4". The others
  // come back as 0 because that is what a new element starts with.
  const std::pair<std::string_view, int32_t> margins[] = {{";cx1=", cx1}, {";cy1=", cy1}, {";cx2=", cx2}, {";cy2=", cy2}};
  for (const auto& [name, margin] : margins)
    if (margin > 0) text.append(name).append(std::to_string(margin));
  const std::pair<std::string_view, uint8_t> flags[] = {
      {";discrd=", discrd}, {";isprem=", isprem}, {";border=", border}, {";dowimg=", dowimg}, {";webimg=", webimg}};
  for (const auto& [name, flag] : flags) text.append(name).append(bool_to_text(flag != 0, BOOL_YES_NO));
  if (webimg) {
    text += ";dorefr=" + bool_to_text(dorefr != 0, BOOL_YES_NO);
    text += ";refr=" + std::to_string(refr);
    text += ";link=" + zodizero_quoted(link);
  } else {
    // The key is written only while a bitmap is held, so the text does not point to an image the
    // element lacks. The source text is written either way.
    if (entry.container_key > 0 && ImageCount() == 1)
      text += ";link=\"" + std::string(cnLinkImage) + ":" + std::to_string(entry.container_key) + "\"";
    if (!link.empty()) text += ";href=" + zodizero_quoted(link);
  }
  text += ">}";
  flow.WriteLine(text);
}

bool rObjImage::Read(const rTCToken*&, rSkinObject*, rDrawEntry&, cDrawEntries*) { return false; }

void image_read_properties(rObjImage& image, const rDrawEntry& entry, const rTCToken* token, rSkinObject* root,
                           cDrawEntries* list) {
  // The box's keys set bits 0 to 4 in their table's order.
  enum : uint8_t { BitX, BitY, BitWidth, BitHeight };
  // The entry's name must be filled in before this call. Case and surrounding blanks do not
  // matter.
  if (upper_trimmed(entry.name) == "CLOCK_IMAGE") image.alternative = 1;
  uint8_t seen = 0;
  const cTCProperties* properties = tblocks_token_properties(token);
  for (const rTCProperty* property = properties ? properties->First() : nullptr; property;
       property = property->next) {
    if (property->variable) continue;
    if (image.box.Read(property, root, list, seen) != PLACE_READ_OTHER) continue;
    const std::string_view name = property->name;
    std::string text;
    bool flag = false;
    int32_t number = 0;
    if (zodizero_names_same(name, "clip")) {
      // The name is resolved at once, so the path element must already be in the list and hold a
      // command. Otherwise the image is read without a clip.
      if (tblocks_property_text(property, text)) image.SetClip(text, list);
    } else if (zodizero_names_same(name, "link")) {
      if (tblocks_property_text(property, text)) image.link = text;
    } else if (zodizero_names_same(name, "href")) {
      if (tblocks_property_text(property, text)) image.href = text;
    } else if (zodizero_names_same(name, "refr")) {
      if (tblocks_property_integer(property, number)) image.refr = number;
    } else {
      struct rMargin {
        std::string_view name;
        int32_t* field;
      };
      // Each row ties a property name to its field. A new margin or flag needs a row here and one
      // in Write. Names found in neither table are passed over, and a value that cannot be read
      // leaves the field unchanged.
      const rMargin margins[] = {{"cx1", &image.cx1}, {"cy1", &image.cy1}, {"cx2", &image.cx2}, {"cy2", &image.cy2}};
      struct rFlag {
        std::string_view name;
        uint8_t* field;
      };
      const rFlag flags[] = {{"dowimg", &image.dowimg}, {"webimg", &image.webimg}, {"border", &image.border},
                             {"discrd", &image.discrd}, {"isprem", &image.isprem}, {"dorefr", &image.dorefr}};
      for (const rMargin& margin : margins)
        if (zodizero_names_same(name, margin.name) && tblocks_property_integer(property, number)) *margin.field = number;
      for (const rFlag& known : flags)
        if (zodizero_names_same(name, known.name) && tblocks_property_boolean(property, flag))
          *known.field = flag ? 1 : 0;
    }
  }
  // The four bits make 15, and the angle's bit 16 is not asked for. A tag with only x, y and width
  // gives 7 and fails. The bits follow the order of cnImageKeys, so reordering that table would
  // make this test check the wrong keys.
  constexpr uint8_t all = 1u << BitX | 1u << BitY | 1u << BitWidth | 1u << BitHeight;
  if ((seen & all) != all) reader_fail("PE86");
}
