// TFormCompose: the "Save As Image" panel. Three tabs of controls over the settings record,
// which is their only state: SyncOutputPanel fills them under the update guard, and each
// handler writes one setting and shows the name built from the settings again, so that the
// name shown is the one BuildOutputFileName gives the next save.
#include <QDockWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <array>
#include <optional>
#include <string>

#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_dest_fn.h"
#include "composer/panels/com_output_panel.h"
#include "composer/panels/com_output_widgets.h"
#include "composer/window/form_compose.h"
#include "controls/scenes/qln_commons.h"
#include "controls/widgets/qln_button.h"
#include "controls/widgets/qln_checkbox.h"
#include "controls/widgets/qln_label.h"
#include "framework/core/zef_base_text.h"
#include "platform/zef_platform_qt.h"
#include "platform/zef_platform_spin_gauge.h"
#include "tools/kit/com_dialog_widgets.h"

// BuildOutputPanel sets these pointers and the other methods reach the controls through them. The
// single controls are held by plain pointers, so deleting this struct does not delete them.
struct TFormCompose::rOutputPanel {
  // "File"
  tOutputKindRadios kinds{};
  TQLNCheckBox* overwrite = nullptr;
  QLineEdit* outFN = nullptr;
  TQLNButton* folder = nullptr;
  QPlainTextEdit* seeFN = nullptr;
  tOutputFormatRadios formats{};
  // "Incremental"
  QLineEdit* incrDPath = nullptr;
  TQLNButton* incrBrowse = nullptr;
  // Its preview shows mIncrementalName, while seeFN shows out_fname; ShowOutputNames refreshes
  // both.
  rIncrementalPage incr;
  // "Format": what follows a save.
  TQLNCheckBox *clipboard = nullptr, *showSaved = nullptr, *newAfter = nullptr, *closeAfter = nullptr,
               *preview = nullptr;
  // While the user types a direct name, the edit is not written back.
  bool typing = false;
};

// Defined here because the struct is complete only in this file: the smart pointer can be declared
// in the header and still delete the panel through this function.
void TFormCompose::rOutputPanelFree::operator()(rOutputPanel* panel) const { delete panel; }

// ---- building ----

void TFormCompose::BuildOutputPanel() {
  // Has to exist before anything below, since the building steps and BindOutputPanel all work
  // through mOutputPanel.
  mOutputPanel.reset(new rOutputPanel());
  rOutputPanel& p = *mOutputPanel;
  mOutputTabs = new QTabWidget(mPanels[PANEL_OUTPUT]);
  mOutputTabs->setObjectName("TabsOutput");
  mOutputTabs->setMinimumWidth(150);
  mPanels[PANEL_OUTPUT]->setWidget(mOutputTabs);

  QWidget* file = output_page(mOutputTabs, "ScrollOutFile", "File", 380);
  dialog_label(file, " Output Filename ", 8, 6, cnOutputFieldWidth);
  p.kinds = output_kind_radios(file, {"OutIncr", "OutDirect", "OutAuto"}, 28);
  p.overwrite = output_check(file, "OutOverwrite", "Auto overwrite", 8, 56, cnOutputFieldWidth);
  p.outFN = output_edit(file, "OutFN", 8, 84, cnOutputFieldWidth);
  p.folder = output_button(file, "OutFolder", "Configure", 8, 114, 110);
  dialog_label(file, "Destination Filename Preview", 8, 148, cnOutputFieldWidth);
  p.seeFN = output_memo(file, "SeeFN", 168);
  dialog_label(file, " Image Format ", 8, 244, cnOutputFieldWidth);
  p.formats = output_format_radios(file, {"OutJPEG", "OutPNG", "OutBMP", "OutJNG"}, 266);

  QWidget* incr = output_page(mOutputTabs, "ScrollIncremental", "Incremental", 410);
  dialog_label(incr, "Destination Directory", 8, 6, cnOutputFieldWidth);
  p.incrDPath = output_edit(incr, "incrDPath", 8, 26, cnOutputFieldWidth - 38);
  p.incrBrowse = output_button(incr, "incrDPathBrowse", "...", cnOutputFieldWidth - 26, 26, 34);
  p.incr.Build(incr, {"incrBaseFN", "incrCount", "incrUseDig", "incrDigits", "incrUseSuf", "incrSuffix", "incrUseDt", "IncFN"},
               58);

  QWidget* after = output_page(mOutputTabs, "ScrollOutOptions", "Format", 180);
  dialog_label(after, " After Save ", 8, 6, cnOutputFieldWidth);
  p.clipboard = output_check(after, "OutCopytoClipboard1", "Copy to Clipboard", 4, 28, cnOutputPageWidth - 6);
  p.showSaved = output_check(after, "OutShowOutputImage1", "Show Saved Image", 4, 52, cnOutputPageWidth - 6);
  p.newAfter = output_check(after, "NewAfterOutput2", "New Image Composition after Save", 4, 76, cnOutputPageWidth - 6);
  p.closeAfter = output_check(after, "CloseAfterOutput2", "Close Image Composer after Save", 4, 100, cnOutputPageWidth - 6);
  p.preview = output_check(after, "OutPreviewOutputOptions1", "Preview Save As Image Options", 4, 132, cnOutputPageWidth - 6);
  // Comes last because binding dereferences the controls created above.
  BindOutputPanel();
}

// Connects each control to its setting. Filling a control from code fires the same signals as the
// user does, so the handlers check mUpdating; the few places that set a text without the guard do
// so in order to have it stored.
void TFormCompose::BindOutputPanel() {
  rOutputPanel& p = *mOutputPanel;
  // Evaluated when a signal arrives, not when it is connected, so it sees the guard and the
  // settings record as they are at that moment.
  auto active = [this] { return !mUpdating && gCaptureCommons; };

  output_bind_radios(p.kinds, mUpdating, [this] { SyncOutputNameKind(); },
                     [this](int32_t i) { OutputKindClick(uint8_t(i)); });
  output_bind_radios(p.formats, mUpdating, [this] { SyncFormatRadios(); },
                     [this](int32_t i) { OutputFormatClick(output_radio_format(i)); });
  output_bind_toggle(p.overwrite, mUpdating, &rCaptureCommons::of_overex, false);
  connect(p.outFN, &QLineEdit::textChanged, this, [this, active](const QString& text) {
    const std::string name = output_typed_name(text);
    if (active() && gCaptureCommons->of_fnkind == FILE_NAME_DIRECT) {
      // The typed name is the direct name; the name written is built from it (with the
      // format's extension), and that is what the preview shows.
      gCaptureCommons->of_direfn = name;
      // While this is set, ShowOutputNames leaves outFN alone. Otherwise the built name would
      // replace the half-typed one and setText would move the cursor to the end after each key.
      mOutputPanel->typing = true;
      BuildOutputFileName();
      mOutputPanel->typing = false;
      return;
    }
    // For the other name kinds the text becomes the output name itself and of_direfn is untouched.
    // During a guarded fill nothing is stored, and the preview just follows the text of the edit.
    if (active()) gCaptureCommons->out_fname = name;
    ShowDestinationPreview(active() ? gCaptureCommons->out_fname : name);
  });
  // Leaving the field shows the name as it will be written (a direct name with the
  // format's extension).
  connect(p.outFN, &QLineEdit::editingFinished, this, [this] { UpdateIncrementalPreview(); });
  p.folder->OnClick = [this](TQLNButton*) { OutputFolderClick(); };

  // Incremental names: each field stored, the names shown again; no scene profile.
  connect(p.incrDPath, &QLineEdit::textChanged, this, [this, active](const QString& text) {
    if (!active()) return;
    // Only the stored path is trimmed. ShowOutputNames does not write incrDPath, so a space typed
    // before the next word of a folder name stays in the edit.
    gCaptureCommons->inc_dpath = trim_right(output_typed_name(text));
    UpdateIncrementalPreview();
  });
  p.incr.Bind(
      this,
      [this]() -> std::optional<rIncrementalFields> {
        // No fields are handed out during a fill or without settings. The pointers are taken
        // afresh at each call, so they refer to the record gCaptureCommons points to then.
        if (mUpdating || !gCaptureCommons) return std::nullopt;
        rCaptureCommons& c = *gCaptureCommons;
        return rIncrementalFields{&c.inc_bsfnm, &c.inc_count, &c.inc_dguse, &c.inc_digts,
                                  &c.inc_sfuse, &c.inc_sufix, &c.inc_dtuse};
      },
      [this] { UpdateIncrementalPreview(); });
  p.incrBrowse->OnClick = [this](TQLNButton*) {
    if (!gCaptureCommons) return;
    // If this is still empty after the browse, the edit and the stored directory keep their
    // values.
    std::string folder;
    browse_for_folder("Select Destination Directory for Output Images ...", gCaptureCommons->inc_dpath, true, folder);
    // Unguarded: the edit's change stores it.
    if (!folder.empty()) mOutputPanel->incrDPath->setText(output_shown_name(folder));
  };

  // What follows a save: each box toggles its setting and shows the new value.
  output_bind_toggle(p.clipboard, mUpdating, &rCaptureCommons::df_clipcp, false);
  output_bind_toggle(p.showSaved, mUpdating, &rCaptureCommons::df_doshow, false);
  output_bind_toggle(p.newAfter, mUpdating, &rCaptureCommons::nw_afoutp, false);
  output_bind_toggle(p.closeAfter, mUpdating, &rCaptureCommons::cl_afoutp, false);
  // The setting is a negative one: dont_onf set means the box is clear. Hence true here where the
  // other boxes pass false, in line with the negation in SyncOutputPanel.
  output_bind_toggle(p.preview, mUpdating, &rCaptureCommons::dont_onf, true);
}

// ---- filling ----

void TFormCompose::SyncOutputPanel() {
  // May be called before the panel is built or without a settings record; there is nothing to fill
  // then.
  if (!mOutputPanel || !gCaptureCommons) return;
  rOutputPanel& p = *mOutputPanel;
  const rCaptureCommons& c = *gCaptureCommons;
  // The old value is put back instead of false, so that guarded methods can nest.
  // SyncOutputNameKind below saves true and restores true; if it cleared the guard, the setText on
  // incrDPath further down would be taken for typing.
  const bool was = mUpdating;
  mUpdating = true;
  p.clipboard->SetChecked(c.df_clipcp);
  p.showSaved->SetChecked(c.df_doshow);
  p.newAfter->SetChecked(c.nw_afoutp);
  p.closeAfter->SetChecked(c.cl_afoutp);
  p.preview->SetChecked(!c.dont_onf);
  p.overwrite->SetChecked(c.of_overex);
  SyncOutputNameKind();
  SyncFormatRadios();
  p.incrDPath->setText(output_shown_name(c.inc_dpath));
  // Show takes the same set of field pointers as Bind, and these cannot be had from the const
  // reference above.
  rCaptureCommons& fields = *gCaptureCommons;
  p.incr.Show({&fields.inc_bsfnm, &fields.inc_count, &fields.inc_dguse, &fields.inc_digts, &fields.inc_sfuse,
               &fields.inc_sufix, &fields.inc_dtuse});
  mUpdating = was;
  // The output name depends on the settings as a whole and was not filled above, so it is built
  // last, with the guard back at the caller's value.
  BuildOutputFileName();
}

// Brings the kind radios, the folder button's caption and the edit's read-only state in line with
// of_fnkind. It stores nothing and builds no name; callers do that themselves.
void TFormCompose::SyncOutputNameKind() {
  if (!mOutputPanel || !gCaptureCommons) return;
  rOutputPanel& p = *mOutputPanel;
  const uint8_t kind = gCaptureCommons->of_fnkind;
  const bool was = mUpdating;
  mUpdating = true;
  output_show_radio(p.kinds, mUpdating, output_kind_radio(kind));
  p.folder->SetButtonText(output_folder_caption(kind));
  // Only a direct name is typed: the other kinds' names are built, and a typed one would
  // not be the file written.
  p.outFN->setReadOnly(kind != FILE_NAME_DIRECT);
  mUpdating = was;
}

// The stored format is not the button's index: output_format_radio converts it here, and
// output_radio_format converts the other way when a button is clicked.
void TFormCompose::SyncFormatRadios() {
  if (!mOutputPanel || !gCaptureCommons) return;
  output_show_radio(mOutputPanel->formats, mUpdating, output_format_radio(gCaptureCommons->of_format));
}

// Copies the names already built into the controls. The guard matters for outFN: with a direct
// name, its change handler would otherwise store the shown text as of_direfn and build the name
// again from inside this method.
void TFormCompose::ShowOutputNames() {
  if (!mOutputPanel || !gCaptureCommons) return;
  rOutputPanel& p = *mOutputPanel;
  const bool was = mUpdating;
  mUpdating = true;
  const QString name = output_shown_name(gCaptureCommons->out_fname);
  // An unchanged text is not set again, because setText would move the cursor and drop the
  // selection.
  if (!p.typing && p.outFN->text() != name) p.outFN->setText(name);
  p.incr.preview->setPlainText(output_shown_name(mIncrementalName));
  mUpdating = was;
  ShowDestinationPreview(gCaptureCommons->out_fname);
}

// Changes only the preview, never a setting, so the edit's handler can also use it for text that
// is not stored.
void TFormCompose::ShowDestinationPreview(const std::string& text) {
  if (mOutputPanel) mOutputPanel->seeFN->setPlainText(output_shown_name(text));
}

// The incremental preview has no build of its own; it is refreshed along with the output name.
void TFormCompose::UpdateIncrementalPreview() { BuildOutputFileName(); }

// Puts the extension of the current format on the name in force without building a new one. An
// empty name is left empty.
void TFormCompose::ApplyFormatExtension() {
  if (!gCaptureCommons || gCaptureCommons->out_fname.empty()) return;
  rCaptureCommons& c = *gCaptureCommons;
  c.out_fname = output_name_with_format(c.out_fname, c.of_format);
  // A direct name is built from of_direfn, so the changed name is stored there too; otherwise the
  // next build would start from the old one.
  if (c.of_fnkind == FILE_NAME_DIRECT) c.of_direfn = c.out_fname;
  ShowOutputNames();
}

// ---- handlers ----

void TFormCompose::OutputKindClick(uint8_t kind) {
  if (mUpdating || !gCaptureCommons) return;
  // Compared before the new kind is stored. A click on the kind already chosen still sets the
  // controls to match the setting, but builds no name.
  const bool changed = gCaptureCommons->of_fnkind != kind;
  gCaptureCommons->of_fnkind = kind;
  SyncOutputNameKind();
  if (changed) BuildOutputFileName();
}

// Unlike OutputKindClick this builds the name even if the format is the same, since the name
// carries the format's extension.
void TFormCompose::OutputFormatClick(uint8_t format) {
  if (mUpdating || !gCaptureCommons) return;
  gCaptureCommons->of_format = format;
  SyncFormatRadios();
  BuildOutputFileName();
}

// One button with three uses, chosen by the name kind: it turns to the incremental page, asks for
// a direct file name, or asks for the folder of automatic names. Cancelling either question
// changes nothing.
void TFormCompose::OutputFolderClick() {
  if (!gCaptureCommons || !mOutputPanel) return;
  rCaptureCommons& c = *gCaptureCommons;
  switch (c.of_fnkind) {
    case FILE_NAME_INCR:
      // Index 1 is the "Incremental" page, the second one BuildOutputPanel adds; changing the
      // order of the pages there means changing this number.
      mOutputTabs->setCurrentIndex(1);
      break;
    case FILE_NAME_DIRECT: {
      const std::string chosen = AskFileName(output_direct_question(c.of_format, c.path_save, {}));
      if (chosen.empty()) return;
      const size_t slash = chosen.rfind('/');
      // The folder keeps its slash: for "/pics/a.png" the last slash is at 5, so the first 6
      // characters, "/pics/", are taken. A name without a slash gives an empty folder, and
      // path_save stays as it is.
      const std::string folder = slash == std::string::npos ? std::string() : chosen.substr(0, slash + 1);
      if (!folder.empty() && folder != c.path_save) c.path_save = folder;
      // The extension is added before the comparison with the edit, so choosing the file already
      // shown causes no change.
      const std::string name = output_name_with_format(chosen, c.of_format);
      // Unguarded: the edit's change stores it as the direct name.
      if (output_shown_name(name) != mOutputPanel->outFN->text()) mOutputPanel->outFN->setText(output_shown_name(name));
      break;
    }
    default: {
      std::string folder;
      browse_for_folder("Select Destination Directory for Output Image ...",
                        output_auto_start_folder(c.out_fname, {}), true, folder);
      // Nothing was chosen: path_auto and the present name stay.
      if (folder.empty()) return;
      // The title's name now goes into the chosen folder.
      c.path_auto = folder;
      BuildOutputFileName();
      break;
    }
  }
}
