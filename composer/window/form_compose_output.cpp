// TFormCompose: the "Save As Image" panel. Three tabs of controls over the settings record,
// which is their only state: SyncOutputPanel fills them under the update guard, and each
// handler writes one setting and shows the name built from the settings again, so that the
// name shown is the one BuildOutputFileName gives the next save.
#include <QDockWidget>
#include <QFile>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTabWidget>

#include <array>
#include <cmath>
#include <string>

#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_dest_fn.h"
#include "composer/window/com_output_panel.h"
#include "composer/window/form_compose.h"
#include "controls/scenes/qln_commons.h"
#include "controls/widgets/qln_button.h"
#include "controls/widgets/qln_checkbox.h"
#include "controls/widgets/qln_label.h"
#include "framework/core/zef_base_text.h"
#include "platform/zef_platform_qt.h"
#include "platform/zef_platform_spin_gauge.h"
#include "tools/dialogs/com_dialog_widgets.h"

namespace {

constexpr int32_t cnOutputPageWidth = 232;
constexpr int32_t cnFieldWidth = 214;

// Every text of this panel is (a part of) a file name: it crosses through the file-name codec.
QString shown_name(const std::string& name) { return QFile::decodeName(QByteArray(name.data(), qsizetype(name.size()))); }
std::string typed_name(const QString& text) {
  const QByteArray bytes = QFile::encodeName(text);
  return std::string(bytes.constData(), size_t(bytes.size()));
}

TQLNCheckBox* output_check(QWidget* parent, const char* name, const char* caption, int32_t x, int32_t y, int32_t width,
                           bool radio = false) {
  TQLNCheckBox* box = dialog_check(parent, caption, x, y, width, radio);
  box->setObjectName(name);
  return box;
}

QLineEdit* output_edit(QWidget* parent, const char* name, int32_t x, int32_t y, int32_t width) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setGeometry(x, y, width, 26);
  return edit;
}

// A read-only memo that shows one name, wrapped anywhere (a path has few spaces).
QPlainTextEdit* output_memo(QWidget* parent, const char* name, int32_t y) {
  auto* memo = new QPlainTextEdit(parent);
  memo->setObjectName(name);
  memo->setReadOnly(true);
  memo->setWordWrapMode(QTextOption::WrapAnywhere);
  memo->setGeometry(8, y, cnFieldWidth, 66);
  return memo;
}

TQLNButton* output_button(QWidget* parent, const char* name, const char* caption, int32_t x, int32_t y, int32_t width) {
  TQLNButton* button = dialog_button(parent, caption, x, y, width, 26);
  button->setObjectName(name);
  return button;
}

// A tab's page: a white body in a scroll box, scrolled sideways in a narrower panel.
QWidget* output_page(QTabWidget* tabs, const char* name, const char* caption, int32_t height) {
  auto* scroll = new QScrollArea();
  scroll->setObjectName(name);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* body = new QWidget();
  body->setMinimumSize(cnOutputPageWidth, height);
  body->setAutoFillBackground(true);
  QPalette ground = body->palette();
  ground.setColor(QPalette::Window, Qt::white);
  body->setPalette(ground);
  scroll->setWidget(body);
  scroll->setWidgetResizable(true);
  tabs->addTab(scroll, qstring_from_text(caption));
  return body;
}

// The spin's value as the integer a setting takes: truncated toward zero.
int32_t spin_integer(const TSpinEditGauge* spin) { return int32_t(std::trunc(spin->Value())); }

}  // namespace

struct TFormCompose::rOutputPanel {
  // "File"
  std::array<TQLNCheckBox*, cnOutputKindRadios> kinds{};
  TQLNCheckBox* overwrite = nullptr;
  QLineEdit* outFN = nullptr;
  TQLNButton* folder = nullptr;
  QPlainTextEdit* seeFN = nullptr;
  std::array<TQLNCheckBox*, cnOutputFormatRadios> formats{};
  // "Incremental"
  QLineEdit *incrDPath = nullptr, *incrBaseFN = nullptr, *incrSuffix = nullptr;
  TQLNButton* incrBrowse = nullptr;
  TSpinEditGauge *incrCount = nullptr, *incrDigits = nullptr;
  TQLNCheckBox *incrUseDig = nullptr, *incrUseSuf = nullptr, *incrUseDt = nullptr;
  QPlainTextEdit* incFN = nullptr;
  // "Format": what follows a save.
  TQLNCheckBox *clipboard = nullptr, *showSaved = nullptr, *newAfter = nullptr, *closeAfter = nullptr,
               *preview = nullptr;
  // While the user types a direct name, the edit is not written back.
  bool typing = false;
};

void TFormCompose::rOutputPanelFree::operator()(rOutputPanel* panel) const { delete panel; }

// ---- building ----

void TFormCompose::BuildOutputPanel() {
  mOutputPanel.reset(new rOutputPanel());
  rOutputPanel& p = *mOutputPanel;
  mOutputTabs = new QTabWidget(mPanels[PANEL_OUTPUT]);
  mOutputTabs->setObjectName("TabsOutput");
  mOutputTabs->setMinimumWidth(150);
  mPanels[PANEL_OUTPUT]->setWidget(mOutputTabs);

  QWidget* file = output_page(mOutputTabs, "ScrollOutFile", "File", 380);
  dialog_label(file, " Output Filename ", 8, 6, cnFieldWidth);
  constexpr const char* kind_captions[cnOutputKindRadios] = {"Incremental", "Direct", "Auto"};
  constexpr const char* kind_names[cnOutputKindRadios] = {"OutIncr", "OutDirect", "OutAuto"};
  constexpr int32_t kind_left[cnOutputKindRadios] = {8, 102, 168}, kind_width[cnOutputKindRadios] = {92, 64, 56};
  for (int32_t i = 0; i < cnOutputKindRadios; ++i)
    p.kinds[size_t(i)] = output_check(file, kind_names[i], kind_captions[i], kind_left[i], 28, kind_width[i], true);
  p.overwrite = output_check(file, "OutOverwrite", "Auto overwrite", 8, 56, cnFieldWidth);
  p.outFN = output_edit(file, "OutFN", 8, 84, cnFieldWidth);
  p.folder = output_button(file, "OutFolder", "Configure", 8, 114, 110);
  dialog_label(file, "Destination Filename Preview", 8, 148, cnFieldWidth);
  p.seeFN = output_memo(file, "SeeFN", 168);
  dialog_label(file, " Image Format ", 8, 244, cnFieldWidth);
  constexpr const char* format_names[cnOutputFormatRadios] = {"OutJPEG", "OutPNG", "OutBMP", "OutJNG"};
  for (int32_t i = 0; i < cnOutputFormatRadios; ++i)
    p.formats[size_t(i)] =
        output_check(file, format_names[i], cnOutputFormatCaptions[i], 8 + (i % 2) * 104, 266 + (i / 2) * 24, 100, true);

  QWidget* incr = output_page(mOutputTabs, "ScrollIncremental", "Incremental", 410);
  dialog_label(incr, "Destination Directory", 8, 6, cnFieldWidth);
  p.incrDPath = output_edit(incr, "incrDPath", 8, 26, cnFieldWidth - 38);
  p.incrBrowse = output_button(incr, "incrDPathBrowse", "...", cnFieldWidth - 26, 26, 34);
  dialog_label(incr, "Base Filename", 8, 58, cnFieldWidth);
  p.incrBaseFN = output_edit(incr, "incrBaseFN", 8, 78, cnFieldWidth);
  dialog_label(incr, "Counter", 8, 110, cnFieldWidth);
  p.incrCount = dialog_spin(incr, 8, 130, {"", true, 0, 1, 0, 999999999});
  p.incrCount->setObjectName("incrCount");
  p.incrUseDig = output_check(incr, "incrUseDig", "Digits", 8, 166, 100);
  p.incrDigits = dialog_spin(incr, 8, 190, {"", true, 0, 1, 1, cnCounterDigitsMax});
  p.incrDigits->setObjectName("incrDigits");
  p.incrUseSuf = output_check(incr, "incrUseSuf", "Suffix", 8, 226, 100);
  p.incrSuffix = output_edit(incr, "incrSuffix", 8, 250, cnFieldWidth);
  p.incrUseDt = output_check(incr, "incrUseDt", "Date (_yyyy-mm-dd)", 8, 282, cnFieldWidth);
  dialog_label(incr, "Incremental Filename Preview", 8, 312, cnFieldWidth);
  p.incFN = output_memo(incr, "IncFN", 332);
  p.incFN->setEnabled(false);

  QWidget* after = output_page(mOutputTabs, "ScrollOutOptions", "Format", 180);
  dialog_label(after, " After Save ", 8, 6, cnFieldWidth);
  p.clipboard = output_check(after, "OutCopytoClipboard1", "Copy to Clipboard", 4, 28, cnOutputPageWidth - 6);
  p.showSaved = output_check(after, "OutShowOutputImage1", "Show Saved Image", 4, 52, cnOutputPageWidth - 6);
  p.newAfter = output_check(after, "NewAfterOutput2", "New Image Composition after Save", 4, 76, cnOutputPageWidth - 6);
  p.closeAfter = output_check(after, "CloseAfterOutput2", "Close Image Composer after Save", 4, 100, cnOutputPageWidth - 6);
  p.preview = output_check(after, "OutPreviewOutputOptions1", "Preview Save As Image Options", 4, 132, cnOutputPageWidth - 6);
  BindOutputPanel();
}

void TFormCompose::BindOutputPanel() {
  rOutputPanel& p = *mOutputPanel;
  auto active = [this] { return !mUpdating && gCaptureCommons; };
  auto guarded = [this](auto&& fill) {
    const bool was = mUpdating;
    mUpdating = true;
    fill();
    mUpdating = was;
  };

  for (int32_t i = 0; i < cnOutputKindRadios; ++i)
    p.kinds[size_t(i)]->OnClick = [this, active, guarded, i](TQLNCheckBox* box) {
      if (!active()) return;
      // The chosen radio clicked again stays chosen.
      if (!box->Checked()) return guarded([this] { SyncOutputNameKind(); });
      OutputKindClick(uint8_t(i));
    };
  for (int32_t i = 0; i < cnOutputFormatRadios; ++i)
    p.formats[size_t(i)]->OnClick = [this, active, guarded, i](TQLNCheckBox* box) {
      if (!active()) return;
      if (!box->Checked()) return guarded([this] { SyncFormatRadios(); });
      OutputFormatClick(output_radio_format(i));
    };
  p.overwrite->OnClick = [this, active, guarded](TQLNCheckBox*) {
    if (!active()) return;
    gCaptureCommons->of_overex = !gCaptureCommons->of_overex;
    guarded([this] { mOutputPanel->overwrite->SetChecked(gCaptureCommons->of_overex); });
  };
  connect(p.outFN, &QLineEdit::textChanged, this, [this, active](const QString& text) {
    const std::string name = typed_name(text);
    if (active() && gCaptureCommons->of_fnkind == FILE_NAME_DIRECT) {
      // The typed name is the direct name; the name written is built from it (with the
      // format's extension), and that is what the preview shows.
      gCaptureCommons->of_direfn = name;
      mOutputPanel->typing = true;
      BuildOutputFileName();
      mOutputPanel->typing = false;
      return;
    }
    if (active()) gCaptureCommons->out_fname = name;
    ShowDestinationPreview(active() ? gCaptureCommons->out_fname : name);
  });
  p.folder->OnClick = [this](TQLNButton*) { OutputFolderClick(); };

  // Incremental names: each field stored, the names shown again; no scene profile.
  auto incremental_text = [this, active](QLineEdit* edit, std::string rCaptureCommons::*field) {
    connect(edit, &QLineEdit::textChanged, this, [this, active, field](const QString& text) {
      if (!active()) return;
      gCaptureCommons->*field = trim_right(typed_name(text));
      UpdateIncrementalPreview();
    });
  };
  incremental_text(p.incrDPath, &rCaptureCommons::inc_dpath);
  incremental_text(p.incrBaseFN, &rCaptureCommons::inc_bsfnm);
  incremental_text(p.incrSuffix, &rCaptureCommons::inc_sufix);
  p.incrCount->OnChange = [this, active](TSpinEditGauge* spin) {
    if (!active()) return;
    gCaptureCommons->inc_count = spin_integer(spin);
    UpdateIncrementalPreview();
  };
  p.incrDigits->OnChange = [this, active](TSpinEditGauge* spin) {
    if (!active()) return;
    gCaptureCommons->inc_digts = spin_integer(spin);
    UpdateIncrementalPreview();
  };
  auto incremental_flag = [this, active](TQLNCheckBox* box, bool rCaptureCommons::*field) {
    box->OnClick = [this, active, field](TQLNCheckBox* sender) {
      if (!active()) return;
      gCaptureCommons->*field = sender->Checked();
      UpdateIncrementalPreview();
    };
  };
  incremental_flag(p.incrUseDig, &rCaptureCommons::inc_dguse);
  incremental_flag(p.incrUseSuf, &rCaptureCommons::inc_sfuse);
  incremental_flag(p.incrUseDt, &rCaptureCommons::inc_dtuse);
  p.incrBrowse->OnClick = [this](TQLNButton*) {
    if (!gCaptureCommons) return;
    std::string folder;
    browse_for_folder("Select Destination Directory for Output Images ...", gCaptureCommons->inc_dpath, true, folder);
    // Unguarded: the edit's change stores it.
    if (!folder.empty()) mOutputPanel->incrDPath->setText(shown_name(folder));
  };

  // What follows a save: each box toggles its setting and shows the new value.
  auto after_save = [active, guarded](TQLNCheckBox* box, bool rCaptureCommons::*field, bool inverse) {
    box->OnClick = [active, guarded, field, inverse](TQLNCheckBox* sender) {
      if (!active()) return;
      bool& value = gCaptureCommons->*field;
      value = !value;
      guarded([sender, &value, inverse] { sender->SetChecked(value != inverse); });
    };
  };
  after_save(p.clipboard, &rCaptureCommons::df_clipcp, false);
  after_save(p.showSaved, &rCaptureCommons::df_doshow, false);
  after_save(p.newAfter, &rCaptureCommons::nw_afoutp, false);
  after_save(p.closeAfter, &rCaptureCommons::cl_afoutp, false);
  after_save(p.preview, &rCaptureCommons::dont_onf, true);
}

// ---- filling ----

void TFormCompose::SyncOutputPanel() {
  if (!mOutputPanel || !gCaptureCommons) return;
  rOutputPanel& p = *mOutputPanel;
  const rCaptureCommons& c = *gCaptureCommons;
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
  p.incrDPath->setText(shown_name(c.inc_dpath));
  p.incrBaseFN->setText(shown_name(c.inc_bsfnm));
  p.incrCount->SetValue(c.inc_count);
  p.incrUseDig->SetChecked(c.inc_dguse);
  p.incrDigits->SetValue(c.inc_digts);
  p.incrUseDt->SetChecked(c.inc_dtuse);
  p.incrUseSuf->SetChecked(c.inc_sfuse);
  p.incrSuffix->setText(shown_name(c.inc_sufix));
  mUpdating = was;
  BuildOutputFileName();
}

void TFormCompose::SyncOutputNameKind() {
  if (!mOutputPanel || !gCaptureCommons) return;
  rOutputPanel& p = *mOutputPanel;
  const uint8_t kind = gCaptureCommons->of_fnkind;
  const bool was = mUpdating;
  mUpdating = true;
  for (int32_t i = 0; i < cnOutputKindRadios; ++i) p.kinds[size_t(i)]->SetChecked(i == output_kind_radio(kind));
  p.folder->SetButtonText(output_folder_caption(kind));
  // Only a direct name is typed: the other kinds' names are built, and a typed one would
  // not be the file written.
  p.outFN->setReadOnly(kind != FILE_NAME_DIRECT);
  mUpdating = was;
}

void TFormCompose::SyncFormatRadios() {
  if (!mOutputPanel || !gCaptureCommons) return;
  const int32_t shown = output_format_radio(gCaptureCommons->of_format);
  const bool was = mUpdating;
  mUpdating = true;
  for (int32_t i = 0; i < cnOutputFormatRadios; ++i) mOutputPanel->formats[size_t(i)]->SetChecked(i == shown);
  mUpdating = was;
}

void TFormCompose::ShowOutputNames() {
  if (!mOutputPanel || !gCaptureCommons) return;
  rOutputPanel& p = *mOutputPanel;
  const bool was = mUpdating;
  mUpdating = true;
  const QString name = shown_name(gCaptureCommons->out_fname);
  if (!p.typing && p.outFN->text() != name) p.outFN->setText(name);
  p.incFN->setPlainText(shown_name(mIncrementalName));
  mUpdating = was;
  ShowDestinationPreview(gCaptureCommons->out_fname);
}

void TFormCompose::ShowDestinationPreview(const std::string& text) {
  if (mOutputPanel) mOutputPanel->seeFN->setPlainText(shown_name(text));
}

void TFormCompose::UpdateIncrementalPreview() { BuildOutputFileName(); }

void TFormCompose::ApplyFormatExtension() {
  if (!gCaptureCommons || gCaptureCommons->out_fname.empty()) return;
  rCaptureCommons& c = *gCaptureCommons;
  c.out_fname = output_name_with_format(c.out_fname, c.of_format);
  if (c.of_fnkind == FILE_NAME_DIRECT) c.of_direfn = c.out_fname;
  ShowOutputNames();
}

// ---- handlers ----

void TFormCompose::OutputKindClick(uint8_t kind) {
  if (mUpdating || !gCaptureCommons) return;
  const bool changed = gCaptureCommons->of_fnkind != kind;
  gCaptureCommons->of_fnkind = kind;
  SyncOutputNameKind();
  if (changed) BuildOutputFileName();
}

void TFormCompose::OutputFormatClick(uint8_t format) {
  if (mUpdating || !gCaptureCommons) return;
  gCaptureCommons->of_format = format;
  SyncFormatRadios();
  BuildOutputFileName();
}

void TFormCompose::OutputFolderClick() {
  if (!gCaptureCommons || !mOutputPanel) return;
  rCaptureCommons& c = *gCaptureCommons;
  switch (c.of_fnkind) {
    case FILE_NAME_INCR:
      mOutputTabs->setCurrentIndex(1);
      break;
    case FILE_NAME_DIRECT: {
      const std::string chosen = AskFileName(output_direct_question(c.of_format, c.path_save, {}));
      if (chosen.empty()) return;
      const size_t slash = chosen.rfind('/');
      const std::string folder = slash == std::string::npos ? std::string() : chosen.substr(0, slash + 1);
      if (!folder.empty() && folder != c.path_save) c.path_save = folder;
      const std::string name = output_name_with_format(chosen, c.of_format);
      // Unguarded: the edit's change stores it as the direct name.
      if (shown_name(name) != mOutputPanel->outFN->text()) mOutputPanel->outFN->setText(shown_name(name));
      break;
    }
    default: {
      std::string folder;
      browse_for_folder("Select Destination Directory for Output Image ...",
                        output_auto_start_folder(c.out_fname, {}), true, folder);
      if (folder.empty()) return;
      // The title's name now goes into the chosen folder.
      c.path_auto = folder;
      BuildOutputFileName();
      break;
    }
  }
}
