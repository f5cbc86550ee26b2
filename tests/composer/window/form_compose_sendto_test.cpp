// The "Send To" panel offscreen: the name it shows is the one the next send uses (SendFN and
// the incremental preview IncSendFN), its controls write the "sendto" naming and the send
// switches, the targets enable "Send To All", the local copy's fields follow their switch,
// nothing is written while the window fills its controls, and "Send Log".
#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_dest_fn.h"
#include "controls/widgets/qln_button.h"
#include "controls/widgets/qln_checkbox.h"
#include "online/send/com_send_log.h"
#include "online/send/form_send_log.h"
#include "platform/zef_platform_spin_gauge.h"
#include "tests/composer/window/com_compose_window_fixture.h"
#include "tests/controls/qln_test_windows.h"
#include "tests/online/send/com_send_test.h"
#include "tests/support/zef_test_file.h"

namespace {

// The tests change the process-wide settings in gCaptureCommons and look at what the panel shows,
// or work the panel's controls and look at the settings. A change made straight in the settings
// has to come before Show() or be followed by SyncControls(), or the controls still show the old
// values.
class SendToPanel : public ComposeWindow {
protected:
  // The settings are global and outlive a test, so the ones this panel touches are put back here,
  // before a window exists to be filled from them. The base SetUp() runs first.
  void SetUp() override {
    ComposeWindow::SetUp();
    rCaptureCommons& c = *gCaptureCommons;
    c.sendto = rDestFN();
    c.doc_title.clear();
    c.df_ftpuse = c.df_bymail = c.tw_sendto = false;
    // The local copy starts off, so a test that works with its fields turns to_alsoto on before
    // Show().
    c.dont_prto = c.to_alsoto = c.to_clipcp = c.to_showbm = c.to_nwcomp = c.to_clcomp = false;
    c.to_pathto.clear();
  }
  TFormCompose& Show() {
    TFormCompose& w = Open();
    w.SelectPanel(PANEL_SENDTO);
    return w;
  }
  // The one checked radio of the row; "" when none or several are.
  std::string Checked(std::initializer_list<const char*> row) {
    // Counting as well as remembering the name catches a row that has lost its exclusiveness: with
    // JPEG2 and PNG2 both checked the count is 2 and the result is "", which matches no expected
    // radio.
    std::string shown;
    int checked = 0;
    for (const char* name : row)
      if (Box(name)->Checked()) {
        ++checked;
        shown = name;
      }
    return checked == 1 ? shown : "";
  }
  std::string CheckedFormat() { return Checked({"JPEG2", "PNG2", "BMP2", "JNG2"}); }
  std::string CheckedKind() { return Checked({"SendIncr", "SendDirect", "SendAuto"}); }
  // Flips what the box shows, not the setting behind it. For a radio that is already chosen this
  // asks for unchecked, which is how the tests prove that it stays chosen.
  void Click(const char* name) {
    TQLNCheckBox* b = Box(name);
    b->SetChecked(!b->Checked());
  }
  bool SendAllEnabled() { return Find<TQLNButton>("SendToImage1")->isEnabled(); }
  // A reference to the live settings, not a copy: it stays good when a test assigns a fresh
  // rDestFN, since that overwrites the same object in place.
  rDestFN& Sendto() { return gCaptureCommons->sendto; }
};

TEST_F(SendToPanel, ShowsTheNameTheNextSendUses) {
  // With inc_dguse off the counter is not padded, so 7 stays "7". The parts are joined as base,
  // counter, suffix, date, extension: "shot" + "7" + "_a" + date + ".jpg".
  auto shot = [](rCaptureCommons& c) {
    c.sendto.inc_bsfnm = "shot";
    c.sendto.inc_count = 7;
    c.sendto.inc_dguse = false;
    c.sendto.inc_sfuse = true;
    c.sendto.inc_sufix = "_a";
    c.sendto.inc_dtuse = true;
    c.sendto.of_format = OUTPUT_JPG;
  };
  struct rCase {
    const char* name;
    std::function<void(rCaptureCommons&)> set;
    std::string shown;  // SendFN, and the name sent
    // The preview does not depend on the kind chosen: in the direct and auto cases it still shows
    // what the incremental naming would give.
    std::string incremental;
    const char* kind;
    const char* format;
  };
  const std::string date = zef_test_today_suffix();
  // The extension comes from the format and not from the typed name: "report.bmp" under the
  // default PNG is shown as "report.png". In the title case the colon, the space and the slash
  // each become an underscore, so "Mail: In/box" gives "Mail__In_box.png".
  const rCase cases[] = {
      {"defaults", [](rCaptureCommons&) {}, "screenshot001.png", "screenshot001.png", "SendIncr", "PNG2"},
      {"incremental, plain counter, suffix, date, JPEG", shot, "shot7_a" + date + ".jpg", "shot7_a" + date + ".jpg",
       "SendIncr", "JPEG2"},
      {"direct, another extension", [](rCaptureCommons& c) { c.sendto.of_fnkind = FILE_NAME_DIRECT; c.sendto.of_direfn = "report.bmp"; },
       "report.png", "screenshot001.png", "SendDirect", "PNG2"},
      {"direct, empty", [](rCaptureCommons& c) { c.sendto.of_fnkind = FILE_NAME_DIRECT; }, "screenshot.png",
       "screenshot001.png", "SendDirect", "PNG2"},
      {"auto, empty composition name", [](rCaptureCommons& c) { c.sendto.of_fnkind = FILE_NAME_AUTO; c.sendto.of_format = OUTPUT_BMP; },
       "screenshot.bmp", "screenshot001.bmp", "SendAuto", "BMP2"},
      {"auto, a title made a file name", [](rCaptureCommons& c) { c.sendto.of_fnkind = FILE_NAME_AUTO; c.doc_title = "Mail: In/box"; },
       "Mail__In_box.png", "screenshot001.png", "SendAuto", "PNG2"},
      {"a GIF code from the settings", [](rCaptureCommons& c) { c.sendto.of_format = OUTPUT_GIF; },
       "screenshot001.jng", "screenshot001.jng", "SendIncr", "BMP2"},
  };
  TFormCompose& w = Show();
  // One window serves all the cases, so naming and title are reset before a case applies its own
  // changes; otherwise the title or kind of one case would leak into the next.
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    gCaptureCommons->sendto = rDestFN();
    gCaptureCommons->doc_title.clear();
    c.set(*gCaptureCommons);
    // Copied after the case has made its changes and before the controls are filled, so the last
    // two checks show whether filling alone altered the format code or the typed name.
    const rDestFN before = Sendto();
    w.SyncControls();
    EXPECT_EQ(Shown("SendFN"), c.shown);
    EXPECT_EQ(Sendto().last_name, c.shown) << "the name sent";
    EXPECT_EQ(Shown("IncSendFN"), c.incremental);
    EXPECT_EQ(CheckedKind(), c.kind);
    EXPECT_EQ(CheckedFormat(), c.format);
    EXPECT_EQ(Find<QLineEdit>("SendFN")->isReadOnly(), Sendto().of_fnkind != FILE_NAME_DIRECT);
    EXPECT_EQ(Sendto().of_format, before.of_format) << "the settings keep the code";
    EXPECT_EQ(Sendto().of_direfn, before.of_direfn);
  }
}

TEST_F(SendToPanel, TheNameControlsWriteTheNaming) {
  rDestFN& n = Sendto();
  // Stored while the kind is still incremental, so it does not show until SendDirect is clicked
  // further down.
  n.of_direfn = "report.bmp";
  Show();
  EXPECT_EQ(window->SendToTabs()->count(), 4);

  Click("JPEG2");
  EXPECT_EQ(n.of_format, OUTPUT_JPG);
  EXPECT_EQ(Shown("SendFN"), "screenshot001.jpg");
  // The chosen radio clicked again stays chosen.
  Click("JPEG2");
  EXPECT_EQ(CheckedFormat(), "JPEG2");
  // Back to PNG, which is why the stored "report.bmp" appears as "report.png" once the direct kind
  // is chosen.
  Click("PNG2");
  EXPECT_EQ(n.of_format, OUTPUT_PNG);

  Click("SendDirect");
  EXPECT_EQ(n.of_fnkind, FILE_NAME_DIRECT);
  EXPECT_EQ(CheckedKind(), "SendDirect");
  EXPECT_EQ(Shown("SendFN"), "report.png");
  EXPECT_FALSE(Find<QLineEdit>("SendFN")->isReadOnly());

  // Typed: stored as it stands, sent with the format's extension, the field left alone
  // until the user leaves it.
  QLineEdit* field = Find<QLineEdit>("SendFN");
  // QLineEdit::setText() does not emit editingFinished, so at this point the field keeps the text
  // as typed while last_name already carries the corrected extension.
  field->setText("report.bmp");
  EXPECT_EQ(n.of_direfn, "report.bmp");
  EXPECT_EQ(Shown("SendFN"), "report.bmp");
  EXPECT_EQ(n.last_name, "report.png");
  // Stands for the user leaving the field; this is when the shown text is replaced by the name
  // that will be sent.
  Q_EMIT field->editingFinished();
  EXPECT_EQ(Shown("SendFN"), "report.png");

  // The composition title is empty here, so the automatic name falls back to "screenshot", without
  // a counter.
  Click("SendAuto");
  EXPECT_EQ(n.of_fnkind, FILE_NAME_AUTO);
  EXPECT_EQ(Shown("SendFN"), "screenshot.png");
  EXPECT_TRUE(Find<QLineEdit>("SendFN")->isReadOnly());
  Click("SendIncr");
  EXPECT_EQ(n.of_fnkind, FILE_NAME_INCR);

  // The incremental parts: texts right-trimmed, numbers truncated toward zero.
  Find<QLineEdit>("incrtoBaseFN")->setText("shot  ");
  auto* count = Find<TSpinEditGauge>("incrtoCount");
  // Two decimals let the gauge hold a fraction. 12.75 must arrive as 12 and 4.9 as 4; rounding
  // would give 13 and 5.
  count->SetDecimals(2);
  count->SetValue(12.75);
  auto* digits = Find<TSpinEditGauge>("incrtoDigits");
  digits->SetDecimals(2);
  digits->SetValue(4.9);
  Click("incrtoUseSuf");
  Find<QLineEdit>("incrtoSuffix")->setText("_b ");
  EXPECT_EQ(n.inc_bsfnm, "shot");
  EXPECT_EQ(n.inc_count, 12);
  EXPECT_EQ(n.inc_digts, 4);
  EXPECT_TRUE(n.inc_sfuse);
  EXPECT_EQ(n.inc_sufix, "_b");
  // Counter 12 padded to 4 digits is "0012", followed by the trimmed suffix "_b".
  EXPECT_EQ(Shown("IncSendFN"), "shot0012_b.png");
  EXPECT_EQ(Shown("SendFN"), "shot0012_b.png");
  Click("incrtoUseDig");
  Click("incrtoUseDt");
  EXPECT_FALSE(n.inc_dguse);
  EXPECT_TRUE(n.inc_dtuse);
  // With padding off the counter is plain "12" again, and the date goes after the suffix.
  EXPECT_EQ(Shown("SendFN"), "shot12_b" + zef_test_today_suffix() + ".png");
  // The "Save As Image" naming is another one.
  EXPECT_NE(gCaptureCommons->inc_bsfnm, "shot");
}

TEST_F(SendToPanel, TheSwitchesToggleTheirSettings) {
  rCaptureCommons& c = *gCaptureCommons;
  // The saveShowBm box is usable only with a local copy, so the copy is on before the panel is
  // filled.
  c.to_alsoto = true;
  Show();
  struct rBox {
    const char* name;
    bool* setting;
    // True when the box shows the opposite of its setting: dont_prto false means sendPreview is
    // checked, as false != true.
    bool inverse;
  } const boxes[] = {
      {"senduseFTP", &c.df_ftpuse, false}, {"senduseMail", &c.df_bymail, false}, {"sendPreview", &c.dont_prto, true},
      {"saveClipCp", &c.to_clipcp, false}, {"saveShowBm", &c.to_showbm, false}, {"saveNwComp", &c.to_nwcomp, false},
      {"saveClComp", &c.to_clcomp, false},
  };
  for (const rBox& b : boxes) {
    SCOPED_TRACE(b.name);
    EXPECT_EQ(Box(b.name)->Checked(), *b.setting != b.inverse) << "as filled";
    // Two turns test both directions and leave the setting as it was found.
    for (int turn = 0; turn < 2; ++turn) {
      const bool before = *b.setting;
      Click(b.name);
      EXPECT_EQ(*b.setting, !before);
      EXPECT_EQ(Box(b.name)->Checked(), *b.setting != b.inverse);
    }
  }
  Find<QLineEdit>("sendSavePath")->setText("/copies");
  EXPECT_EQ(c.to_pathto, "/copies");
}

TEST_F(SendToPanel, SendToAllNeedsATarget) {
  struct rCase {
    bool ftp, mail;
    const char* off;  // the last target turned off
  } const cases[] = {{true, false, "senduseFTP"}, {false, true, "senduseMail"}};
  AddImage(40, 30);  // something to send
  for (const rCase& k : cases) {
    SCOPED_TRACE(k.off);
    // Exactly one target is on in a case, so turning it off leaves none and "Send To All" must go
    // grey.
    gCaptureCommons->df_ftpuse = k.ftp;
    gCaptureCommons->df_bymail = k.mail;
    if (!window) Show();
    // On a later pass the window is already open and the targets were changed behind it, so the
    // controls have to be filled again.
    window->SyncControls();
    EXPECT_TRUE(SendAllEnabled());
    EXPECT_TRUE(window->Command("actSendAll")->isEnabled()) << "the menu and tool bar item";
    Click(k.off);
    EXPECT_FALSE(SendAllEnabled());
    EXPECT_FALSE(window->Command("actSendAll")->isEnabled());
    Click(k.off);
    EXPECT_TRUE(SendAllEnabled());
  }
  // Twitter is offered nowhere in this program.
  for (const char* hidden : {"senduseTwitter", "sendTwitter", "sendTwitterSettings"})
    EXPECT_TRUE(Find<QWidget>(hidden)->isHidden()) << hidden;
  EXPECT_FALSE(window->Command("SendToTwitter2")->isVisible());
}

TEST_F(SendToPanel, WithoutALocalCopyThereIsNoSavedImageToShow) {
  rCaptureCommons& c = *gCaptureCommons;
  c.to_alsoto = true;
  c.to_showbm = true;
  Show();
  QWidget* fields[] = {Find<QLineEdit>("sendSavePath"), Find<TQLNButton>("saveBrowse"), Box("saveShowBm")};
  for (QWidget* f : fields) EXPECT_TRUE(f->isEnabled()) << f->objectName().toStdString();
  // Turning the copy off also clears to_showbm in the settings, and turning it back on does not
  // restore it.
  Click("sendSaveToo");
  EXPECT_FALSE(c.to_alsoto);
  EXPECT_FALSE(c.to_showbm);
  EXPECT_FALSE(Box("saveShowBm")->Checked());
  for (QWidget* f : fields) EXPECT_FALSE(f->isEnabled()) << f->objectName().toStdString();
  // Enabled() is the check box's own state, checked apart from QWidget::isEnabled() because the
  // two could disagree.
  EXPECT_FALSE(Box("saveShowBm")->Enabled()) << "drawn greyed";
  Click("sendSaveToo");
  EXPECT_TRUE(c.to_alsoto);
  EXPECT_FALSE(c.to_showbm) << "turned back on, the box stays off";
  for (QWidget* f : fields) EXPECT_TRUE(f->isEnabled()) << f->objectName().toStdString();
  EXPECT_TRUE(Box("saveShowBm")->Enabled());

  // Filling the panel changes no setting: a file's show switch stands, its box unusable.
  c.to_alsoto = false;
  // A pair that clicking cannot leave behind, since switching the copy off clears the show switch;
  // it can come only from stored settings.
  c.to_showbm = true;
  window->SyncControls();
  EXPECT_TRUE(c.to_showbm);
  EXPECT_FALSE(Box("saveShowBm")->isEnabled());
  EXPECT_FALSE(Box("saveShowBm")->Enabled());
}

TEST_F(SendToPanel, NothingIsWrittenWhileTheWindowFillsItsControls) {
  rCaptureCommons& c = *gCaptureCommons;
  // A direct name, so that the name field would take what is typed.
  c.sendto.of_fnkind = FILE_NAME_DIRECT;
  Show();
  // Taken after Show(), so that whatever opening the window writes to the naming is already part
  // of the snapshot.
  const rDestFN naming = c.sendto;
  // Reads the settings anew at each call, so the same list serves for the state before and after.
  auto switches = [&c] {
    return std::vector<bool>{c.df_ftpuse, c.df_bymail, c.tw_sendto, c.dont_prto, c.to_alsoto,
                             c.to_clipcp, c.to_showbm,  c.to_nwcomp, c.to_clcomp};
  };
  const std::vector<bool> before = switches();
  // While this flag is up the controls still change and signal, but their handlers must not store
  // anything. It is lowered before the checks, which look at the settings and not at the controls.
  window->SetUpdating(true);
  for (const char* box : {"senduseFTP", "senduseMail", "senduseTwitter", "sendPreview", "sendSaveToo", "saveClipCp",
                          "saveShowBm", "saveNwComp", "saveClComp", "SendIncr", "JPEG2", "incrtoUseDig",
                          "incrtoUseSuf", "incrtoUseDt"})
    Click(box);
  for (const char* edit : {"SendFN", "incrtoBaseFN", "incrtoSuffix", "sendSavePath"})
    Find<QLineEdit>(edit)->setText("typed");
  Find<TSpinEditGauge>("incrtoCount")->SetValue(55);
  Find<TSpinEditGauge>("incrtoDigits")->SetValue(9);
  window->SetUpdating(false);
  EXPECT_TRUE(c.sendto.Equals(naming));
  EXPECT_EQ(switches(), before);
  EXPECT_EQ(c.to_pathto, "");
}

// ---- "Send Log" ----

class SendLogButton : public SendToPanel {
protected:
  // The answers to the windows this opens must be set up before the press, because the tests read
  // the results as soon as it returns.
  void PressSendLog() { Find<TQLNButton>("SpTBXButton1")->Click(); }
  std::string LogName() { return send_log_file_name(); }
};

TEST_F(SendLogButton, WithoutAFileShowsAnEmptyLog) {
  Show();
  ASSERT_FALSE(std::filesystem::exists(LogName()));
  // -1 means that no log window came up, which 0 could not tell from an empty log.
  int32_t entries = -1;
  qln_test::answer<TFormSendLog>([&entries](TFormSendLog& log) {
    entries = log.List().Count();
    log.reject();
  });
  // Given no answers, it serves to show that a missing file raises no message box.
  send_test::BoxWatch watch;
  PressSendLog();
  EXPECT_EQ(entries, 0);
  EXPECT_TRUE(watch.seen.empty());
}

TEST_F(SendLogButton, ACorruptedFileOffersANewOne) {
  struct rCase {
    const char* what;
    bool yes;
  } const cases[] = {{"Yes deletes it and shows an empty log", true}, {"No ends with the file untouched", false}};
  Show();
  for (const rCase& k : cases) {
    SCOPED_TRACE(k.what);
    // Written anew for each case, because answering Yes deletes it.
    zef_test::write_file(LogName(), send_test::cnUnparsableLog);
    int32_t entries = -1;
    // A log window is expected only after Yes. After No none is answered, and entries must still
    // be -1 at the end.
    if (k.yes)
      qln_test::answer<TFormSendLog>([&entries](TFormSendLog& log) {
        entries = log.List().Count();
        log.reject();
      });
    send_test::BoxWatch watch(
        {{"Log Failure", [yes = k.yes](TFormDlg& box) { box.Button(yes ? DLG_YES : DLG_NO)->click(); }}});
    PressSendLog();
    EXPECT_EQ(watch.seen, std::vector<std::string>{"Log Failure"});
    EXPECT_EQ(std::filesystem::exists(LogName()), !k.yes);
    // Existing is not enough after No: the content must also be what was written, so a file
    // replaced by an empty log would fail here.
    if (!k.yes) EXPECT_EQ(zef_test::read_file(LogName()), send_test::cnUnparsableLog);
    EXPECT_EQ(entries, k.yes ? 0 : -1);
  }
}

}  // namespace
