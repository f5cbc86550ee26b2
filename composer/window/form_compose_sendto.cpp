// TFormCompose: the "Send To" panel. Four tabs over the settings record, which is their only
// state: SyncSendToPanel fills them under the update guard, and each handler writes the
// "sendto" naming or a send switch and shows the Send To name built again, so that the name
// shown is the one the next send uses.
#include <QAction>
#include <QDockWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QVBoxLayout>

#include <optional>
#include <string>

#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_dest_fn.h"
#include "composer/commands/com_output_commands.h"
#include "composer/panels/com_output_panel.h"
#include "composer/panels/com_output_widgets.h"
#include "composer/window/form_compose.h"
#include "controls/scenes/qln_commons.h"
#include "controls/widgets/qln_button.h"
#include "controls/widgets/qln_checkbox.h"
#include "framework/core/zef_base_text.h"
#include "online/send/form_send_log.h"
#include "tools/kit/com_dialog_widgets.h"

namespace {

// The "Send" page is wider than the others (its captions are long) and still fits the dock
// at its first-start width without a sideways scroll bar.
constexpr int32_t cnSendPageWidth = 244;
constexpr int32_t cnSendRow = 30;
// Twitter is not offered in this program (its menu items are hidden too): its row is made,
// so that the settings keep working, and never shown.
constexpr bool cnTwitterShown = false;

// One target of the "Send" page: its switch, "Send" and its account settings.
struct rSendTarget {
  TQLNCheckBox* use = nullptr;
  TQLNButton* send = nullptr;
  TQLNButton* settings = nullptr;
};

rSendTarget send_target(QWidget* page, const char* name, const char* caption, const char* send_name,
                        const char* settings_name, int32_t y) {
  rSendTarget target;
  target.use = output_check(page, name, caption, 8, y, 92);
  target.send = output_button(page, send_name, "Send", 100, y - 2, 60);
  target.settings = output_button(page, settings_name, "Settings", 164, y - 2, 76);
  return target;
}

}  // namespace

struct TFormCompose::rSendToPanel {
  // "Send"
  rSendTarget ftp, mail, twitter;
  TQLNCheckBox *preview = nullptr, *saveToo = nullptr;
  QLineEdit* savePath = nullptr;
  TQLNButton* browse = nullptr;
  TQLNCheckBox *clipboard = nullptr, *showSaved = nullptr, *newAfter = nullptr, *closeAfter = nullptr;
  // "Filename"
  tOutputKindRadios kinds{};
  QLineEdit* sendFN = nullptr;
  // "Incremental"
  rIncrementalPage incr;
  // "Format"
  tOutputFormatRadios formats{};
  TQLNButton *sendAll = nullptr, *sendLog = nullptr;
  // While the user types a direct name, the edit is not written back.
  bool typing = false;

  // The local copy's controls usable exactly while it is made.
  void EnableSaveToo(bool on) {
    savePath->setEnabled(on);
    browse->setEnabled(on);
    showSaved->setEnabled(on);
    showSaved->SetEnabled(on);  // the box's own state draws it greyed
  }
};

void TFormCompose::rSendToPanelFree::operator()(rSendToPanel* panel) const { delete panel; }

namespace {

rIncrementalFields send_incremental_fields(rDestFN& sendto) {
  return {&sendto.inc_bsfnm, &sendto.inc_count, &sendto.inc_dguse, &sendto.inc_digts,
          &sendto.inc_sfuse, &sendto.inc_sufix, &sendto.inc_dtuse};
}

}  // namespace

// ---- building ----

void TFormCompose::BuildSendToPanel() {
  mSendToPanel.reset(new rSendToPanel());
  rSendToPanel& p = *mSendToPanel;
  auto* body = new QWidget(mPanels[PANEL_SENDTO]);
  body->setObjectName("SendToBody");
  body->setMinimumWidth(150);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  mSendToTabs = new QTabWidget(body);
  mSendToTabs->setObjectName("TabsSendTo");
  column->addWidget(mSendToTabs, 1);
  auto* buttons = new QWidget(body);
  buttons->setFixedHeight(40);
  column->addWidget(buttons);
  mPanels[PANEL_SENDTO]->setWidget(body);

  QWidget* send = output_page(mSendToTabs, "ScrollSend", "Send", 304, cnSendPageWidth);
  dialog_label(send, " Send Image To ", 8, 6, cnOutputFieldWidth);
  int32_t y = 30;
  p.ftp = send_target(send, "senduseFTP", "FTP", "sendFTP", "sendFTPSettings", y);
  y += cnSendRow;
  p.mail = send_target(send, "senduseMail", "EMail", "sendMail", "sendMailSettings", y);
  y += cnSendRow;
  p.twitter = send_target(send, "senduseTwitter", "Twitter", "sendTwitter", "sendTwitterSettings", y);
  for (QWidget* hidden : {static_cast<QWidget*>(p.twitter.use), static_cast<QWidget*>(p.twitter.send),
                          static_cast<QWidget*>(p.twitter.settings)})
    hidden->setVisible(cnTwitterShown);
  if (cnTwitterShown) y += cnSendRow;
  dialog_label(send, "Additional \"Send To All\" Options", 8, y + 4, cnSendPageWidth - 16);
  y += 28;
  constexpr int32_t wide = cnSendPageWidth - 10;
  p.preview = output_check(send, "sendPreview", "Preview Send To Options", 4, y, wide);
  p.saveToo = output_check(send, "sendSaveToo", "Save Image also locally to this folder:", 4, y + 24, wide);
  p.savePath = output_edit(send, "sendSavePath", 8, y + 50, cnOutputFieldWidth - 38);
  p.browse = output_button(send, "saveBrowse", "...", cnOutputFieldWidth - 26, y + 50, 34);
  p.clipboard = output_check(send, "saveClipCp", "Copy To Clipboard", 4, y + 82, wide);
  p.showSaved = output_check(send, "saveShowBm", "Show Saved Image", 4, y + 106, wide);
  p.newAfter = output_check(send, "saveNwComp", "New Image Composition after Send", 4, y + 130, wide);
  p.closeAfter = output_check(send, "saveClComp", "Close Image Composer after Send", 4, y + 154, wide);

  QWidget* file = output_page(mSendToTabs, "ScrollSendFile", "Filename", 100);
  dialog_label(file, " Destination Filename ", 8, 6, cnOutputFieldWidth);
  p.kinds = output_kind_radios(file, {"SendIncr", "SendDirect", "SendAuto"}, 28);
  p.sendFN = output_edit(file, "SendFN", 8, 56, cnOutputFieldWidth);

  QWidget* incr = output_page(mSendToTabs, "ScrollSendIncremental", "Incremental", 354);
  p.incr.Build(incr,
               {"incrtoBaseFN", "incrtoCount", "incrtoUseDig", "incrtoDigits", "incrtoUseSuf", "incrtoSuffix",
                "incrtoUseDt", "IncSendFN"},
               6);

  QWidget* format = output_page(mSendToTabs, "ScrollSendFormat", "Format", 84);
  dialog_label(format, " Image Format ", 8, 6, cnOutputFieldWidth);
  p.formats = output_format_radios(format, {"JPEG2", "PNG2", "BMP2", "JNG2"}, 28);

  p.sendAll = output_button(buttons, "SendToImage1", "Send To All (F3)", 6, 7, 132);
  p.sendLog = output_button(buttons, "SpTBXButton1", "Send Log", 144, 7, 84);
  BindSendToPanel();
}

void TFormCompose::BindSendToPanel() {
  rSendToPanel& p = *mSendToPanel;
  auto active = [this] { return !mUpdating && gCaptureCommons; };
  // The buttons run the composer's commands, as their menu items do.
  auto command = [this](TQLNButton* button, const char* name) {
    button->OnClick = [this, name](TQLNButton*) {
      QAction* action = Command(name);
      if (action && action->isEnabled()) action->trigger();
    };
  };
  command(p.ftp.send, "UploadtoFTP2");
  command(p.ftp.settings, "FTPSettings1");
  command(p.mail.send, "SendbyEmail2");
  command(p.mail.settings, "Emailsettings1");
  command(p.twitter.send, "SendToTwitter2");
  command(p.twitter.settings, "TwitterAccSettings");
  p.sendAll->OnClick = [this](TQLNButton*) { SendToAll(); };
  p.sendLog->OnClick = [this](TQLNButton*) { SendLogClick(); };

  output_bind_toggle(p.ftp.use, mUpdating, &rCaptureCommons::df_ftpuse, false, [this] { UpdateSendToAll(); });
  output_bind_toggle(p.mail.use, mUpdating, &rCaptureCommons::df_bymail, false, [this] { UpdateSendToAll(); });
  output_bind_toggle(p.twitter.use, mUpdating, &rCaptureCommons::tw_sendto, false, [this] { UpdateSendToAll(); });
  output_bind_toggle(p.preview, mUpdating, &rCaptureCommons::dont_prto, true);
  output_bind_toggle(p.saveToo, mUpdating, &rCaptureCommons::to_alsoto, false, [this] { UpdateSaveTooFields(); });
  output_bind_toggle(p.clipboard, mUpdating, &rCaptureCommons::to_clipcp, false);
  output_bind_toggle(p.showSaved, mUpdating, &rCaptureCommons::to_showbm, false);
  output_bind_toggle(p.newAfter, mUpdating, &rCaptureCommons::to_nwcomp, false);
  output_bind_toggle(p.closeAfter, mUpdating, &rCaptureCommons::to_clcomp, false);
  connect(p.savePath, &QLineEdit::textChanged, this, [active](const QString& text) {
    if (active()) gCaptureCommons->to_pathto = output_typed_name(text);
  });
  p.browse->OnClick = [this](TQLNButton*) {
    if (!gCaptureCommons) return;
    std::string folder;
    browse_for_folder("Select Destination Directory for Output Images ...", gCaptureCommons->to_pathto, true, folder);
    // Unguarded: the field's change stores it.
    if (!folder.empty()) mSendToPanel->savePath->setText(output_shown_name(folder));
  };

  output_bind_radios(p.kinds, mUpdating, [this] { ShowSendToNameKind(); },
                     [this](int32_t i) { SendToKindClick(uint8_t(i)); });
  output_bind_radios(p.formats, mUpdating, [this] { ShowSendToFormat(); },
                     [this](int32_t i) { SendToFormatClick(output_radio_format(i)); });
  connect(p.sendFN, &QLineEdit::textChanged, this, [this, active](const QString& text) {
    // Only a direct name is typed (the field is read-only for the built kinds): it is the
    // direct name, and the name sent is built from it with the format's extension.
    if (!active() || gCaptureCommons->sendto.of_fnkind != FILE_NAME_DIRECT) return;
    gCaptureCommons->sendto.of_direfn = output_typed_name(text);
    mSendToPanel->typing = true;
    BuildSendFileName();
    mSendToPanel->typing = false;
  });
  // Leaving the field shows the name as it will be sent.
  connect(p.sendFN, &QLineEdit::editingFinished, this, [this] { UpdateSendToName(); });
  p.incr.Bind(
      this,
      [this]() -> std::optional<rIncrementalFields> {
        if (mUpdating || !gCaptureCommons) return std::nullopt;
        return send_incremental_fields(gCaptureCommons->sendto);
      },
      [this] { UpdateSendToName(); });
}

// ---- filling ----

void TFormCompose::SyncSendToPanel() {
  if (!mSendToPanel || !gCaptureCommons) return;
  rSendToPanel& p = *mSendToPanel;
  rCaptureCommons& c = *gCaptureCommons;
  {
    QScopedValueRollback<bool> guard(mUpdating, true);
    p.ftp.use->SetChecked(c.df_ftpuse);
    p.mail.use->SetChecked(c.df_bymail);
    p.twitter.use->SetChecked(c.tw_sendto);
    p.preview->SetChecked(!c.dont_prto);
    p.saveToo->SetChecked(c.to_alsoto);
    p.savePath->setText(output_shown_name(c.to_pathto));
    p.clipboard->SetChecked(c.to_clipcp);
    p.showSaved->SetChecked(c.to_showbm);
    p.newAfter->SetChecked(c.to_nwcomp);
    p.closeAfter->SetChecked(c.to_clcomp);
    // Filling changes no setting: only the enabling follows the local copy here.
    p.EnableSaveToo(c.to_alsoto);
    ShowSendToNameKind();
    ShowSendToFormat();
    p.incr.Show(send_incremental_fields(c.sendto));
  }
  UpdateSendToAll();
  BuildSendFileName();
}

void TFormCompose::ShowSendToNameKind() {
  if (!mSendToPanel || !gCaptureCommons) return;
  const uint8_t kind = gCaptureCommons->sendto.of_fnkind;
  output_show_radio(mSendToPanel->kinds, mUpdating, output_kind_radio(kind));
  mSendToPanel->sendFN->setReadOnly(kind != FILE_NAME_DIRECT);
}

void TFormCompose::ShowSendToFormat() {
  if (!mSendToPanel || !gCaptureCommons) return;
  output_show_radio(mSendToPanel->formats, mUpdating, output_format_radio(gCaptureCommons->sendto.of_format));
}

void TFormCompose::ShowSendToNames() {
  if (!mSendToPanel || !gCaptureCommons) return;
  rSendToPanel& p = *mSendToPanel;
  const rDestFN& sendto = gCaptureCommons->sendto;
  QScopedValueRollback<bool> guard(mUpdating, true);
  const QString name = output_shown_name(trim_right(sendto.last_name));
  if (!p.typing && p.sendFN->text() != name) p.sendFN->setText(name);
  p.incr.preview->setPlainText(output_shown_name(sendto.built_name));
}

void TFormCompose::UpdateSendToAll() {
  const bool on = gCaptureCommons && send_to_all_has_target(*gCaptureCommons) && !CompositionEmpty();
  if (QAction* command = Command("actSendAll")) command->setEnabled(on);
  if (mSendToPanel) mSendToPanel->sendAll->setEnabled(on);
}

void TFormCompose::UpdateSaveTooFields() {
  if (!mSendToPanel || !gCaptureCommons) return;
  rCaptureCommons& c = *gCaptureCommons;
  mSendToPanel->EnableSaveToo(c.to_alsoto);
  if (c.to_alsoto) return;
  // No local copy, no saved image to show.
  c.to_showbm = false;
  QScopedValueRollback<bool> guard(mUpdating, true);
  mSendToPanel->showSaved->SetChecked(false);
}

// ---- handlers ----

void TFormCompose::SendToKindClick(uint8_t kind) {
  if (mUpdating || !gCaptureCommons) return;
  rDestFN& sendto = gCaptureCommons->sendto;
  const bool changed = sendto.of_fnkind != kind;
  sendto.of_fnkind = kind;
  ShowSendToNameKind();
  if (changed) UpdateSendToName();
}

void TFormCompose::SendToFormatClick(uint8_t format) {
  if (mUpdating || !gCaptureCommons) return;
  gCaptureCommons->sendto.of_format = format;
  ShowSendToFormat();
  UpdateSendToName();
}

void TFormCompose::SendLogClick() { send_log_show(this); }
