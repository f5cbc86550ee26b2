/*
 * Turns a job's bitmap into an image file and, for the clipboard job, hands that file to the
 * clipboard. RenderToFile either passes on the file the caller saved or has WriteTempFile encode
 * the bitmap into a new one. The temporary file's path and format stay in the job: the path for
 * the later removal, the format for the name under which the image is sent. The bitmap is only
 * lent during the encoding.
 */
#include "online/jobs/com_output_jobs.h"

#include <memory>

#include "capture/settings/com_dest_fn.h"
#include "capture/settings/com_installs.h"
#include "framework/codecs/zef_bmp.h"
#include "framework/codecs/zef_jng.h"
#include "framework/codecs/zef_jpeg.h"
#include "framework/codecs/zef_png.h"
#include "framework/core/zef_base_codes.h"
#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_text.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/system/zef_platform_file.h"
#include "framework/system/zef_platform_file_flow.h"
#include "platform/zef_platform_clipboard.h"

namespace {

// The codecs a temporary file is written with, by the format they write.
struct rOutputCodec {
  uint8_t written;  // eOutputFormat of the file's content; its extension names it
  std::unique_ptr<cImage> (*make)();
};

constexpr int32_t cnJPEGQuality = 95;

constexpr rOutputCodec cnOutputCodecs[] = {
    {OUTPUT_JPG, [] { return std::unique_ptr<cImage>(new cImageJPEG(0, cnJPEGQuality)); }},
    {OUTPUT_PNG, [] { return std::unique_ptr<cImage>(new cImagePNG()); }},
    {OUTPUT_BMP, [] { return std::unique_ptr<cImage>(new cImageBMP()); }},
    {OUTPUT_JNG, [] { return std::unique_ptr<cImage>(new cImageJNG()); }},
};

// Null means that no codec writes this format. WriteTempFile uses the result unchecked, which
// holds because output_written_format returns only formats listed in the table; a new written
// format needs a row there first.
const rOutputCodec* output_codec(uint8_t written) {
  for (const rOutputCodec& codec : cnOutputCodecs)
    if (codec.written == written) return &codec;
  return nullptr;
}

// The name and extension of a path: what follows its last "/".
std::string_view last_component(std::string_view path) {
  const size_t cut = path.rfind('/');
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// Temporary files are searched from 1 up; the bound only ends a search in a folder that
// answers "taken" for every name.
constexpr int32_t cnTempNumberMax = 1000000;

// Lends the bitmap to an image for one write and always takes it back as it was: the
// image would otherwise set its own background colour on it, and free it when destroyed.
class cLentBitmap {
public:
  // The background is read before AdoptBitmap runs, because the adoption may already change it.
  cLentBitmap(cImage& image, cBitmap* bitmap) : mImage(image), mBitmap(bitmap), mBackground(bitmap->Background()) {
    mLent = mImage.AdoptBitmap(bitmap);
  }
  ~cLentBitmap() {
    // After a refused adoption the image holds nothing, so there is nothing to detach or restore.
    if (!mLent) return;
    mImage.DetachBitmap();
    mBitmap->SetBackground(mBackground);
  }
  // A copy would detach and restore the same bitmap a second time.
  cLentBitmap(const cLentBitmap&) = delete;
  cLentBitmap& operator=(const cLentBitmap&) = delete;

  bool Lent() const { return mLent; }

private:
  cImage& mImage;
  cBitmap* mBitmap;
  uint32_t mBackground;
  bool mLent = false;
};

}  // namespace

uint8_t output_written_format(uint8_t output_format) {
  if (output_format == OUTPUT_JPG || output_format == OUTPUT_PNG || output_format == OUTPUT_BMP) return output_format;
  return OUTPUT_JNG;
}

std::string output_send_name(std::string_view output_name, uint8_t written) {
  const std::string name(last_component(output_name));
  // cnOutputNotWritten has no codec, so a file the caller saved leaves here with its name
  // unchanged.
  if (!output_codec(written)) return name;
  const std::string extension = output_format_extension(written);
  const std::string current = string_extension(name);
  if (same_key(current, extension) || (written == OUTPUT_JPG && same_key(current, ".jpeg"))) return name;
  // "shot.bmp" written as PNG keeps 8 - 4 = 4 characters and becomes "shot.png".
  return name.substr(0, name.size() - current.size()) + extension;
}

std::string output_link_url(std::string_view prefix, std::string_view output_name) {
  return path_add_slash(prefix) + std::string(last_component(output_name));
}

std::string output_copy_path(std::string_view folder, std::string_view output_name) {
  return path_add_backslash(folder) + std::string(last_component(output_name));
}

// ---- cWorkerImage ----

cWorkerImage::cWorkerImage(cBitmap* bitmap, std::string_view output_name, std::string_view source_file,
                           uint8_t output_format)
    : mBitmap(bitmap), mSourceFile(source_file), mOutputName(output_name), mOutputFormat(output_format) {}

// Catches a temporary file left by a job that ended without removing it.
cWorkerImage::~cWorkerImage() { DeleteTempFile(); }

bool cWorkerImage::Abort(bool user_cancel) {
  if (user_cancel) mUserCancelled = true;
  return cWorker::Abort(user_cancel);
}

std::string cWorkerImage::Reason() const {
  // Must ask for the same code under which LogReason records, or the reason is not found.
  std::string reason;
  GetErrorText(errSubFnCall, reason);
  return reason;
}

void cWorkerImage::LogReason(std::string_view protocol, std::string_view reason) {
  if (reason.empty()) return;
  try {
    // Raised and caught on the spot: this builds the error for the log without leaving the method,
    // so the caller can still raise the actual failure afterwards.
    raise_error(errSubFnCall, protocol, ": ", reason);
  } catch (const std::exception& e) {
    LogFailure(e);
  }
}

void cWorkerImage::DeleteTempFile() {
  // Makes repeated calls harmless: a job's Run, the next WriteTempFile and the destructor may each
  // call this.
  if (mTempFile.empty()) return;
  file_remove(mTempFile);
  mTempFile.clear();
}

bool cWorkerImage::RenderToFile(bool as_bmp, std::string& path) {
  path.clear();
  // Reset first, so that neither a failure nor the use of the source file reports the format of an
  // earlier write.
  mWritten = cnOutputNotWritten;
  if (!as_bmp && !mSourceFile.empty() && file_exists(mSourceFile)) {
    path = mSourceFile;
    return true;
  }
  return WriteTempFile(as_bmp ? uint8_t(OUTPUT_BMP) : output_written_format(mOutputFormat), path);
}

bool cWorkerImage::WriteTempFile(uint8_t format, std::string& path) {
  if (!mBitmap) return false;
  // A job writes one temporary file at a time.
  DeleteTempFile();
  // The order of these two declarations matters: the loan is destroyed before the image on every
  // return, so the bitmap is detached before the image could free it.
  auto image = std::make_unique<cImage>(0, 0, 0);
  const cLentBitmap lent(*image, mBitmap);
  if (!lent.Lent()) return false;

  const std::string folder = data_folder();
  if (folder.empty()) return false;
  std::unique_ptr<cFileFlow> flow;
  // With "~temp~1.~" and "~temp~2.~" present, the job takes 3. The existence test only saves
  // attempts; CreateNew decides. If another job takes the name in between, it reports errInvariant
  // and the search goes on with the next number.
  for (int32_t n = 1; n <= cnTempNumberMax && !flow; ++n) {
    const std::string name = folder + "~temp~" + int_to_text(0, 0, n) + ".~";
    if (file_exists(name)) continue;
    auto candidate = std::make_unique<cFileFlow>(name, cnFileModeReadWrite);
    if (candidate->CreateNew(cnFilePrivate)) {
      // Noted as soon as the file exists, so that a failure from here on can still remove it.
      mTempFile = name;
      flow = std::move(candidate);
    } else if (candidate->LastErrorCode() != errInvariant) {
      return false;  // not a taken name: the folder cannot be written
    }
  }
  if (!flow) return false;

  const std::unique_ptr<cImage> codec = output_codec(format)->make();
  const bool written = codec->SaveFrom(flow.get(), image.get());
  // Close stands first so that it runs even after a failed save, and its own failure counts too,
  // since the file may then be incomplete.
  if (!flow->Close() || !written) {
    // The flow lets go of the file before it is deleted.
    flow.reset();
    DeleteTempFile();
    return false;
  }
  // Set only once the file is complete, so SendName never takes its extension from a failed write.
  mWritten = format;
  path = mTempFile;
  return true;
}

// ---- cWorkerClip ----

cWorkerClip::cWorkerClip(cBitmap* bitmap, std::string_view output_name, std::string_view source_file)
    : cWorkerImage(bitmap, output_name, source_file, OUTPUT_BMP) {
  SetState(JOB_READY);
}

void cWorkerClip::Run(TWorkerThread*) {
  RunGuarded([&] {
    std::string path;
    if (!RenderToFile(true, path) || !file_exists(path)) raise_error(errRunTime, cnClipNoSourceFile);
    if (!clipboard_set_image_file(path)) raise_error(errRunTime, cnClipRefused);
  });
  // Stands outside the guarded block because either raise above would skip it there. The file goes
  // right after the copy, so the clipboard must not depend on its path later.
  DeleteTempFile();
}
