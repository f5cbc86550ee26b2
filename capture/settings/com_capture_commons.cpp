/*
 * Builds and tears down the program's settings record and tells when its background and watermark
 * images no longer fit the composition. Each of the two image sets has a key: the Store methods
 * copy the values that matter from the composition, the Changed methods compare them with it
 * later, and the Release methods drop images and key together. None of these methods takes a lock,
 * so the composition lock is the caller's to hold. The unit functions own the record behind
 * gCaptureCommons, from which build_output_name takes the document title.
 */
#include "capture/settings/com_capture_commons.h"

#include "capture/records/com_accounts.h"
#include "capture/records/com_annot_attr.h"
#include "capture/records/com_composition_attr.h"
#include "capture/records/com_magnifier_attr.h"
#include "capture/records/com_profiles.h"
#include "capture/records/com_shadow_attr.h"
#include "capture/records/com_shape_attr.h"
#include "framework/core/zef_base_lists.h"
#include "framework/core/zef_base_text.h"
#include "framework/raster/zef_bitmaps.h"

// Null before the unit start and after the unit end; loading and saving the settings return false
// then.
rCaptureCommons* gCaptureCommons = nullptr;

namespace {

// A text of nothing but trailing spaces, such as "   ", counts as unset.
bool unset_text(std::string_view text) { return trim_right(text).empty(); }

}  // namespace

// A unique_ptr does not call its deleter for null; the test covers direct calls.
void rBitmapHoldRelease::operator()(cBitmap* bitmap) const {
  if (bitmap) bitmap->Release();
}

// The records and lists made here are used elsewhere without a null test, for instance when the
// settings are written, so each must exist from the start.
rCaptureCommons::rCaptureCommons()
    : composition(rComposition::Create()),
      uplogin(std::make_unique<cUpLogin>()),
      emlogin(std::make_unique<cEmLogin>()),
      twlogin(std::make_unique<cTwLogin>()),
      tool_annot(rTAnnotAttr::Create()),
      tool_text(rTTextAttr::Create()),
      tool_shape(rTShapeAttr::Create()),
      tool_line(rTLineAttr::Create()),
      shadow_attr(rShadowAttr::Create()),
      tool_magn(rTMagnAttr::Create()),
      skin_files(std::make_unique<cSkinFiles>()),
      BrowseBookmarks(std::make_unique<cCharStringsList>()) {
  // A new window placement has to be added here as well as to the table the settings file is
  // written from.
  for (rFormConfig* form : {&form_comp, &form_send, &form_slog, &form_twit, &form_seta, &form_sett, &form_stsh,
                            &form_setl, &form_sets, &form_setm, &form_help, &form_vadd, &form_grad})
    form->Init();
  // Reading a destination from the settings file sets this again, so a stored format cannot
  // replace it.
  savess.of_format = OUTPUT_SSH;
  ClearBackgroundKey();
  ClearWatermarkKey();
}

rCaptureCommons::~rCaptureCommons() { FreeParts(); }

std::unique_ptr<rCaptureCommons> rCaptureCommons::Create() { return std::make_unique<rCaptureCommons>(); }

// The tool records and account lists are emptied but stay allocated until the members are
// destroyed, whereas mail_text, MRU, TLF and send_text become null.
void rCaptureCommons::FreeParts() {
  // Must come before the composition is emptied, because releasing the watermark reads its
  // wm_embedded.
  ReleaseImages();
  embedded_background.reset();
  // ReleaseImages keeps the picture of an embedded watermark; here it goes too.
  wm_image.reset();
  if (composition) composition->FreeParts();
  tool_annot->FreeParts();
  tool_text->FreeParts();
  tool_shape->FreeParts();
  tool_line->FreeParts();
  tool_magn->FreeParts();
  uplogin->Clear();
  emlogin->Clear();
  twlogin->Clear();
  skin_files->Clear();
  BrowseBookmarks->Clear();
  mail_text.reset();
  MRU.reset();
  TLF.reset();
  send_text.reset();
}

// ---- background and watermark images ----

bool rCaptureCommons::HasBackgroundImage() const { return bg_image || bg_image2 || bg_image3; }

bool rCaptureCommons::UsesBackgroundImage() const { return composition->df_backgr && composition->bc_useimg; }

// Leaves bg_width and bg_height as they are.
void rCaptureCommons::ClearBackgroundKey() { bg_key = rBackgroundKey{}; }

void rCaptureCommons::ReleaseBackgroundImages() {
  bg_image.reset();
  bg_image2.reset();
  bg_image3.reset();
  ClearBackgroundKey();
}

void rCaptureCommons::StoreBackgroundKey() {
  // No real size equals -1, so BackgroundKeyChanged reports a change until the caller stores the
  // size it built for.
  bg_width = -1;
  bg_height = -1;
  const rComposition& c = *composition;
  bg_key.color = c.df_bckclr;
  bg_key.image_only = c.bc_ibonly;
  bg_key.use_color = c.bc_useclr;
  bg_key.image_file = c.bc_imgfnm;
  bg_key.embedded = c.bc_embedded;
  bg_key.placement = c.bc_imgapp;
  bg_key.use_scale = c.bc_iscuse;
  bg_key.scale = c.bc_iscale;
  bg_key.use_transparency = c.bc_itruse;
  bg_key.transparency = c.bc_imgtrn;
  bg_key.use_offset = c.bc_iofuse;
  bg_key.offset_x = c.bc_ioffsx;
  bg_key.offset_y = c.bc_ioffsy;
}

// Values the placement ignores do not force a rebuild: with CENTER, an offset_x going from 0 to 10
// gives false, while a scale going from 100 to 50 gives true.
bool rCaptureCommons::BackgroundKeyChanged(int32_t width, int32_t height) const {
  const rComposition& c = *composition;
  if (width != bg_width || height != bg_height) return true;
  if (bg_key.color != c.df_bckclr || bg_key.image_only != c.bc_ibonly || bg_key.use_color != c.bc_useclr ||
      bg_key.image_file != c.bc_imgfnm || bg_key.embedded != c.bc_embedded || bg_key.placement != c.bc_imgapp ||
      bg_key.use_transparency != c.bc_itruse || bg_key.transparency != c.bc_imgtrn)
    return true;
  if (placement_scales(c.bc_imgapp) && (bg_key.use_scale != c.bc_iscuse || bg_key.scale != c.bc_iscale))
    return true;
  if (placement_tiles(c.bc_imgapp) && (bg_key.use_offset != c.bc_iofuse || bg_key.offset_x != c.bc_ioffsx || bg_key.offset_y != c.bc_ioffsy))
    return true;
  return false;
}

// Can still be true after ReleaseWatermarkImages, since an embedded wm_image survives it.
bool rCaptureCommons::HasWatermarkImage() const { return wm_image || wm_image2 || wm_image3; }

bool rCaptureCommons::UsesWatermarkImage() const { return composition->df_waterm && composition->wm_imguse; }

void rCaptureCommons::ClearWatermarkKey() { wm_key = rWatermarkKey{}; }

void rCaptureCommons::StoreWatermarkKey() {
  const rComposition& c = *composition;
  wm_key.image_file = c.wm_imgfnm;
  wm_key.embedded = c.wm_embedded;
  wm_key.use_scale = c.wm_iscuse;
  wm_key.scale = c.wm_iscale;
}

// Unlike the background's test this takes no size, and a changed scale counts even while wm_iscuse
// is off.
bool rCaptureCommons::WatermarkKeyChanged() const {
  const rComposition& c = *composition;
  return wm_key.image_file != c.wm_imgfnm || wm_key.embedded != c.wm_embedded || wm_key.use_scale != c.wm_iscuse ||
         wm_key.scale != c.wm_iscale;
}

void rCaptureCommons::ReleaseWatermarkImages() {
  // An embedded watermark's picture travels with the document: only the derived ones go.
  if (!composition || !composition->wm_embedded) wm_image.reset();
  wm_image2.reset();
  wm_image3.reset();
  ClearWatermarkKey();
}

void rCaptureCommons::ReleaseImages() {
  ReleaseBackgroundImages();
  ReleaseWatermarkImages();
}

// ---- send targets ----

bool rCaptureCommons::FtpUnset() const { return unset_text(up_server) && unset_text(up_usernm); }

bool rCaptureCommons::SmtpUnset() const { return unset_text(smtp_serv); }

// Both must be blank: a user name without a password already counts as set, so false does not mean
// the login is complete.
bool rCaptureCommons::TwitterUnset() const { return unset_text(tw_usernm) && unset_text(tw_psswrd); }

// ---- the unit ----

void capture_commons_unit_start() {
  // The global takes over ownership from the unique_ptr; capture_commons_unit_end deletes it.
  if (!gCaptureCommons) gCaptureCommons = rCaptureCommons::Create().release();
}

void capture_commons_unit_end() {
  delete gCaptureCommons;
  gCaptureCommons = nullptr;
}

// The braced options select the overload that takes a struct, so this does not call itself. The
// title is a view into doc_title, not a copy, and is empty while there is no record.
std::string build_output_name(rDestFN& naming, bool default_folder, bool written_extension) {
  return build_output_name(naming, {.default_folder = default_folder,
                                    .title = gCaptureCommons ? std::string_view(gCaptureCommons->doc_title)
                                                             : std::string_view(),
                                    .documents = {},
                                    .today = nullptr,
                                    .written_extension = written_extension});
}
