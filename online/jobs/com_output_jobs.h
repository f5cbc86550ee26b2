// Output jobs: the composer's output image as an image file, and the clipboard copy.
//
// Every send (FTP, e-mail, image hosting) and the composer's Copy start from a job derived
// from cWorkerImage. Its Run calls RenderToFile for a file that holds the image (the file
// the caller already saved, or a temporary file the job writes into the data folder), uses
// it, and calls DeleteTempFile last, whether it succeeded or not.
//
//   auto job = make_worker<cWorkerClip>(bitmap, output_name, "");
//   job->Start(false);                 // on the UI thread: only that thread owns the clipboard
//   if (job->State() == JOB_FAILED) job->GetErrorText(errRunTime, text);
//
// The caller keeps its bitmap: the job lends it to a codec while it writes and always takes
// it back unchanged, so the caller's pointer stays valid and the caller frees it.
//
// Temporary files are named "~temp~N.~" with the smallest free N and made with exclusive
// creation for the owner alone: a name taken in the meantime, or a link planted under it,
// moves the search on, so no two jobs share a file and no link is followed.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "controls/jobs/qln_worker.h"

class cBitmap;

// The message of a clipboard copy without an image file.
inline constexpr std::string_view cnClipNoSourceFile = "Source image file not available for copying to clipboard.";
// The message of a clipboard that did not take the image.
inline constexpr std::string_view cnClipRefused = "The image could not be placed on the clipboard.";

// No file written: the job sends a file the caller saved (or none could be made).
inline constexpr uint8_t cnOutputNotWritten = 0xFF;

// The format a temporary file of the output format is written in (eOutputFormat codes):
// JPG, PNG and BMP as such, every other code (JNG, PDF, GIF, SSH) as JNG.
uint8_t output_written_format(uint8_t output_format);

// The name a file is sent, attached and logged under: the last component of the output
// name, its extension replaced by the written format's when the job wrote a format the
// extension does not name ("a.gif" written as JNG is "a.jng"). A name whose extension
// matches (case ignored), and a file the job did not write (cnOutputNotWritten), keep it.
std::string output_send_name(std::string_view output_name, uint8_t written);

// The address of an uploaded file: the prefix with "/" appended (unless empty or already
// there), then the last component of the output name.
std::string output_link_url(std::string_view prefix, std::string_view output_name);
// The path of the local copy "Send To All" saves: the folder with its "/", then the last
// component of the output name.
std::string output_copy_path(std::string_view folder, std::string_view output_name);

// The base of the output jobs. It stays JOB_NEW; each subclass constructor sets JOB_READY.
class cWorkerImage : public cWorker {
  ZEF_KIND(cWorkerImage, cWorker)

public:
  // The bitmap stays the caller's. output_name names what is sent (only its last component
  // counts; the file need not exist); source_file is a file that already holds the image,
  // or empty. output_format (eOutputFormat) chooses the codec of a temporary file.
  cWorkerImage(cBitmap* bitmap, std::string_view output_name, std::string_view source_file,
               uint8_t output_format);
  // Deletes the temporary file when one is left.
  ~cWorkerImage() override;

  // The path of a file holding the image: the source file when as_bmp is false and it
  // exists (nothing written); else a new temporary file in the data folder, written as
  // BMP when as_bmp, else in the output format's codec. False with an empty path when no
  // file could be had; a file that failed half-way is removed at once.
  bool RenderToFile(bool as_bmp, std::string& path);
  // Removes the temporary file, when there is one (a failed removal is ignored), and
  // forgets it.
  void DeleteTempFile();

  // Records a user's cancel (the progress box's Cancel) before the job is stopped, so the
  // sender can tell it from a failure.
  bool Abort(bool user_cancel) override;
  bool UserCancelled() const { return mUserCancelled.load(); }

  // What the server or the connection said of the failure, as LogReason recorded it
  // ("FTP: Access denied: 530"); empty without one. The sending frame shows it below the
  // failure's own text.
  std::string Reason() const;

  cBitmap* Bitmap() const { return mBitmap; }
  const std::string& OutputName() const { return mOutputName; }
  const std::string& SourceFile() const { return mSourceFile; }
  const std::string& TempFile() const { return mTempFile; }
  uint8_t OutputFormat() const { return mOutputFormat; }
  // The format the last RenderToFile wrote, cnOutputNotWritten when it wrote nothing.
  uint8_t WrittenFormat() const { return mWritten; }
  // output_send_name of the output name and what was written.
  std::string SendName() const { return output_send_name(mOutputName, mWritten); }

protected:
  // Records the reason of the failure that follows in the log under errSubFnCall, as
  // "<protocol>: <reason>"; the failure itself is raised as ever, with the product's own
  // text. Nothing is recorded for an empty reason. Never raises.
  void LogReason(std::string_view protocol, std::string_view reason);

private:
  // Writes the bitmap into a new temporary file in the format; false leaves no file.
  bool WriteTempFile(uint8_t format, std::string& path);

  cBitmap* mBitmap;  // the caller's
  std::string mSourceFile;
  std::string mOutputName;
  std::string mTempFile;
  uint8_t mOutputFormat;
  uint8_t mWritten = cnOutputNotWritten;
  std::atomic<bool> mUserCancelled{false};
};

// Copies the output image to the clipboard through a BMP temporary file (a given source
// file is not used). Runs on the UI thread (Start(false)); a threaded run fails, as only
// that thread may touch the clipboard. Failures are logged under errRunTime.
class cWorkerClip : public cWorkerImage {
  ZEF_KIND(cWorkerClip, cWorkerImage)

public:
  cWorkerClip(cBitmap* bitmap, std::string_view output_name, std::string_view source_file);

  void Run(TWorkerThread* thread) override;
};
