// ".Screenshot" documents: the composition as a container file (framework/container/
// com_xfile.h) holding a PNG thumbnail, the objects' pictures, the placed tools' blobs, the
// embedded background and watermark pictures and one ZodiZero document describing the list,
// the scene settings and the current tool attributes.
//
//   std::lock_guard hold(gCaptureLock);                    // the caller's, for the whole run
//   auto save = make_worker<cSaveComposition>(name + ".saving", thumbnail);
//   save->Start(false);                                    // or threaded under the progress box
//   if (save->State() == JOB_DONE) ... rename over the document ...
//
//   auto load = make_worker<cLoadComposition>(name);
//   load->Start(false);    // the list, the scene and tool settings change only when it is done
//
// The jobs take no lock: the caller holds gCaptureLock while they run, and each raises
// gCaptureJobRunning meanwhile. Errors are code 294 with the texts the composer shows
// ("Failed to create destination file !~)(code 1)" ...); a user's cancel fails the job with
// an empty text.
//
// A document names no file: on loading, of_direfn keeps only its bare name, placed in the
// folder of the user's own setting, and the background and watermark image files only
// their bare names, resolved in the document's folder and dropped unless a regular file is
// there; the gradients read take no picture from disk.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "elements/files/com_document_signatures.h"
#include "library/model/com_block_job.h"

class cBitmap;
class cCapture;
class cFlow;
class cXFile;
struct rCaptureCommons;
struct rCapEntry;

inline constexpr std::string_view cnCompositionContent = "Quellon Pictavon Image Composition";
inline constexpr std::string_view cnCompositionBlockCaption = "File Block: ";

// What a document job works on: by default the program's composition and settings and the
// named file. A flow (opened, readable and writable for a save) replaces the file.
struct rCompositionPlace {
  cCapture* capture = nullptr;          // null: gCapture
  rCaptureCommons* commons = nullptr;   // null: gCaptureCommons
  cFlow* flow = nullptr;
  // Refuse the document, changing nothing, when an entry lacks what its kind needs to be
  // shown (composition_entries_complete).
  bool complete_entries = false;
};

// Every IMAGE holds its picture and every ANNOT, TEXT, SHAPE and LINE its attribute record.
bool composition_entries_complete(const cCapture& capture);

class cSaveComposition : public cBlockJob {
  ZEF_KIND(cSaveComposition, cBlockJob)

public:
  // The thumbnail stays the caller's (null: none is stored).
  cSaveComposition(std::string_view file_name, cBitmap* thumbnail, const rCompositionPlace& place = {});
  ~cSaveComposition() override;

  // Writes the file (through a temporary file renamed over it once complete, so a failed
  // save leaves the file as it was); sets the entries' cref, rref and dref.
  void Run(TWorkerThread* thread) override;

private:
  void Save();

  std::string mFileName;
  cBitmap* mThumbnail;
  rCompositionPlace mPlace;
};

class cLoadComposition : public cBlockJob {
  ZEF_KIND(cLoadComposition, cBlockJob)

public:
  explicit cLoadComposition(std::string_view file_name, const rCompositionPlace& place = {});
  ~cLoadComposition() override;

  // Reads into staged copies and puts them in place only at the end: a failed load changes
  // neither the list nor any setting.
  void Run(TWorkerThread* thread) override;

private:
  void Load();

  std::string mFileName;
  rCompositionPlace mPlace;
};

// The keys of the list resolved against an open container: each entry's cref and rref
// take their pictures, a dref with a tool view its tool (rebuilt by the view and prepared).
// Raises code 294 with the document texts for a key without its chunk ("code 7a" to "7d")
// and a tool blob on an entry of no tool kind ("code 7e").
void composition_resolve_keys(cCapture& capture, cXFile& container);

// The bare last component of a name ("" for none, ".", ".." or a name ending with "/").
std::string composition_bare_name(std::string_view name);

// ---- the text form: one ZodiZero document with every picture inline ----

// The first bytes of a document in the text form (it starts with its thumbnail entry).
inline constexpr std::string_view cnTextCompositionStart = "~{bitmap@thumbnail";
// Whether the bytes, or the file, start with cnTextCompositionStart.
bool composition_starts_text_form(std::string_view first_bytes);
bool composition_is_text_form(const std::string& file_name);
// Reads a text-form document: the list (pictures inline), the scene settings, the tool
// attributes, the default shadow, of_direfn and the embedded background and watermark
// pictures of the section "~\image@composition\". Read into staged copies applied only when
// the whole read succeeded: false, with the list and every setting as they were, when the
// file does not open or parse or a block or picture fails. Names of files pass the rule of
// the container reader (bare names; the pictures' beside the document). A file without the
// section reads as an empty composition with the settings kept and the embedded pictures
// dropped. The caller holds gCaptureLock.
bool ReadTextComposition(const std::string& file_name, const rCompositionPlace& place = {});
