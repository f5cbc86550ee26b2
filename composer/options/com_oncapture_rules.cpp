/*
 * Holds the decisions of two settings windows as plain functions and an editor over a caller's
 * naming record. The free functions map settings to control states, list rows and captions, and
 * back. The editor changes the naming in place by two paths: field setters store a value and
 * rebuild the names through Refresh, while edits of the shown name write the text directly so that
 * a typed name survives. The dialog questions only read the naming, and the matching Take methods
 * store the answer.
 */
#include "composer/options/com_oncapture_rules.h"

#include "capture/records/com_profiles.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_dest_fn.h"
#include "capture/settings/com_installs.h"
#include "framework/core/zef_base_text.h"
#include "framework/system/zef_platform_file_dir.h"

namespace {

// The folder part of a name, with its closing "/"; empty for a bare name.
std::string dest_folder_of(std::string_view name) {
  // "/pics/a.png" gives "/pics/"; the slash is kept so that a file name can be appended directly.
  const size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(name.substr(0, slash + 1));
}

std::string dest_with_extension(std::string_view name, std::string_view extension) {
  // The old extension is cut by its length, so "shot.png" with ".jpg" becomes "shot.jpg"; a name
  // with no extension just gains one.
  const std::string old = string_extension(name);
  return std::string(name.substr(0, name.size() - old.size())) + std::string(extension);
}

// The save dialog's filter caption of an extension; a code written as JNG is offered as one.
const char* dest_filter_caption(std::string_view extension) {
  if (extension == ".jpg") return "JPEG File Interchange Format (JPEG, JPG)";
  if (extension == ".png") return "Portable Network Graphics (PNG)";
  if (extension == ".bmp") return "Windows Bitmap (BMP)";
  if (extension == ".pdf") return "Portable Document Format (PDF)";
  if (extension == ".gif") return "Graphics Interchange Format (GIF)";
  if (extension == ".screenshot") return "Pictavon Screenshot";
  return "JPEG Network Graphics - JPEG with transparency (JNG)";
}

}  // namespace

// ---- the after-capture window ----

rOnCaptureControls on_capture_controls(const rCaptureCommons& commons) {
  // Any aft_captr value other than AFTER_CAPTURE_OUTPUT counts as interactive.
  const bool automatic = commons.aft_captr == AFTER_CAPTURE_OUTPUT;
  return {.interactive = !automatic,
          .automatic = automatic,
          .document_destination = automatic && commons.as_savess,
          .image_destination = automatic && commons.as_savebm,
          .profile = commons.ac_applyp};
}

int32_t on_capture_profile_row(const cProfiles& profiles, std::string_view name) {
  const std::string key = upper_trimmed(name);
  int32_t row = 0;
  for (const rToolProfile* item = profiles.FirstRecord(); item; item = profiles.NextRecord(item), ++row)
    if (upper_trimmed(item->name) == key) return row;
  // The same answer as a match on the first row, so a caller cannot tell an unknown name from the
  // first profile.
  return 0;
}

bool on_capture_pick_profile(const cProfiles& profiles, int32_t row, std::string& ac_profil) {
  if (row < 0) return false;
  // Rows count from 0 and RecordAt from 1, so row 0 asks for record 1. A negative row is refused
  // beforehand.
  const rToolProfile* item = profiles.RecordAt(row + 1);
  if (!item || item->kind != PROFILE_COMPOSITION || !item->Record<rComposition>()) return false;
  ac_profil = item->name;
  return true;
}

std::string on_capture_destination_name(rDestFN& naming, bool image_file) {
  return build_output_name(naming, true, image_file);
}

// ---- the output file-name window ----

const char* dest_fn_kind_button(uint8_t kind) {
  switch (kind) {
    case FILE_NAME_INCR: return "Configure";
    case FILE_NAME_DIRECT: return "Browse File";
    default: return "Browse Path";
  }
}

int32_t dest_fn_format_row(uint8_t format) {
  switch (format) {
    case OUTPUT_JPG: return 0;
    case OUTPUT_PNG: return 1;
    case OUTPUT_JNG: return 3;
    // Takes BMP and also the codes that have no button, such as OUTPUT_SSH. Turning the row back
    // into a code then gives OUTPUT_BMP, so a row that was merely displayed must not be stored.
    default: return 2;
  }
}

uint8_t dest_fn_row_format(int32_t row) {
  static constexpr uint8_t cnRowFormats[] = {OUTPUT_JPG, OUTPUT_PNG, OUTPUT_BMP, OUTPUT_JNG};
  // A row outside 0 to 3, such as -1 for no selection, falls back to BMP.
  return row >= 0 && row < 4 ? cnRowFormats[row] : uint8_t(OUTPUT_BMP);
}

// The naming is held by reference and the context's texts and date as views and a pointer, so what
// they refer to must outlive the editor.
cDestFNEditor::cDestFNEditor(rDestFN& naming, const rDestFNContext& context) : mNaming(naming), mContext(context) {}

const std::string& cDestFNEditor::ResultName() const { return mNaming.last_name; }

const std::string& cDestFNEditor::IncrementalName() const { return mNaming.built_name; }

bool cDestFNEditor::FormatShown() const { return mNaming.of_format != OUTPUT_SSH; }

std::string cDestFNEditor::Extension() const {
  return mContext.image_file ? written_format_extension(mNaming.of_format) : output_format_extension(mNaming.of_format);
}

std::string cDestFNEditor::CapturedFolder() const {
  const std::string documents = mContext.documents.empty() ? documents_folder() : std::string(mContext.documents);
  return path_add_slash(documents) + "Captured/";
}

// The returned name is not needed: the build leaves its results in last_name and built_name, which
// the two name getters read.
void cDestFNEditor::Refresh(bool default_folder) {
  build_output_name(mNaming, {.default_folder = default_folder,
                              .title = mContext.title,
                              .documents = mContext.documents,
                              .today = mContext.today,
                              .written_extension = mContext.image_file});
}

// Choosing the current kind again returns before the rebuild, so a name edited in the field is not
// overwritten.
bool cDestFNEditor::ChooseKind(uint8_t kind) {
  if (mNaming.of_fnkind == kind) return false;
  mNaming.of_fnkind = kind;
  Refresh(true);
  return true;
}

void cDestFNEditor::EditName(std::string_view text) {
  mNaming.last_name = text;
  // Keeps the stored direct name equal to the shown one, so the next build starts from the typed
  // text. For the other kinds the text lasts only until a rebuild.
  if (mNaming.of_fnkind == FILE_NAME_DIRECT) mNaming.of_direfn = text;
}

void cDestFNEditor::LeaveName(std::string_view text) {
  switch (mNaming.of_fnkind) {
    // From "/pics/x007.png" only "/pics/" is kept; the file part is built again from base, counter
    // and the other fields.
    case FILE_NAME_INCR: mNaming.inc_dpath = dest_folder_of(text); break;
    case FILE_NAME_DIRECT: mNaming.of_direfn = text; break;
    default: mNaming.of_pathau = dest_folder_of(text); break;
  }
  // Without folder defaults, a bare name that emptied the folder leaves it empty instead of
  // bringing "Captured/" back.
  Refresh(false);
}

// Like the setters below, this goes through Store, which rebuilds with the folder defaults, so
// clearing the folder brings "Captured/" back.
void cDestFNEditor::SetFolder(std::string_view folder) { Store(&rDestFN::inc_dpath, trim_right(folder)); }

void cDestFNEditor::SetBaseName(std::string_view base) { Store(&rDestFN::inc_bsfnm, trim_right(base)); }

void cDestFNEditor::SetSuffix(std::string_view suffix) { Store(&rDestFN::inc_sufix, trim_right(suffix)); }

void cDestFNEditor::SetCounter(int32_t count) { Store(&rDestFN::inc_count, count); }

void cDestFNEditor::SetDigits(int32_t digits) { Store(&rDestFN::inc_digts, digits); }

void cDestFNEditor::UseDigits(bool on) { Store(&rDestFN::inc_dguse, on); }

void cDestFNEditor::UseSuffix(bool on) { Store(&rDestFN::inc_sfuse, on); }

void cDestFNEditor::UseDate(bool on) { Store(&rDestFN::inc_dtuse, on); }

// Changes the flag alone and leaves both shown names as they are.
void cDestFNEditor::ToggleOverwrite() { mNaming.of_overex = !mNaming.of_overex; }

const std::string& cDestFNEditor::ChooseFormat(uint8_t format) {
  // Stored first because Extension reads it. The names then only swap their extensions, with no
  // rebuild, so a hand-typed name keeps the rest of its text.
  mNaming.of_format = format;
  const std::string extension = Extension();
  if (!mNaming.last_name.empty()) EditName(dest_with_extension(mNaming.last_name, extension));
  if (!mNaming.built_name.empty()) mNaming.built_name = dest_with_extension(mNaming.built_name, extension);
  return mNaming.last_name;
}

rFileQuestion cDestFNEditor::DirectQuestion() const {
  const std::string folder = dest_folder_of(mNaming.of_direfn);
  const std::string extension = Extension();
  // For PNG the filter reads "Portable Network Graphics (PNG)|*.png", caption and pattern parted
  // by the bar.
  return {.save = true,
          .title = mNaming.of_format == OUTPUT_SSH ? "Save Screenshot As ..." : "Save Output Image As ...",
          .filter = std::string(dest_filter_caption(extension)) + "|*" + extension,
          .folder = !folder.empty() && dir_exists(folder) ? folder : CapturedFolder()};
}

bool cDestFNEditor::TakeDirectFile(std::string_view file) {
  if (file.empty()) return false;
  // The extension is replaced before the comparison: with PNG chosen, picking "/p/a.bmp" while
  // "/p/a.png" is shown counts as no change.
  const std::string name = dest_with_extension(file, Extension());
  if (name == mNaming.last_name) return false;
  EditName(name);
  return true;
}

rFileQuestion cDestFNEditor::AutoFolderQuestion() const {
  // Taken from the shown name and not from of_pathau, so a folder typed but not yet stored is
  // where the dialog opens.
  const std::string folder = dest_folder_of(mNaming.last_name);
  return {.title = "Select Destination Directory for Output Image ...",
          .folder = !folder.empty() && dir_exists(folder) ? folder : CapturedFolder(),
          .pick_folder = true};
}

void cDestFNEditor::TakeAutoFolder(std::string_view folder) {
  if (folder.empty()) return;
  const std::string path = path_add_slash(folder);
  mNaming.of_pathau = path;
  const std::string name = mNaming.last_name;
  const size_t slash = name.rfind('/');
  // With "/old/shot.png" shown, choosing "/pics" stores "/pics/" and shows "/pics/shot.png"; a
  // bare name just gets the folder in front.
  EditName(path + (slash == std::string::npos ? name : name.substr(slash + 1)));
}

// Starts in the stored folder, which a build with folder defaults has already filled if it was
// empty.
rFileQuestion cDestFNEditor::IncrementalFolderQuestion() const {
  return {.title = mNaming.of_format == OUTPUT_SSH ? "Select Destination Directory for Screenshots ..."
                                                   : "Select Destination Directory for Output Images ...",
          .folder = mNaming.inc_dpath,
          .pick_folder = true};
}
