// What the after-capture settings window and the output file-name window decide, without a
// window: which controls are enabled, what a choice stores, which profile the list shows,
// and how a destination naming is edited and previewed. The forms (form_on_capture.h,
// form_dest_fn.h) only copy these answers into their controls; tests drive them directly.
//
//   rOnCaptureControls state = on_capture_controls(*gCaptureCommons);
//   document_button->setEnabled(state.document_destination);
//
//   cDestFNEditor editor(commons.savebm, {.image_file = true});
//   editor.Refresh(true);              // folder defaults in: an empty folder is "Captured/"
//   editor.ChooseFormat(OUTPUT_PNG);   // the shown names take ".png"
//   editor.ResultName();               // what the naming's next capture is written as
//
// Every change is written into the settings at once: the windows have no Cancel.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "capture/settings/com_dest_fn.h"

#include "composer/commands/com_compose_window.h"

class cProfiles;
struct rCaptureCommons;
struct rDate;

// The update guard of both windows: raised while a window fills its controls, so that their
// change handlers store nothing; given back as it was, also when an exception passes.
class cUpdateGuard {
public:
  explicit cUpdateGuard(bool& flag) : mFlag(flag), mWas(flag) { flag = true; }
  ~cUpdateGuard() { mFlag = mWas; }
  cUpdateGuard(const cUpdateGuard&) = delete;
  cUpdateGuard& operator=(const cUpdateGuard&) = delete;

private:
  bool& mFlag;
  bool mWas;
};

// ---- the after-capture window ----

// aft_captr: to the composer (interactive) or straight to the outputs (automatic).
enum : uint8_t { AFTER_CAPTURE_COMPOSE = 0, AFTER_CAPTURE_OUTPUT = 1 };

// Enabled states of the window's groups of controls.
struct rOnCaptureControls {
  bool interactive = false;           // "As the only image ..." and "Add image to ..."
  bool automatic = false;             // the save, clipboard and send check boxes, the note
  bool document_destination = false;  // the document's name label and "Destination File"
  bool image_destination = false;     // the image file's name label and "Destination File"
  bool profile = false;               // the scene profile list
};

// From aft_captr, as_savess, as_savebm and ac_applyp: a destination is enabled only in the
// automatic mode and with its save switched on.
rOnCaptureControls on_capture_controls(const rCaptureCommons& commons);

// The 0-based row of the profile list that shows name: the first profile whose name equals
// it without regard to case and trailing blanks; 0 when none does or the list is empty.
int32_t on_capture_profile_row(const cProfiles& profiles, std::string_view name);

// The user picked the 0-based row: ac_profil takes its name only when the row exists, is a
// composition profile and holds a record. True when ac_profil was set.
bool on_capture_pick_profile(const cProfiles& profiles, int32_t row, std::string& ac_profil);

// The name a destination of the window shows: built with the folder defaults, named as the
// capture writes it (an image file by what is written for its format).
std::string on_capture_destination_name(rDestFN& naming, bool image_file);

// ---- the output file-name window ----

struct rDestFNContext {
  bool image_file = false;      // a picture (not a document): named as write_image_file writes it
  std::string_view title;       // the capture title AUTO names from; empty: "screenshot"
  std::string_view documents;   // the documents folder; empty: the user's
  const rDate* today = nullptr; // the date appended; null: today
};

// The kind button's caption: "Configure", "Browse File", "Browse Path".
const char* dest_fn_kind_button(uint8_t kind);
// The format radio button checked for a code: 0 JPEG, 1 PNG, 2 BMP, 3 JNG (the order shown);
// every code but 0, 1 and 2 checks BMP.
int32_t dest_fn_format_row(uint8_t format);
// The format code of a radio button (0 JPEG, 1 PNG, 2 BMP, 3 JNG).
uint8_t dest_fn_row_format(int32_t row);

class cDestFNEditor {
public:
  // The naming stays the caller's and is changed in place.
  cDestFNEditor(rDestFN& naming, const rDestFNContext& context);

  rDestFN& Naming() const { return mNaming; }
  // The resulting name and the incremental name of the last build or edit.
  const std::string& ResultName() const;
  const std::string& IncrementalName() const;
  // The "Format" tab is shown for every naming but a document's.
  bool FormatShown() const;
  // The extension names take, with its dot.
  std::string Extension() const;

  // Builds the names; with the folder defaults an empty folder or direct name is filled with
  // the documents folder's "Captured/" and stored.
  void Refresh(bool default_folder);
  // Stores the kind; true (and refreshed) when it changed.
  bool ChooseKind(uint8_t kind);
  // The name field was edited: its text becomes the resulting name and, for DIRECT, the
  // direct name.
  void EditName(std::string_view text);
  // The name field was left: its folder becomes INCR's or AUTO's folder (DIRECT takes the
  // whole text), then the names are built without folder defaults.
  void LeaveName(std::string_view text);
  // The incremental fields: texts trimmed of trailing blanks, then the names built.
  void SetFolder(std::string_view folder);
  void SetBaseName(std::string_view base);
  void SetSuffix(std::string_view suffix);
  void SetCounter(int32_t count);
  void SetDigits(int32_t digits);
  void UseDigits(bool on);
  void UseSuffix(bool on);
  void UseDate(bool on);
  void ToggleOverwrite();
  // Stores the format; the shown names (when not empty) take its extension, the resulting
  // one as if typed (a DIRECT name is stored with it). Answers the new resulting name.
  const std::string& ChooseFormat(uint8_t format);

  // "Browse File": the save dialog's question, starting in the direct name's folder when it
  // exists, else in "Captured/".
  rFileQuestion DirectQuestion() const;
  // The chosen file with the format's extension; true when it differs from the shown name
  // and was stored as if typed.
  bool TakeDirectFile(std::string_view file);
  // "Browse Path": the folder dialog's title and start (the resulting name's folder when it
  // exists, else "Captured/").
  rFileQuestion AutoFolderQuestion() const;
  // The chosen folder becomes AUTO's folder and the resulting name's folder, stored as if
  // typed. An empty folder (cancelled) changes nothing.
  void TakeAutoFolder(std::string_view folder);
  // The "..." of the incremental folder: its title and start.
  rFileQuestion IncrementalFolderQuestion() const;

private:
  std::string CapturedFolder() const;
  // An incremental field stored, the names built with the folder defaults.
  template <class T>
  void Store(T rDestFN::*field, T value) {
    mNaming.*field = std::move(value);
    Refresh(true);
  }

  rDestFN& mNaming;
  rDestFNContext mContext;
};
