// The image codec base: cImage with its common bitmap or frames.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_memory.h"
#include "framework/raster/zef_bitmaps.h"

// ---- cBitmapFrame ----

cBitmapFrame::cBitmapFrame() : cObjectArray(int32_t(sizeof(rBitmapFrame)), 5, ARRAY_PLAIN) {}

// Clear() has to run here, while FinalizeItems still resolves to this class; inside the base
// destructor the override is already gone and the bitmaps would not be released.
cBitmapFrame::~cBitmapFrame() { Clear(); }

// The original is given back with Release() because other frames may share it, while
// modified_bitmap belongs to this frame alone and is deleted. current is only an alias of one of
// the two, so it is never freed.
void cBitmapFrame::FinalizeItems(void* first, int32_t) {
  // Plain items: the list hands them over one at a time.
  auto* frame = static_cast<rBitmapFrame*>(first);
  if (!frame) return;
  if (frame->original_bitmap) frame->original_bitmap->Release();
  delete frame->modified_bitmap;
  if (frame->extra_length > 0) mem_free(frame->extra_data);
  *frame = rBitmapFrame{};
}

bool cBitmapFrame::CopyItems(const void* source, void* target, int32_t count) {
  if (!source || !target || count != 1) return false;
  const auto* src = static_cast<const rBitmapFrame*>(source);
  auto* dst = static_cast<rBitmapFrame*>(target);
  // The target is zero-filled; every field is set before the next step can fail, so a
  // failed copy leaves a frame that finalisation releases cleanly.
  if (!src->original_bitmap) return false;
  // A deep copy gets its own pixels; a shallow one takes another reference to the same bitmap.
  dst->original_bitmap =
      mDeepCopy ? src->original_bitmap->Clone(0, 0, bm_auto, 0, 0, 0, 0) : src->original_bitmap->Share();
  if (!dst->original_bitmap) return false;
  // The modified bitmap is cloned even in a shallow copy: FinalizeItems deletes it outright, so
  // two frames must never point at the same one.
  if (src->modified_bitmap) {
    dst->modified_bitmap = src->modified_bitmap->Clone(0, 0, bm_auto, 0, 0, 0, 0);
    if (!dst->modified_bitmap) return false;
  }
  // current is mapped to the matching bitmap of the copy. Copying the pointer itself would leave
  // the new frame aimed at a bitmap the source frame may delete.
  if (src->current && src->current == src->modified_bitmap) {
    dst->current = dst->modified_bitmap;
  } else if (src->current) {
    dst->current = dst->original_bitmap;
  }
  dst->value1 = src->value1;
  dst->value2 = src->value2;
  dst->value3 = src->value3;
  dst->background = src->background;
  dst->x = src->x;
  dst->y = src->y;
  if (src->extra_length > 0 && src->extra_data) {
    if (!mem_alloc(dst->extra_data, src->extra_length)) return false;
    std::memcpy(dst->extra_data, src->extra_data, size_t(src->extra_length));
    // The length is set last because FinalizeItems frees extra_data only when it is positive;
    // after a failed allocation it is still zero.
    dst->extra_length = src->extra_length;
  }
  return true;
}



// Carries the deep flag over, so CopyItems makes the same choice whichever of the two lists runs
// it. Returns null when memory runs out.
cArray* cBitmapFrame::NewEmptyCopy() const {
  auto* copy = new (std::nothrow) cBitmapFrame();
  if (copy) copy->mDeepCopy = mDeepCopy;
  return copy;
}

// ---- cImage ----

cImage::cImage(int32_t width, int32_t height, uint32_t background)
    : mWidth(std::max(width, 1)),
      mHeight(std::max(height, 1)),
      mBackground(background != 0 ? background : 0xFF000000u) {}

cImage::~cImage() { FreeContent(); }

// Drops the pixels and resets the frame and canvas state, but keeps mWidth, mHeight, mBackground
// and mOptions, so Allocate can build a new bitmap from the same settings.
void cImage::FreeContent() {
  mFrames.reset();
  if (mCommonImageSpace) mCommonImageSpace->Release();
  mCommonImageSpace = nullptr;
  mCurrentFrame = -1;
  mCanvasWidth = 0;
  mCanvasHeight = 0;
}

// Content is held in one of two forms: a frame list, or a single common bitmap that counts as one
// frame.
int32_t cImage::FramesCount() const {
  if (mFrames) return mFrames->Count();
  return mCommonImageSpace ? 1 : 0;
}

bool cImage::Open(cFlow*) {
  return zef_guarded(this, false, [&]() -> bool { raise_error(errAbstractCall, "{cImage.Open}"); });
}

bool cImage::SaveFrom(cFlow*, cImage*) {
  return zef_guarded(this, false, [&]() -> bool { raise_error(errAbstractCall, "{cImage.SaveFrom}"); });
}

bool cImage::Allocate() {
  return zef_guarded(this, false, [&] {
    if (IsOpened()) raise_error(errInvariant, "{IsOpened}");
    // The holder releases the bitmap if allocation raises; the image takes it over only once it is
    // usable.
    std::unique_ptr<cBitmap, rBitmapRelease> bitmap(new cBitmap(mWidth, mHeight, bmf_default));
    bitmap->SetBackground(mBackground);
    if (!bitmap->Allocate(0, 0)) raise_error(errZEFCall, "{mCommonImageSpace.Create}");
    mCommonImageSpace = bitmap.release();
    mCurrentFrame = 1;
    mCanvasWidth = mWidth;
    mCanvasHeight = mHeight;
    return true;
  });
}

// Takes over the caller's reference without adding one, so the caller must not release the bitmap
// after success. The checks come before the assignment, so a refused bitmap still belongs to the
// caller.
bool cImage::AdoptBitmap(cBitmap* bm) {
  return zef_guarded(this, false, [&] {
    if (IsOpened()) raise_error(errInvariant, "{IsOpened}");
    if (!bm) raise_contract_error(errPreCondition, "{bm=NIL}");
    if (!bm->IsOpened()) raise_contract_error(errPreCondition, "{not bm.IsOpened}");
    mCommonImageSpace = bm;
    bm->SetBackground(mBackground);
    mWidth = mCanvasWidth = bm->Width();
    mHeight = mCanvasHeight = bm->Height();
    mCurrentFrame = 1;
    return true;
  });
}

cBitmap* cImage::DetachBitmap() {
  return zef_guarded<cBitmap*>(this, nullptr, [&]() -> cBitmap* {
    if (!IsOpened()) raise_error(errInvariant, "{not IsOpened}");
    cBitmap* bitmap = mCommonImageSpace;
    // Cleared before FreeContent, which would otherwise release the bitmap being handed to the
    // caller.
    mCommonImageSpace = nullptr;
    FreeContent();
    return bitmap;
  });
}

bool cImage::Close() {
  return zef_guarded(this, false, [&] {
    if (!IsOpened()) raise_error(errInvariant, "{not IsOpened}");
    FreeContent();
    return true;
  });
}

// Copies into target, or into a new plain cImage when target is null. The target must be a
// different image, because its content is freed before this one is read. If a step raises, made
// destroys a new copy, but a caller's target stays with the caller.
cImage* cImage::Clone(bool deep, cImage* target) {
  std::unique_ptr<cImage> made;
  return zef_guarded<cImage*>(this, nullptr, [&]() -> cImage* {
    cImage* copy = target;
    if (!copy) {
      made = std::make_unique<cImage>(0, 0, 0);
      copy = made.get();
    }
    // What the target held before is given up, not leaked.
    copy->FreeContent();
    copy->mCurrentFrame = mCurrentFrame;
    copy->mWidth = mWidth;
    copy->mHeight = mHeight;
    copy->mOptions = mOptions;
    copy->mBackground = mBackground;
    copy->mCanvasWidth = mCanvasWidth;
    copy->mCanvasHeight = mCanvasHeight;
    if (mFrames) {
      // The flag must be set before the list is cloned, as CopyItems reads it to choose between
      // cloning and sharing.
      mFrames->SetDeepCopy(deep);
      copy->mFrames.reset(static_cast<cBitmapFrame*>(mFrames->Clone()));
      if (!copy->mFrames) raise_error(errZEFCall, "{mFrames.Clone}");
    }
    if (mCommonImageSpace) {
      copy->mCommonImageSpace = deep ? mCommonImageSpace->Clone(0, 0, bm_auto, 0, 0, 0, 0) : mCommonImageSpace->Share();
      if (!copy->mCommonImageSpace) raise_error(errInvariant, "{copy.mCommonImageSpace=NIL}");
    }
    made.release();
    return copy;
  });
}

// Moves the common bitmap into frame 1 of a new list. The reference moves without a Share(), so
// mCommonImageSpace is cleared to keep a single owner. Both raises happen before the image is
// touched.
void cImage::MakeFrames() {
  if (!mCommonImageSpace) raise_error(errInvariant, "{mCommonImageSpace=NIL}");
  auto frames = std::make_unique<cBitmapFrame>();
  auto* frame = static_cast<rBitmapFrame*>(frames->Append(1));
  if (!frame) raise_error(errPostCondition, "{new_frame=NIL}");
  frame->original_bitmap = mCommonImageSpace;
  frame->current = mCommonImageSpace;
  frame->background = mBackground;
  mCommonImageSpace = nullptr;
  mFrames = std::move(frames);
}

void cImage::DropModified(rBitmapFrame* frame) {
  // current is redirected before the delete so it never points at freed memory. A frame where both
  // pointers are null also gets its original as current.
  if (frame->current == frame->modified_bitmap) frame->current = frame->original_bitmap;
  delete frame->modified_bitmap;
  frame->modified_bitmap = nullptr;
}

// Builds a canvas-sized bitmap with the frame drawn at its offset: a 20x10 frame at (5,5) on a
// 100x80 canvas becomes a 100x80 bitmap. If a step raises, the frame is left showing its original.
void cImage::ComposeFrame(rBitmapFrame* frame) {
  if (!frame) raise_contract_error(errPreCondition, "{at_frame=NIL}");
  DropModified(frame);
  auto modified = std::make_unique<cBitmap>(mCanvasWidth, mCanvasHeight, bmf_default);
  modified->SetBackground(frame->background);
  if (!modified->Allocate(0, 0)) raise_error(errZEFCall, "{at_frame.modified_bitmap.Create}");
  if (!modified->CopyBitmap(frame->original_bitmap, frame->x, frame->y, -1, 0, 0, 0, 0)) {
    raise_error(errZEFCall, "{at_frame.modified_bitmap.CopyBitmap}");
  }
  frame->modified_bitmap = modified.release();
  frame->current = frame->modified_bitmap;
}

namespace {

bool needs_composing(const rBitmapFrame& frame, int32_t canvas_width, int32_t canvas_height) {
  // A frame at (0,0) that is exactly as large as the canvas can be shown as it is, which saves a
  // second bitmap.
  return frame.x != 0 || frame.y != 0 ||
         (frame.original_bitmap &&
          (frame.original_bitmap->Width() != canvas_width || frame.original_bitmap->Height() != canvas_height));
}

}  // namespace

// Index 0 means the current frame and 1 to FramesCount picks one, so Bitmap(3) followed by
// Bitmap(0) gives frame 3 twice. The image keeps ownership of the result.
cBitmap* cImage::Bitmap(int32_t index) {
  return zef_guarded<cBitmap*>(this, nullptr, [&]() -> cBitmap* {
    if (!IsOpened()) raise_error(errInvariant, "{not IsOpened}");
    if (FramesCount() < 1) raise_error(errInvariant, "{FramesCount<1}");
    if (index < 0 || index > FramesCount()) raise_contract_error(errPreCondition, "{index<>0..FramesCount}");
    if (!mFrames) {
      mCurrentFrame = 1;
      return mCommonImageSpace;
    }
    const int32_t at = index == 0 ? mCurrentFrame : index;
    rBitmapFrame* frame = mFrames->Frame(at);
    if (!frame) raise_error(errInvariant, "{get_frame=NIL}");
    // Composing waits until a frame is first asked for; the result stays in modified_bitmap for
    // later calls.
    if (!frame->modified_bitmap && needs_composing(*frame, mCanvasWidth, mCanvasHeight)) ComposeFrame(frame);
    mCurrentFrame = at;
    return frame->current ? frame->current : frame->original_bitmap;
  });
}

bool cImage::Resize(int32_t width, int32_t height, uint16_t flags, int32_t x, int32_t y, int32_t crop_width,
                    int32_t crop_height) {
  return zef_guarded(this, false, [&] {
    if (!IsOpened()) raise_error(errInvariant, "{not IsOpened}");
    if (FramesCount() < 1) raise_error(errInvariant, "{FramesCount<1}");
    // A zero side is left out of this test, but once anything changes both sides must be at least
    // 1. On a 100x80 canvas, Resize(0, 0) without flags only undoes earlier modifications, while
    // Resize(50, 0) raises. Tile, crop and force count as a change even at the same size.
    const bool changed = (width != 0 && (width != mCanvasWidth || width < 0)) ||
                         (height != 0 && (height != mCanvasHeight || height < 0)) ||
                         (flags & (bm_tile | bm_crop | bm_force)) != 0;
    if (changed) {
      if (width < 1) raise_contract_error(errPreCondition, "{width<1}");
      if (height < 1) raise_contract_error(errPreCondition, "{height<1}");
    }
    if (!mFrames) MakeFrames();
    for (int32_t i = 1; i <= mFrames->Count(); ++i) {
      rBitmapFrame* frame = mFrames->Frame(i);
      if (!frame) raise_error(errInvariant, "{resize_frame=NIL}");
      // The copy made below continues the counters of the bitmap it replaces.
      const cBitmap* noted = frame->modified_bitmap ? frame->modified_bitmap : frame->original_bitmap;
      // Both counters are read now because DropModified may delete the bitmap they come from.
      const int32_t serial = noted ? noted->Serial() : 0;
      const int32_t size_serial = noted ? noted->SizeSerial() : 0;
      DropModified(frame);
      if (needs_composing(*frame, mCanvasWidth, mCanvasHeight)) ComposeFrame(frame);
      if (!changed) {
        frame->current = frame->modified_bitmap ? frame->modified_bitmap : frame->original_bitmap;
        continue;
      }
      // With cnKeepOriginals the original stays untouched, and the next resize starts from it
      // again instead of from scaled pixels. A composed frame already has a private bitmap, which
      // is resized in place.
      if (mOptions & cnKeepOriginals) {
        if (!frame->modified_bitmap) {
          cBitmap* copy = frame->original_bitmap
                              ? frame->original_bitmap->Clone(width, height, flags, x, y, crop_width, crop_height)
                              : nullptr;
          if (!copy) raise_error(errZEFCall, "{resize_frame.original_bitmap.Clone}");
          copy->SetSerial(serial);
          copy->mSizeSerial = size_serial + 1;
          frame->modified_bitmap = copy;
        } else if (!frame->modified_bitmap->Resize(width, height, flags, x, y, crop_width, crop_height)) {
          raise_error(errZEFCall, "{resize_frame.modified_bitmap.Resize}");
        }
        frame->current = frame->modified_bitmap;
      } else {
        // A shallow clone may share this bitmap, so it is made private before its pixels change.
        // It is stored in the frame before Resize, so the frame still owns it if that fails.
        cBitmap* own = frame->original_bitmap ? frame->original_bitmap->Unshare() : nullptr;
        if (!own) raise_error(errInvariant, "{resize_frame.original_bitmap=NIL}");
        frame->original_bitmap = own;
        frame->current = own;
        if (!own->Resize(width, height, flags, x, y, crop_width, crop_height)) {
          raise_error(errZEFCall, "{resize_frame.original_bitmap.Resize}");
        }
      }
    }
    mWidth = changed ? width : mCanvasWidth;
    mHeight = changed ? height : mCanvasHeight;
    return true;
  });
}

void cImage::Progress(double percent, std::string_view tag) {
  // A callback that returns false cancels the work by raising, which unwinds out of the codec's
  // loop.
  if (mProgress && !mProgress(this, percent)) raise_error(errProgressBreak, tag);
}

// Reports whole percents, and only when the value differs from last, which the caller keeps
// between calls. Zero is reported as -1: with 300 rows, row 1 gives -1 and row 3 gives 1. The test
// on total_rows also prevents a division by zero.
void cImage::ProgressRows(int64_t rows_done, int64_t total_rows, double& last, std::string_view tag) {
  if (!mProgress || total_rows <= 0) return;
  double percent = std::nearbyint(double(rows_done) / (double(total_rows) / 100.0));
  if (percent <= 0.0) {
    percent = -1.0;
  } else if (percent > 100.0) {
    percent = 100.0;
  }
  if (percent == last) return;
  last = percent;
  Progress(percent, tag);
}

// Checks the arguments of a save and returns the current frame's bitmap, composed if needed. The
// image still owns it. Failures raise, so call this from inside a guarded body.
cBitmap* cImage::SaveSource(cFlow* flow, cImage* image) {
  if (!flow) raise_contract_error(errPreCondition, "{flow=NIL}");
  if (!flow->IsOpened()) raise_contract_error(errPreCondition, "{not flow.IsOpened}");
  if (!image) raise_contract_error(errPreCondition, "{from=NIL}");
  if (!image->IsOpened()) raise_contract_error(errPreCondition, "{not from.IsOpened}");
  cBitmap* bitmap = image->Bitmap(0);
  if (!bitmap) raise_contract_error(errPreCondition, "{from.Bitmap=NIL}");
  if (!bitmap->Order()) raise_contract_error(errPreCondition, "{from.Bitmap.Order=NIL}");
  return bitmap;
}

cImage* cImage::CloneInto(bool deep, std::unique_ptr<cImage> codec) {
  return zef_guarded<cImage*>(this, nullptr, [&]() -> cImage* {
    // The qualified call runs the base copy directly, so an override of Clone that calls CloneInto
    // is not entered again. The codec is destroyed if the copy fails and passes to the caller on
    // success.
    if (!codec || !cImage::Clone(deep, codec.get())) raise_error(errNEnoughMem, "{inherited Clone}");
    return codec.release();
  });
}
