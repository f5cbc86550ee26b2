// The after-capture settings window and the file-name window offscreen: what they show from
// the settings, that every click is stored at once and enables the right controls, the
// profile pick, the keys, and the file-name window opened over each destination.
#include "composer/options/form_on_capture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <string>
#include <vector>

#include "capture/records/com_profiles.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_dest_fn.h"
#include "composer/model/com_composition_profiles.h"
#include "composer/options/form_dest_fn.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "capture/settings/com_main_startup.h"
#include "controls/widgets/qln_start_entries.h"
#include "tests/composer/window/com_compose_window_env.h"
#include "tests/composer/window/com_compose_window_fixture.h"
#include "tests/controls/qln_test_focus.h"

namespace {

// Drives two windows offscreen by clicking their widgets and sending them keys, then reads the
// outcome from the records the windows edit. The first fixture prepares the global capture
// settings, three profiles and a real folder, and its opener hands the window two callbacks that
// stand in for nested dialogs and file questions. The second fixture reuses that setup but gives
// the file-name window a record owned by the test. Settings have to be in place before a window
// opens, because its controls are filled from them. Key presses go straight to the named widget,
// whichever one holds the focus.
void on_capture_key(QWidget* widget, int key) {
  QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(widget, &down);
}

class OnCaptureWindow : public ::testing::Test {
protected:
  void SetUp() override {
    ui.Start();
    composition_profiles->Clear();
    composition_profiles->Append("<Default>", rComposition::Create());
    composition_profiles->Append("Blue Frame", rComposition::Create());
    composition_profiles->Append("Arrows", rTAnnotAttr::Create());
    // The folder really exists on disk, and its path ends in a slash, so expected names are built
    // as shots plus a file name. Both destinations start in it and differ only in file name and
    // extension.
    std::filesystem::create_directories(ui.dir.path() / "shots");
    shots = (ui.dir.path() / "shots").string() + "/";
    c().savebm.inc_dpath = shots;
    c().savess.inc_dpath = shots;
  }
  void TearDown() override {
    // The profile list is global, so it is emptied here, before the environment ends, to keep
    // these entries out of later tests.
    composition_profiles->Clear();
    ui.End();
  }
  rCaptureCommons& c() { return *gCaptureCommons; }
  // A window whose file-name windows and dialogs the test answers.
  std::unique_ptr<TFormOnCapture> Open() {
    // Both callbacks look at the fixture's members when they are called, not when the window is
    // built, so a test may set answer_dialog or file_answer after Open(). Without an answer_dialog
    // a nested dialog returns 0 and is never run. They hold a pointer to the fixture, which
    // outlives the window because each test keeps the window in a local.
    auto form = std::make_unique<TFormOnCapture>(
        nullptr, QPoint(-1, -1),
        rOnCaptureCalls{.run_dialog = [this](QDialog& dialog) { return answer_dialog ? answer_dialog(dialog) : 0; },
                        .ask_file = [this](const rFileQuestion& question) {
                          questions.push_back(question.title);
                          return file_answer;
                        }});
    form->show();
    // Delivers the events that showing has queued, so the checks see a window already laid out.
    QApplication::processEvents();
    return form;
  }

  cComposeWindowEnv ui;
  std::string shots;
  std::function<int32_t(QDialog&)> answer_dialog;
  // Titles of the file questions in the order asked, including those answered as cancelled.
  std::vector<std::string> questions;
  // Returned for each file question; left untouched, it stands for a cancelled dialog.
  std::string file_answer;
};

TEST_F(OnCaptureWindow, ShowsTheSettingsAndTheNextDestinationNames) {
  c().aft_captr = AFTER_CAPTURE_OUTPUT;
  c().nw_afcapt = true;
  c().as_savess = false;
  c().as_savebm = true;
  c().as_sendto = true;
  c().ac_applyp = false;
  c().ac_profil = "blue frame ";
  // A count of 7 is padded to three digits and gives screenshot007.jpg. The document destination
  // keeps its own count, so its name is still screenshot001.screenshot.
  c().savebm.inc_count = 7;
  c().savebm.of_format = OUTPUT_JPG;
  auto form = Open();
  EXPECT_TRUE(form->SaveAsImage()->isChecked());
  EXPECT_FALSE(form->AddToComp()->isChecked());
  EXPECT_TRUE(form->AsNewComp()->isChecked());
  // The choice between new and existing composition stays checked in output mode but cannot be
  // changed there, because it belongs to the other mode.
  EXPECT_FALSE(form->AsNewComp()->isEnabled());
  EXPECT_FALSE(form->SaveAsSS()->isChecked());
  EXPECT_FALSE(form->SSFN()->isEnabled());
  // The name button and the path label depend on two things: output mode and their own save being
  // on. Here the mode is right but as_savess is off.
  EXPECT_FALSE(form->SSDestFN()->isEnabled());
  EXPECT_TRUE(form->BMFN()->isEnabled());
  EXPECT_TRUE(form->SendTo()->isChecked());
  EXPECT_FALSE(form->CopyToClip()->isChecked());
  EXPECT_FALSE(form->SceneProfile()->isEnabled());
  // An incremental rule shows the name its next capture takes.
  EXPECT_EQ(form->ImageName(), shots + "screenshot007.jpg");
  // The tooltip carries the whole path, while the label's text may be shortened to fit.
  EXPECT_EQ(form->BMDestFN()->toolTip().toStdString(), shots + "screenshot007.jpg");
  EXPECT_EQ(form->DocumentName(), shots + "screenshot001.screenshot");
  ASSERT_EQ(form->SceneProfile()->count(), 3);
  EXPECT_EQ(form->SceneProfile()->currentIndex(), 1);
  EXPECT_EQ(c().ac_profil, "blue frame ");  // shown, not rewritten
}

TEST_F(OnCaptureWindow, EveryClickIsStoredAndEnablesAtOnce) {
  c().aft_captr = AFTER_CAPTURE_COMPOSE;
  c().as_savess = false;
  auto form = Open();
  EXPECT_TRUE(form->AsNewComp()->isEnabled());
  // In compose mode the save switches are off as a group, whatever values are stored for them.
  EXPECT_FALSE(form->SaveAsSS()->isEnabled());
  form->SaveAsImage()->click();
  EXPECT_EQ(c().aft_captr, AFTER_CAPTURE_OUTPUT);
  EXPECT_FALSE(form->AsNewComp()->isEnabled());
  EXPECT_TRUE(form->SaveAsSS()->isEnabled());
  EXPECT_FALSE(form->SSFN()->isEnabled());  // its save is still off
  form->SaveAsSS()->click();
  EXPECT_TRUE(c().as_savess);
  EXPECT_TRUE(form->SSFN()->isEnabled());
  EXPECT_TRUE(form->SSDestFN()->isEnabled());

  // Pairs each button with the setting it must flip. The lambdas capture nothing, so they convert
  // to plain function pointers.
  const struct {
    QAbstractButton* (*button)(TFormOnCapture&);
    bool rCaptureCommons::*field;
  } toggles[] = {
      {[](TFormOnCapture& f) -> QAbstractButton* { return f.SaveAsBM(); }, &rCaptureCommons::as_savebm},
      {[](TFormOnCapture& f) -> QAbstractButton* { return f.CopyToClip(); }, &rCaptureCommons::as_toclip},
      {[](TFormOnCapture& f) -> QAbstractButton* { return f.SendTo(); }, &rCaptureCommons::as_sendto},
      {[](TFormOnCapture& f) -> QAbstractButton* { return f.ApplyProfile(); }, &rCaptureCommons::ac_applyp},
  };
  for (const auto& t : toggles) {
    QAbstractButton* box = t.button(*form);
    SCOPED_TRACE(box->text().toStdString());
    // The expectation is relative to the value found, so the loop holds whichever way a setting
    // starts.
    const bool before = c().*t.field;
    box->click();
    EXPECT_EQ(c().*t.field, !before);
    EXPECT_EQ(box->isChecked(), !before);
  }
  // Compared with the stored settings instead of fixed values, since the loop above flipped both
  // from an unstated start.
  EXPECT_EQ(form->BMFN()->isEnabled(), c().as_savebm);
  EXPECT_EQ(form->SceneProfile()->isEnabled(), c().ac_applyp);

  // A click on a disabled button does nothing in Qt, so the test enables this one itself;
  // otherwise the click further down could not store false in nw_afcapt.
  form->AddExComp()->setEnabled(true);
  form->AddToComp()->click();
  EXPECT_EQ(c().aft_captr, AFTER_CAPTURE_COMPOSE);
  EXPECT_FALSE(form->SSFN()->isEnabled());
  // Two radio buttons share one boolean: this one stores false, AsNewComp stores true.
  form->AddExComp()->click();
  EXPECT_FALSE(c().nw_afcapt);
  form->AsNewComp()->click();
  EXPECT_TRUE(c().nw_afcapt);
}

TEST_F(OnCaptureWindow, AProfilePickOfAnotherKindLeavesTheName) {
  c().ac_applyp = true;
  c().ac_profil = "Gone";
  auto form = Open();
  EXPECT_EQ(form->SceneProfile()->currentIndex(), 0);
  EXPECT_EQ(c().ac_profil, "Gone");
  form->SceneProfile()->setCurrentIndex(2);  // a tool profile
  EXPECT_EQ(c().ac_profil, "Gone");
  // A composition is accepted, and the name is stored exactly as the list spells it.
  form->SceneProfile()->setCurrentIndex(1);
  EXPECT_EQ(c().ac_profil, "Blue Frame");
}

TEST_F(OnCaptureWindow, EnterIsSwallowedAndEscapeClosesKeepingChanges) {
  c().aft_captr = AFTER_CAPTURE_OUTPUT;
  c().as_toclip = false;
  auto form = Open();
  form->CopyToClip()->click();
  on_capture_key(form->SendTo(), Qt::Key_Return);  // no button focused: nothing pressed
  EXPECT_TRUE(form->isVisible());
  on_capture_key(form->SendTo(), Qt::Key_Escape);
  EXPECT_FALSE(form->isVisible());
  // Escape reports a cancel, yet the clipboard choice made before it remains: each click was
  // stored when it happened, and closing does not roll it back.
  EXPECT_EQ(form->result(), DLG_RESULT_CANCEL);
  EXPECT_TRUE(c().as_toclip);
}

TEST_F(OnCaptureWindow, DestinationFileOpensTheNamingWindowAndShowsItsResult) {
  c().aft_captr = AFTER_CAPTURE_OUTPUT;
  // Both saves must be on, or the two name buttons would be disabled and their clicks ignored.
  c().as_savess = c().as_savebm = true;
  auto form = Open();
  std::vector<std::string> headings;
  std::vector<bool> format_tabs;
  // Plays the user inside the nested window: shows it, notes its heading and tabs, switches to a
  // direct name, types it and closes. It runs within the click on the name button, so the results
  // can be checked right after that click. The cast to a reference throws if another kind of
  // dialog arrives.
  answer_dialog = [&](QDialog& dialog) {
    auto& names = dynamic_cast<TFormDestFN&>(dialog);
    names.show();
    headings.push_back(names.HeadingText());
    format_tabs.push_back(names.FormatTabShown());
    names.ChooseKind(FILE_NAME_DIRECT);
    names.OutFN()->setText(QString::fromStdString(shots + "fixed.png"));
    names.CloseButton()->click();
    return names.result();
  };
  form->SSFN()->click();
  EXPECT_EQ(c().savess.of_fnkind, FILE_NAME_DIRECT);
  // The typed name is stored as it stands, even for the document destination, whose own extension
  // would be .screenshot.
  EXPECT_EQ(c().savess.of_direfn, shots + "fixed.png");
  EXPECT_EQ(form->DocumentName(), shots + "fixed.png");
  form->BMFN()->click();
  EXPECT_EQ(c().savebm.of_direfn, shots + "fixed.png");
  EXPECT_EQ(form->ImageName(), shots + "fixed.png");
  EXPECT_EQ(headings, (std::vector<std::string>{"Save As *.Screenshot File", "Save As Bitmap Image File"}));
  EXPECT_EQ(format_tabs, (std::vector<bool>{false, true}));
}

// ---- the file-name window ----

class DestFNWindow : public OnCaptureWindow {
protected:
  // The window edits the naming record in place, so the caller must keep that record alive longer
  // than the window; the tests declare it first for that reason. The title "Editor" is the file
  // name an automatic rule produces, as in Editor.png.
  std::unique_ptr<TFormDestFN> OpenNames(rDestFN& naming, bool image_file = true) {
    auto form = std::make_unique<TFormDestFN>(
        nullptr, "Save As Bitmap Image File", naming,
        rDestFNContext{.image_file = image_file, .title = "Editor", .documents = {}, .today = nullptr},
        QPoint(40, 40), [this](const rFileQuestion& question) {
          questions.push_back(question.title);
          return file_answer;
        });
    form->show();
    QApplication::processEvents();
    return form;
  }
};

TEST_F(DestFNWindow, OpeningFillsTheFolderAndADocumentHasNoFormat) {
  rDestFN naming;
  naming.of_format = OUTPUT_SSH;
  auto form = OpenNames(naming, false);
  const std::string captured = documents_folder() + "Captured/";
  // The record came without a folder, and opening writes the default one into it, not just into
  // the field.
  EXPECT_EQ(naming.inc_dpath, captured);
  EXPECT_EQ(form->IncrDPath()->text().toStdString(), captured);
  EXPECT_EQ(form->OutFN()->text().toStdString(), captured + "screenshot001.screenshot");
  // With the incremental rule the output field, the preview and the counter page all show the same
  // next name.
  EXPECT_EQ(form->SeeFN()->toPlainText(), form->OutFN()->text());
  EXPECT_EQ(form->IncFN()->toPlainText(), form->OutFN()->text());
  EXPECT_FALSE(form->FormatTabShown());
  // The button's caption and action follow the naming kind: incremental leads to the counter page,
  // automatic asks for a folder, direct asks for a file.
  EXPECT_EQ(form->KindAction()->text(), "Configure");
  form->KindAction()->click();
  EXPECT_EQ(form->Tabs()->currentIndex(), 1);
}

TEST_F(DestFNWindow, TypingAnAutoNameAndLeavingTakesItsFolder) {
  rDestFN naming;
  naming.of_fnkind = FILE_NAME_AUTO;
  auto form = OpenNames(naming);
  EXPECT_EQ(form->KindAction()->text(), "Browse Path");
  form->OutFN()->setText(QString::fromStdString(shots + "typed.png"));
  // The preview follows each edit, but the record takes the folder only when the field is left.
  EXPECT_EQ(form->SeeFN()->toPlainText().toStdString(), shots + "typed.png");
  // Called directly in place of a focus change. Only the folder of the typed path is kept:
  // typed.png is dropped and the name is rebuilt as Editor.png in that folder.
  form->OutFNExit();
  EXPECT_EQ(naming.of_pathau, shots);
  EXPECT_EQ(form->OutFN()->text().toStdString(), shots + "Editor.png");
  // A cancelled folder dialog changes nothing; a chosen one moves the name.
  form->KindAction()->click();
  EXPECT_EQ(naming.of_pathau, shots);
  file_answer = ui.dir.path().string();
  form->KindAction()->click();
  // The answer had no closing slash; the stored automatic folder gets one.
  EXPECT_EQ(naming.of_pathau, ui.dir.path().string() + "/");
  EXPECT_EQ(form->OutFN()->text().toStdString(), ui.dir.path().string() + "/Editor.png");
  EXPECT_EQ(questions, (std::vector<std::string>{"Select Destination Directory for Output Image ...",
                                                 "Select Destination Directory for Output Image ..."}));
}

TEST_F(DestFNWindow, AFormatChangeRenamesTheDirectFile) {
  rDestFN naming;
  naming.of_fnkind = FILE_NAME_DIRECT;
  naming.of_format = OUTPUT_JPG;
  naming.of_direfn = shots + "shot.jpg";
  auto form = OpenNames(naming);
  EXPECT_TRUE(form->FormatButton(0)->isChecked());
  EXPECT_EQ(form->KindAction()->text(), "Browse File");
  // Button 0 is JPG and button 1 is PNG. The switch rewrites the extension of the stored direct
  // name too, so shot.jpg becomes shot.png.
  form->FormatButton(1)->click();
  EXPECT_EQ(naming.of_format, OUTPUT_PNG);
  EXPECT_EQ(naming.of_direfn, shots + "shot.png");
  EXPECT_EQ(form->OutFN()->text().toStdString(), shots + "shot.png");
  EXPECT_TRUE(form->FormatButton(1)->isChecked());
  // "Browse File" stores the chosen file with the format's extension.
  file_answer = shots + "other.bmp";
  form->KindAction()->click();
  EXPECT_EQ(naming.of_direfn, shots + "other.png");
  EXPECT_EQ(questions, std::vector<std::string>{"Save Output Image As ..."});
}

TEST_F(DestFNWindow, IncrementalFieldsStoreAndPreview) {
  rDestFN naming;
  naming.inc_dpath = shots;
  naming.of_format = OUTPUT_BMP;
  auto form = OpenNames(naming);
  // The trailing space is trimmed before the base name is stored.
  form->IncrBaseFN()->setText("cap ");
  form->IncrCount()->setValue(5);
  // Without fixed digits the count 5 is written plainly, giving cap5.bmp where padding would give
  // cap005.bmp.
  form->IncrUseDig()->click();  // off
  EXPECT_EQ(naming.inc_bsfnm, "cap");
  EXPECT_FALSE(naming.inc_dguse);
  EXPECT_EQ(form->IncFN()->toPlainText().toStdString(), shots + "cap5.bmp");
  EXPECT_EQ(form->OutFN()->text().toStdString(), shots + "cap5.bmp");
  file_answer = ui.dir.path().string();
  form->IncrBrowse()->click();
  // Unlike the automatic folder, this one is stored as answered, without a closing slash; the
  // separator is added when the name is built.
  EXPECT_EQ(naming.inc_dpath, ui.dir.path().string());
  EXPECT_EQ(form->IncFN()->toPlainText().toStdString(), ui.dir.path().string() + "/cap5.bmp");
  form->AutoOver()->click();
  EXPECT_TRUE(naming.of_overex);
  on_capture_key(form->IncrBaseFN(), Qt::Key_Escape);
  EXPECT_FALSE(form->isVisible());
}

TEST_F(DestFNWindow, EscapeInTheTypedNameTakesItsFolderThenCloses) {
  rDestFN naming;
  naming.of_fnkind = FILE_NAME_AUTO;
  {
    auto form = OpenNames(naming);
    // The field must really hold the focus here, since this test does not call OutFNExit itself
    // and relies on closing to make the field give up its text.
    form->activateWindow();
    form->OutFN()->setFocus();
    QApplication::processEvents();
    form->OutFN()->setText(QString::fromStdString(shots + "typed.png"));
    on_capture_key(form->OutFN(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(form->isVisible());
  }
  // Checked after the window is destroyed, so the values must have reached the record. The last
  // name is the rebuilt Editor.png, not the typed one.
  EXPECT_EQ(naming.of_pathau, shots);
  EXPECT_EQ(naming.last_name, shots + "Editor.png");
}

// ---- the composer's command ----

TEST_F(ComposeWindow, OnCaptureSettingsAndItsStartTileOpenTheWindow) {
  std::vector<std::string> opened;
  // The runner is static and its lambda refers to a local vector, so it has to be reset before
  // this test returns.
  TFormCompose::SetDialogRunner([&](QDialog& dialog) {
    opened.push_back(dialog.objectName().toStdString());
    return int32_t(DLG_RESULT_CANCEL);
  });
  main_startup_prepare();  // the start tiles
  TFormCompose& w = Open();
  EXPECT_TRUE(w.Command("OnCaptSett")->isEnabled());
  w.Command("OnCaptSett")->trigger();
  // If the tile or its handler is absent the call is skipped, and the final comparison then fails
  // with one name where two are expected.
  if (gStartTiles.onCapture && gStartTiles.onCapture->onClick) (*gStartTiles.onCapture->onClick)(nullptr);
  Close();
  main_startup_release();
  TFormCompose::SetDialogRunner(nullptr);
  EXPECT_EQ(opened, (std::vector<std::string>{"FormOnCapture", "FormOnCapture"}));
}

}  // namespace

// The window starts on the mode chosen, never on its heading, and Tab goes round the
// controls that can act: the other mode's controls are passed over while switched off.
TEST_F(OnCaptureWindow, TheKeyboardStartsOnTheChosenModeAndTabSkipsWhatIsOff) {
  for (const uint8_t mode : {uint8_t(AFTER_CAPTURE_COMPOSE), uint8_t(AFTER_CAPTURE_OUTPUT)}) {
    SCOPED_TRACE(int(mode));
    // The starting focus is settled when the window opens, so each mode gets a window of its own.
    c().aft_captr = mode;
    auto form = Open();
    const qln_test::rTabRound round = qln_test::tab_round(*form);
    ASSERT_FALSE(round.names.empty());
    EXPECT_EQ(round.names.front(), mode == AFTER_CAPTURE_OUTPUT ? "saveAsImage" : "addToComp");
    EXPECT_EQ(std::count(round.names.begin(), round.names.end(), "QPushButton Close"), 1) << qln_test::joined(round.names);
    // The ways of the first mode stay reachable beside the mode that has the focus.
    if (mode == AFTER_CAPTURE_COMPOSE)
      EXPECT_EQ(round.names.at(1), "QRadioButton As the only image of a New Image Composition")
          << qln_test::joined(round.names);
  }
}

// A destination's path is cut in its middle to the label's width whenever that width
// changes, also when the window's own size does not (its row laid out again, the window
// manager's first placement): it never shows cut at the label's edge.
TEST_F(OnCaptureWindow, DestinationPathsFollowTheirLabelsWidth) {
  auto form = Open();
  for (QLabel* label : {form->SSDestFN(), form->BMDestFN()}) {
    const QString path = label->toolTip();
    ASSERT_FALSE(path.isEmpty());
    const int32_t full = label->width();
    // Narrower, wider, narrower again, far wider, then back: the text must be worked out from the
    // full path each time, not from the text already cut.
    for (const int32_t width : {120, 200, 90, full + 400, full}) {
      SCOPED_TRACE(width);
      // Resizes the label alone, so the window gets no resize that could trigger the shortening.
      label->resize(width, label->height());
      EXPECT_LE(label->sizeHint().width(), label->width()) << label->text().toStdString();
      if (label->fontMetrics().horizontalAdvance(path) > label->contentsRect().width()) EXPECT_NE(label->text(), path);
    }
    EXPECT_EQ(label->toolTip(), path);
  }
}
