/*
 * Saves the composition with its settings into one container file, loads it back, and also reads a
 * plain text form. Saving goes from pictures to text: each picture and tool blob is stored first,
 * and the key the container answers is put into the entry or document line that names it. Reading
 * goes the other way, into a local list and staged copies of the settings, and
 * staged_settings_apply puts both in place as the last step, so a document refused before that
 * leaves the live composition as it was. Nothing here takes gCaptureLock, so the walks over the
 * list rely on the caller's side holding it.
 */
#include "composer/model/com_composition_file.h"

#include <filesystem>
#include <system_error>

#include "capture/records/com_annot_attr.h"
#include "capture/records/com_attr_blocks.h"
#include "capture/records/com_composition_attr.h"
#include "capture/records/com_magnifier_attr.h"
#include "capture/records/com_shadow_attr.h"
#include "capture/records/com_shape_attr.h"
#include "capture/screen/com_x11_grab.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_capture_config.h"
#include "composer/model/com_capture.h"
#include "controls/dialogs/qln_message_box.h"
#include "controls/scenes/qln_commons_teml.h"
#include "elements/files/com_skins_jobs.h"
#include "elements/files/com_skins_root.h"
#include "framework/container/com_xfile.h"
#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_flow.h"
#include "framework/system/zef_platform_file.h"
#include "framework/system/zef_platform_file_flow.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"
#include "platform/zef_platform_process.h"
#include "views/com_view_tool.h"

namespace {

// Does not return, so callers may use a pointer right after testing it. An empty message is how a
// user's cancel leaves a job.
[[noreturn]] void document_fail(std::string_view message) { raise_error(errRunTime, message); }

// The same with the system's reason when a call on the file failed.
[[noreturn]] void file_fail(std::string_view message, const cFileFlow* file) {
  // A null file, as when the place brings its own flow, counts as no system error, and the message
  // then goes out without a reason.
  const int32_t error = file ? file->SystemError() : 0;
  document_fail(error ? text_with_reason(message, system_error_text(error)) : std::string(message));
}

// Save writes this name and label and both readers look for them; a change to either makes the
// documents already stored unreadable.
constexpr std::string_view cnDocumentSection = "image";
constexpr std::string_view cnDocumentLabel = "composition";

// The place's own list wins over the program-wide one. With neither, it raises, so callers get a
// usable reference and need no null test.
cCapture& place_capture(const rCompositionPlace& place) {
  cCapture* capture = place.capture ? place.capture : gCapture;
  if (!capture) raise_error(errInvariant, "{gCapture}");
  return *capture;
}

// Chosen separately from the list: a place may bring its own list and still use the program-wide
// settings, or the other way round.
rCaptureCommons& place_commons(const rCompositionPlace& place) {
  rCaptureCommons* commons = place.commons ? place.commons : gCaptureCommons;
  if (!commons) raise_error(errInvariant, "{gCaptureCommons}");
  return *commons;
}

// What a reader reads: the place's flow, else the named file opened into file; null when
// that does not open.
cFlow* place_source(const rCompositionPlace& place, const std::string& name, std::unique_ptr<cFileFlow>& file) {
  // A flow from the place is used as it is and file stays null, which file_fail accepts.
  if (place.flow) return place.flow;
  // The caller owns the file, since the returned pointer must outlive this call. It is set even
  // when Open fails, so that the caller can still ask it for the system's reason.
  file = std::make_unique<cFileFlow>(name, cnFileModeRead);
  return file->Open() ? file.get() : nullptr;
}

// The tool file a placed tool of the kind is stored as: header, root kind and subtype;
// false for the kinds that are no placed tool.
bool tool_blob_kind(uint8_t kind, std::string& header, uint8_t& root_kind, uint8_t& subtype) {
  // The kind stored in the entry decides what its blob must be; composition_resolve_keys passes
  // the three results to the view that loads the blob.
  switch (kind) {
    case CAP_TOOL_LINE:
    case CAP_TOOL_ELL:
    case CAP_TOOL_RECT:
    case CAP_TOOL_SHAPE:
    case CAP_TOOL_TEXT:
      root_kind = TOOL_TYPE;
      // Maps by distance, so the five kinds must stand in the same order in both enums:
      // CAP_TOOL_LINE (7) gives TYPE_TOOL_LINE + 0 and CAP_TOOL_TEXT (11) gives TYPE_TOOL_LINE +
      // 4.
      subtype = uint8_t(kind - CAP_TOOL_LINE + TYPE_TOOL_LINE);
      break;
    case CAP_TOOL_CALLOUT:
      root_kind = TOOL_TEXT;
      subtype = 0;
      break;
    case CAP_TOOL_MAGNIF:
      root_kind = TOOL_MAGNIFIER;
      subtype = 0;
      break;
    default:
      return false;
  }
  // A kind for which no header can be made is refused like a kind that is no placed tool.
  header = tool_file_header(root_kind, subtype);
  return !header.empty();
}

// Gives the picture a serial of its own, so that notes kept by serial, such as img_opaque, do not
// match it by chance. The bitmap passed in is not released here; the caller's holder owns just the
// share.
tCapBitmap stamped_share(cBitmap* bitmap) {
  bitmap->SetSerial(++gCaptureSerial);
  return tCapBitmap(bitmap->Share());
}

// Keeps the closing slash, so a bare name can be appended directly: "a/b.png" gives "a/", while
// "b.png" gives an empty folder.
std::string folder_of(std::string_view name) {
  const size_t slash = name.find_last_of('/');
  return slash == std::string_view::npos ? std::string() : std::string(name.substr(0, slash + 1));
}

// The bare name in the folder when a regular file (not a link) of that name is there; "".
std::string resolved_in(const std::string& folder, std::string_view name) {
  // Whatever directories the document wrote are dropped, so the lookup stays in the one folder:
  // "x/y/pic.png" is looked for as folder + "pic.png".
  const std::string bare = composition_bare_name(name);
  // A document read from no file has no folder for its pictures.
  if (bare.empty() || folder.empty()) return {};
  const std::string path = folder + bare;
  // With an error code the status call reports a missing or unreadable path as another type
  // instead of throwing. It does not follow links, so a link is not taken for a regular file.
  std::error_code error;
  return std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::regular ? path
                                                                                                   : std::string();
}

// What a document may change, read into copies of the settings first.
struct rStagedSettings {
  std::unique_ptr<rComposition> composition = rComposition::Create();
  std::unique_ptr<rTAnnotAttr> tool_annot = rTAnnotAttr::Create();
  std::unique_ptr<rTTextAttr> tool_text = rTTextAttr::Create();
  std::unique_ptr<rTShapeAttr> tool_shape = rTShapeAttr::Create();
  std::unique_ptr<rTLineAttr> tool_line = rTLineAttr::Create();
  std::unique_ptr<rShadowAttr> shadow_attr = rShadowAttr::Create();
  std::unique_ptr<rTMagnAttr> tool_magn = rTMagnAttr::Create();
  std::string of_direfn;
  // Container keys of the two embedded pictures; 0 means that the document names none.
  int32_t img_back = 0;
  int32_t img_wmrk = 0;

  // Starting from the current settings means that a record or key absent from the document keeps
  // its present value.
  explicit rStagedSettings(const rCaptureCommons& commons) : of_direfn(commons.of_direfn) {
    composition->Assign(commons.composition.get());
    tool_annot->Assign(commons.tool_annot.get());
    tool_text->Assign(commons.tool_text.get());
    tool_shape->Assign(commons.tool_shape.get());
    tool_line->Assign(commons.tool_line.get());
    shadow_attr->Assign(commons.shadow_attr.get());
    tool_magn->Assign(commons.tool_magn.get());
  }
};

// One token of the document's section; the cursor may move on to the end of a block.
void read_document_token(const rTCToken*& token, cCapture& list, bool& list_read, rStagedSettings& staged) {
  // The list's reader moves the cursor to the close of the block, or to null when the tokens end,
  // so the calling loops must test the token again before stepping on. A second block would clear
  // what the first one read, and list_read holds the answer of the last.
  if (token->type == TCT_STRUCTURE && token->structure &&
      zodizero_names_same(token->structure->name, "cap_entries")) {
    list_read = list.Read(token);
    return;
  }
  if (tblocks_structure_match(token, rComposition::cnTag, "", nullptr)) {
    staged.composition->Read(token);
    return;
  }
  // One token may carry several of these keys, so all three are looked up; a key that is absent
  // leaves its staged value alone.
  if (token->type == TCT_PROPERTIES) {
    const rTCProperty* property = nullptr;
    if (tblocks_property_find(token, "img_back", property)) tblocks_property_integer(property, staged.img_back);
    if (tblocks_property_find(token, "img_wmrk", property)) tblocks_property_integer(property, staged.img_wmrk);
    if (tblocks_property_find(token, "of_direfn", property)) tblocks_property_text(property, staged.of_direfn);
    return;
  }
  if (token->type == TCT_METADATA && token->metadata && zodizero_names_same(token->metadata->name, "shadow_attr")) {
    staged.shadow_attr->Read(token, token->metadata->label);
    return;
  }
  // The records are tried in turn until one accepts the token. A token that none accepts is passed
  // over without an error.
  if (staged.tool_annot->Read(token) || staged.tool_text->Read(token) || staged.tool_shape->Read(token) ||
      staged.tool_line->Read(token) || staged.tool_magn->Read(token))
    return;
}

// A document names no file: the output name keeps its bare name in the user's folder, the
// scene's pictures are found beside the document or not at all. Then everything read takes
// the place of what was there.
void staged_settings_apply(cCapture& capture, rCaptureCommons& commons, cCapture& list, rStagedSettings& staged,
                           std::string_view document_name, tCapBitmap background, tCapBitmap watermark) {
  // With "out/old.png" as the user's name and "C:\x\shot.png" in the document, the result is
  // "out/shot.png". A name without a bare part becomes empty. When the document has no such key,
  // the staged copy is the user's own name, which is taken apart and joined again.
  const std::string bare_output = composition_bare_name(staged.of_direfn);
  staged.of_direfn = bare_output.empty() ? std::string() : folder_of(commons.of_direfn) + bare_output;
  // Empty when the document's name has no slash or there is no name; resolved_in then answers an
  // empty name for both pictures.
  const std::string document_folder = folder_of(document_name);
  staged.composition->bc_imgfnm = resolved_in(document_folder, staged.composition->bc_imgfnm);
  staged.composition->wm_imgfnm = resolved_in(document_folder, staged.composition->wm_imgfnm);

  // The live composition changes from here on, so parsing and key lookup must be over before this
  // function is called.
  capture.Clear();
  if (!capture.TakeEntries(list)) throw std::bad_alloc();
  commons.composition->Assign(staged.composition.get());
  commons.tool_annot->Assign(staged.tool_annot.get());
  commons.tool_text->Assign(staged.tool_text.get());
  commons.tool_shape->Assign(staged.tool_shape.get());
  commons.tool_line->Assign(staged.tool_line.get());
  commons.shadow_attr->Assign(staged.shadow_attr.get());
  commons.tool_magn->Assign(staged.tool_magn.get());
  commons.of_direfn = staged.of_direfn;
  commons.ReleaseBackgroundImages();
  // Release and reset hand the picture over without another share, so it has one owner throughout.
  commons.embedded_background.reset(background.release());
  // Follows from the picture really held and overrides the flag that the Assign above brought in
  // from the document.
  commons.composition->bc_embedded = commons.embedded_background != nullptr;
  // Clears the flag that came with the document; it is set again below only if a watermark picture
  // arrived.
  commons.composition->wm_embedded = false;
  commons.ReleaseWatermarkImages();
  commons.wm_image.reset(watermark.release());
  commons.composition->wm_embedded = commons.wm_image != nullptr;
}

}  // namespace

// Checks that each image, annotation, text, shape and line has the picture or record its kind is
// made of; other kinds pass. An image needs img_source, so a loader must resolve the keys before
// asking.
bool composition_entries_complete(const cCapture& capture) {
  for (const rCapEntry* e = capture.FirstEntry(); e; e = capture.NextEntry(e)) {
    const bool complete = e->kind == CAP_IMAGE   ? e->img_source != nullptr
                          : e->kind == CAP_ANNOT ? e->tool_annot != nullptr
                          : e->kind == CAP_TEXT  ? e->tool_text != nullptr
                          : e->kind == CAP_SHAPE ? e->tool_shape != nullptr
                          : e->kind == CAP_LINE  ? e->tool_line != nullptr
                                                 : true;
    if (!complete) return false;
  }
  return true;
}

std::string composition_bare_name(std::string_view name) {
  // Documents written elsewhere may name their files with either separator.
  const size_t slash = name.find_last_of("/\\");
  const std::string_view bare = slash == std::string_view::npos ? name : name.substr(slash + 1);
  // These two name directories, and joined to a folder they would point at it or its parent
  // instead of a file.
  if (bare == "." || bare == "..") return {};
  return std::string(bare);
}

// ---- saving ----

cSaveComposition::cSaveComposition(std::string_view file_name, cBitmap* thumbnail, const rCompositionPlace& place)
    : cBlockJob(cnCompositionBlockCaption), mFileName(file_name), mThumbnail(thumbnail), mPlace(place) {
  SetState(JOB_READY);
}

cSaveComposition::~cSaveComposition() = default;

void cSaveComposition::Run(TWorkerThread*) {
  // Lives until Run returns or unwinds, so the canvas leaves the list alone for the whole save,
  // also when a step raises.
  cCaptureJobMark running;
  RunGuarded([&] { Save(); });
}

// The order matters: the entries are written with their cref, rref and dref, so pictures and blobs
// must have their keys before the document text is made. Each failed step raises and ends the save
// there.
void cSaveComposition::Save() {
  ResetProgress();
  cCapture& capture = place_capture(mPlace);
  rCaptureCommons& commons = place_commons(mPlace);

  // Stays null when the place brings a flow; failures then carry no system reason and there is
  // nothing to commit.
  std::unique_ptr<cFileFlow> file;
  // A step that failed names its code, and the system's reason when a call on the file
  // failed ("Permission denied", "No space left on device", "File too large").
  auto fail = [&file](std::string_view message) { file_fail(message, file.get()); };
  cFlow* stream = mPlace.flow;
  if (!stream) {
    file = std::make_unique<cFileFlow>(mFileName, cnFileModeReadWrite);
    if (!file->RewriteTemporary()) fail("Failed to create destination file !~)(code 1)");
    stream = file.get();
  }
  cXFile container;
  // Load passes the same signature to OpenRead.
  if (!container.OpenWrite(stream, cnCompositionSignature)) fail("Failed to create destination file !~)(code 2)");
  if (mThumbnail && !container.AddThumbnail(mThumbnail, true, false))
    fail("Failed to save thumbnail !~)(code 2.1)");

  for (rCapEntry* entry = capture.FirstEntry(); entry; entry = capture.NextEntry(entry)) {
    // Entries may still carry keys from an earlier save or load. Those belong to another
    // container, and since keys above 0 are written out, a stale one would point at the wrong
    // chunk or at none.
    entry->cref = entry->rref = entry->dref = 0;
    // The key is assigned inside the test: an entry without a source picture keeps 0 and is fine,
    // while 0 answered by the container is a failure.
    if (entry->img_source && !(entry->cref = container.AddImage(entry->img_source.get())))
      fail("Failed to store internal image !~)(code 3)");
    // Only a magnifier with lock set has its sample stored; for the others rref stays 0 and no key
    // is written.
    if ((entry->kind == CAP_MAGN || entry->kind == CAP_TOOL_MAGNIF) && entry->lock && entry->img_sample &&
        !(entry->rref = container.AddImage(entry->img_sample.get())))
      fail("Failed to store magnifier image !~)(code 4)");
    if (entry->tool_view) {
      // The data is the view's own block, lent to the container. ClearBlock is called only after
      // the container is closed, so the pointer must not be released here.
      const void* data = nullptr;
      int32_t size = 0;
      if (!entry->tool_view->SaveToolToBlock(data, size)) fail("Failed to store annotation tool !~)(code 4b)");
      if (!(entry->dref = container.AddData(data, size))) fail("Failed to store annotation tool !~)(code 4c)");
    }
  }
  int32_t img_back = 0, img_wmrk = 0;
  if (commons.embedded_background && !(img_back = container.AddImage(commons.embedded_background.get())))
    fail("Failed to store background image !~)(code 5)");
  // A watermark picture held without the embedded flag is not stored; the document then has just
  // its name in the composition record.
  if (commons.wm_image && commons.composition->wm_embedded && !(img_wmrk = container.AddImage(commons.wm_image.get())))
    fail("Failed to store watermark image !~)(code 6)");

  cWriteFlow document;
  if (!document.Rewrite()) fail("Failed to create document !~)(code 7)");
  capture_write_header(document, cnCompositionContent);
  zodizero_write_section_start(document, cnDocumentSection, cnDocumentLabel);
  if (!capture.Write(document, "  ")) fail("Failed to store document !~)(code 7a)");
  document.WriteLine("");
  commons.composition->Write(document, "  ");
  document.WriteLine("");
  commons.tool_annot->Write(document, "  ");
  commons.tool_text->Write(document, "  ");
  commons.tool_shape->Write(document, "  ");
  commons.tool_line->Write(document, "  ");
  commons.shadow_attr->Write(document, "  ", "");
  commons.tool_magn->Write(document, "  ");
  document.WriteLine("");
  // Written in full, though a reader keeps only the bare name and joins it to its own user's
  // folder.
  document.WriteLine("  ~<of_direfn = " + zodizero_quoted(commons.of_direfn) + ">");
  // Leaving the line out is how "no picture" is stored: the reader's staged key then stays 0.
  if (img_back > 0) document.WriteLine("  ~<img_back = " + std::to_string(img_back) + ">");
  if (img_wmrk > 0) document.WriteLine("  ~<img_wmrk = " + std::to_string(img_wmrk) + ">");
  document.WriteLine("");
  zodizero_write_section_end(document);
  if (!container.AddDocument(&document, true)) fail("Failed to include document !~)(code 8)");

  // Close reports its steps through the callback, and a Progress that answers false is turned into
  // a stop.
  const bool written = container.Close([&](int32_t index, int32_t count, bool& stop) {
    if (!Progress(index, count)) stop = true;
  });
  // A user's cancel ends the job without a message of its own.
  if (!written && UserCancelled()) document_fail("");
  // Commit is reached only after a successful Close, so a container that was not finished is not
  // committed. A flow from the place has no commit.
  if (!written || (file && !file->Commit())) fail("Failed to finish saving file !~)(code 9)");
  for (rCapEntry* entry = capture.FirstEntry(); entry; entry = capture.NextEntry(entry))
    if (entry->tool_view) entry->tool_view->ClearBlock();
}

// ---- loading ----

cLoadComposition::cLoadComposition(std::string_view file_name, const rCompositionPlace& place)
    : cBlockJob(cnCompositionBlockCaption), mFileName(file_name), mPlace(place) {
  SetState(JOB_READY);
}

cLoadComposition::~cLoadComposition() = default;

void cLoadComposition::Run(TWorkerThread*) {
  // Loading frees the old entries and moves new ones in, so the canvas must stay away from the
  // list until Run is left.
  cCaptureJobMark running;
  RunGuarded([&] { Load(); });
}

// Turns the keys read from the document into pictures and tools. It runs on the loader's local
// list, so a key without its chunk raises before the live list is touched.
void composition_resolve_keys(cCapture& capture, cXFile& container) {
  for (rCapEntry* entry = capture.FirstEntry(); entry; entry = capture.NextEntry(entry)) {
    if (entry->cref > 0) {
      cBitmap* picture = container.ReadImage(entry->cref, false);
      if (!picture) document_fail("Failed loading internal image !~)(code 7a)");
      entry->img_source = stamped_share(picture);
    }
    if (entry->rref > 0) {
      cBitmap* sample = container.ReadImage(entry->rref, false);
      if (!sample) document_fail("Failed loading magnifier image !~)(code 7b)");
      entry->img_sample = stamped_share(sample);
    }
    // A key on an entry without a tool view has nothing to load into and is passed over.
    if (entry->dref > 0 && entry->tool_view) {
      void* data = nullptr;
      int32_t length = 0;
      if (!container.ReadData(entry->dref, false, data, length))
        document_fail("Failed loading annotation tool !~)(code 7c)");
      std::string header;
      uint8_t root_kind = 0, subtype = 0;
      // The expected header and types come from the entry's kind, not from the blob, so a blob of
      // a different tool cannot quietly set the kind.
      if (!tool_blob_kind(entry->kind, header, root_kind, subtype))
        document_fail("Failed loading annotation tool !~)(code 7e)");
      std::unique_ptr<rSkinSingleRoot> root =
          entry->tool_view->LoadToolFromBlock(data, length, header, root_kind, subtype);
      if (!root) document_fail("Failed loading annotation tool !~)(code 7d)");
      // The view refers to the root, so the entry has to own it before Prepare runs. Moving the
      // pointer leaves the root at its address, which keeps the view's reference good.
      entry->tool_root = std::move(root);
      entry->tool_view->Prepare();
    }
  }
}

// Reads in stages: every chunk once for its errors, then the document into local copies, then the
// keys, and only at the end the exchange with the live data.
void cLoadComposition::Load() {
  ResetProgress();
  cCapture& capture = place_capture(mPlace);
  rCaptureCommons& commons = place_commons(mPlace);

  std::unique_ptr<cFileFlow> file;
  cFlow* stream = place_source(mPlace, mFileName, file);
  if (!stream) file_fail("Failed to open source file !~)(code 1)", file.get());
  cXFile container;
  if (!container.OpenRead(stream, cnCompositionSignature))
    document_fail("Wrong file format or data corruption !~)(code 2)");
  const int32_t images = container.ImageCount();
  const int32_t blocks = container.DataCount();
  // One step for each picture and blob and one for the document. With 3 pictures and 2 blobs the
  // total is 6: pictures are steps 1 to 3, blobs 4 and 5 (images + key), the document 6.
  const int32_t total = images + blocks + 1;
  if (!container.HasDocument()) document_fail("Wrong file format or data corruption !~)(code 3)");
  auto step = [&](int32_t block) {
    if (!Progress(block, total)) document_fail("");
  };
  // Only tests that each picture can be read, used or not; composition_resolve_keys asks for the
  // needed ones again by key.
  for (int32_t key = 1; key <= images; ++key) {
    step(key);
    if (!container.ReadImage(key, false)) document_fail("Failed read embedded image !~)(code 4)");
  }
  for (int32_t key = 1; key <= blocks; ++key) {
    step(images + key);
    void* data = nullptr;
    int32_t length = 0;
    if (!container.ReadData(key, false, data, length)) document_fail("Failed read annotation tools !~)(code 4b)");
  }
  step(total);
  cWriteFlow* document = container.ReadDocument(false);
  if (!document) document_fail("Wrong file format or data corruption !~)(code 5)");

  // The list and the settings copies are local, so whatever raises below simply drops them.
  cCapture list;
  rStagedSettings staged(commons);
  bool list_read = false;
  {
    // The document's gradients take no picture from disk.
    cGradientFilesOff no_files;
    // The tokens are used only inside this block, while their parser lives. If it does not open,
    // list_read stays false and the load is refused below.
    cParserZodiZero parser;
    if (parser.Open(document)) {
      const rTCToken* token = parser.First();
      // Filled by the match, so that tblocks_closes can tell the end of this section from that of
      // a block inside it.
      rTCMatch section;
      while (token && !tblocks_section_match(token, cnDocumentSection, cnDocumentLabel, &section)) token = token->next;
      // Without a matching section the token is null and the loop does not run. The step tests for
      // null because a block reader may have used up the tokens.
      for (token = token ? token->next : nullptr; token && !tblocks_closes(token, &section);
           token = token ? token->next : nullptr)
        read_document_token(token, list, list_read, staged);
    }
  }
  // A missing entries block and one that failed to read both end here.
  if (!list_read) document_fail("Wrong file format or data corruption !~)(code 6)");

  // Keys are resolved whatever the container holds: a key without its chunk fails.
  composition_resolve_keys(list, container);
  // Must follow the key lookup, which is what gives images their img_source.
  if (mPlace.complete_entries && !composition_entries_complete(list))
    document_fail("Wrong file format or data corruption !~)(code 6)");
  // Local holders free the pictures if a later step raises; until the exchange the live settings
  // keep their own.
  tCapBitmap background, watermark;
  if (staged.img_back > 0) {
    cBitmap* picture = container.ReadImage(staged.img_back, false);
    if (!picture) document_fail("Failed loading background image !~)(code 7c)");
    background = stamped_share(picture);
  }
  if (staged.img_wmrk > 0) {
    cBitmap* picture = container.ReadImage(staged.img_wmrk, false);
    if (!picture) document_fail("Failed loading watermark image !~)(code 7d)");
    watermark = stamped_share(picture);
  }

  staged_settings_apply(capture, commons, list, staged, mFileName, std::move(background), std::move(watermark));
}

// ---- the text form ----

bool composition_starts_text_form(std::string_view first_bytes) { return first_bytes.starts_with(cnTextCompositionStart); }

bool composition_is_text_form(const std::string& file_name) {
  // A file that does not open, or whose first bytes cannot be read, is simply not the text form.
  // The view is given its length because head has no terminating zero.
  cFileFlow file(file_name, cnFileModeRead);
  if (!file.Open()) return false;
  char head[cnTextCompositionStart.size()] = {};
  return file.Read(head, int32_t(sizeof head)) && composition_starts_text_form(std::string_view(head, sizeof head));
}

// Uses the same staging as Load but parses the source directly, without a container, and answers
// false where Load raises a message.
bool ReadTextComposition(const std::string& file_name, const rCompositionPlace& place) {
  return zef_guarded(nullptr, false, [&] {
    cCapture& capture = place_capture(place);
    rCaptureCommons& commons = place_commons(place);
    std::unique_ptr<cFileFlow> file;
    cFlow* stream = place_source(place, file_name, file);
    if (!stream) return false;
    cCapture list;
    rStagedSettings staged(commons);
    tCapBitmap background, watermark;
    {
      cGradientFilesOff no_files;
      cParserZodiZero parser;
      if (!parser.Open(stream)) return false;
      const rTCToken* token = parser.First();
      rTCMatch section;
      while (token && !tblocks_section_match(token, cnDocumentSection, cnDocumentLabel, &section)) token = token->next;
      constexpr uint8_t cnBitmapKinds = tc_meta_kinds(TCM_PLAIN, TCM_PROPERTIES, TCM_LIST);
      for (token = token ? token->next : nullptr; token && !tblocks_closes(token, &section);
           token = token ? token->next : nullptr) {
        if (token->type == TCT_STRUCTURE && token->structure &&
            zodizero_names_same(token->structure->name, "cap_entries")) {
          // Handled here rather than in read_document_token, so that a refused block ends the
          // reading at once.
          if (!list.Read(token)) return false;
          continue;
        }
        // A continue in the inner loop only moves to the next holder, so this flag is what skips
        // the rest of the outer step.
        bool picture_entry = false;
        for (tCapBitmap* held : {&background, &watermark}) {
          const std::string_view label = held == &background ? "embedd_back" : "embedd_wmrk";
          if (!tblocks_entry_match(token, cnBitmapKinds, "bitmap", label, nullptr)) continue;
          picture_entry = true;
          // The one-pixel bitmap is just an object for the reader to fill. It is held from the
          // start, so a refused picture is freed on return.
          tCapBitmap picture(new cBitmap(1, 1, bmf_32BGRA));
          if (!teml_bitmap_read(token, picture.get(), label)) return false;
          picture->SetSerial(++gCaptureSerial);
          *held = std::move(picture);
          break;
        }
        if (picture_entry) continue;
        // The container's picture keys mean nothing here.
        const int32_t back = staged.img_back, wmrk = staged.img_wmrk;
        // The entries block was dealt with above, so this answer carries nothing.
        bool unused = false;
        read_document_token(token, list, unused, staged);
        staged.img_back = back, staged.img_wmrk = wmrk;
      }
    }
    if (place.complete_entries && !composition_entries_complete(list)) return false;
    // Entries keep no container keys: their pictures were inline.
    for (rCapEntry* entry = list.FirstEntry(); entry; entry = list.NextEntry(entry))
      entry->cref = entry->rref = entry->dref = 0;
    // The file name serves only to find the scene's pictures beside the document.
    staged_settings_apply(capture, commons, list, staged, file_name, std::move(background), std::move(watermark));
    return true;
  });
}
