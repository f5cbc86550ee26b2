// The "Save As Image" panel offscreen: the name it shows is the one the next save writes
// (OutFN, the preview SeeFN and the incremental preview IncFN), the radios, check boxes and
// the incremental page write the settings, and the folder button by kind.
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_dest_fn.h"
#include "capture/settings/com_installs.h"
#include "controls/scenes/qln_commons.h"
#include "controls/widgets/qln_button.h"
#include "controls/widgets/qln_checkbox.h"
#include "framework/core/zef_base_text.h"
#include "framework/core/zef_platform.h"
#include "platform/zef_platform_spin_gauge.h"
#include "tests/composer/window/com_compose_window_fixture.h"
#include "tests/controls/qln_test_windows.h"

namespace {

// Checks that the output panel, the settings in gCaptureCommons and the name a save would use stay
// in step. Some tests change settings, sync the panel and read the name fields and out_fname;
// others click boxes, type names or answer a file or folder dialog and read the settings back.
// Show opens the window with its output panel, so it has to run before a widget is looked up, and
// settings meant for the first fill are written before it.
class OutputPanel : public ComposeWindow {
protected:
  TFormCompose& Show() {
    TFormCompose& w = Open();
    w.SelectPanel(PANEL_OUTPUT);
    return w;
  }
  // The caption of the one checked format radio; "" when none or several are.
  std::string CheckedFormat() {
    // Counting instead of stopping at the first hit exposes two radios checked at once.
    std::string shown;
    int checked = 0;
    for (const char* name : {"OutJPEG", "OutPNG", "OutBMP", "OutJNG"})
      if (Find<TQLNCheckBox>(name)->Checked()) {
        ++checked;
        // Skips the three letters of "Out", so "OutJPEG" gives "JPEG".
        shown = name + 3;
      }
    return checked == 1 ? shown : "";
  }
  std::string FolderCaption() { return Find<TQLNButton>("OutFolder")->ButtonScene().button_text; }
  // Flips the box through SetChecked and not through a mouse event, so the tests rely on the panel
  // reacting to the change of state. For a radio that is already on, this asks it to go off.
  void Click(const char* box) {
    auto* b = Find<TQLNCheckBox>(box);
    b->SetChecked(!b->Checked());
  }
  // The folder expected in names for which the settings give none.
  static std::string Captured() { return path_add_slash(documents_folder()) + "Captured/"; }
};

using qln_test::answer_folder_dialog;

TEST_F(OutputPanel, ShowsTheNameTheNextSaveWrites) {
  const std::string autos = dir / "autos";
  std::filesystem::create_directory(autos);
  // The baseline each case starts from. It resets the kind, the format and the incremental fields,
  // so the suffix and date switched on by one case do not leak into the next.
  auto shot = [](rCaptureCommons& c) {
    c.of_fnkind = FILE_NAME_INCR;
    c.inc_dpath.clear();
    c.inc_bsfnm = "shot";
    c.inc_count = 7;
    c.inc_dguse = true;
    c.inc_digts = 3;
    c.inc_sfuse = false;
    c.inc_dtuse = false;
    c.of_format = OUTPUT_PNG;
  };
  struct rCase {
    const char* name;
    std::function<void(rCaptureCommons&)> set;
    std::string shown;       // OutFN and SeeFN
    std::string format;      // the checked radio
    const char* button;
    bool typed;              // OutFN can be typed in
  };
  const std::string date = zef_test_today_suffix();
  // The count 7 with three digits reads 007, followed by the suffix and then the date. In the
  // title "../../x" the four dots and two slashes each become an underscore, which keeps the file
  // inside autos. The GIF code is written with the extension jng while the BMP radio is the one
  // shown as checked, so the panel and the stored code may differ.
  const rCase cases[] = {
      {"incremental, no suffix or date", shot, Captured() + "shot007.png", "PNG", "Configure", false},
      {"incremental, suffix and date",
       [&](rCaptureCommons& c) { shot(c); c.inc_sfuse = true; c.inc_sufix = "_a"; c.inc_dtuse = true; },
       Captured() + "shot007_a" + date + ".png", "PNG", "Configure", false},
      {"auto, empty title",
       [&](rCaptureCommons& c) { shot(c); c.of_fnkind = FILE_NAME_AUTO; c.doc_title = ""; c.path_auto.clear(); },
       Captured() + "screenshot.png", "PNG", "Browse Path", false},
      {"auto, a title climbing out of its folder",
       [&](rCaptureCommons& c) { shot(c); c.of_fnkind = FILE_NAME_AUTO; c.doc_title = "../../x"; c.path_auto = autos; },
       autos + "/______x.png", "PNG", "Browse Path", false},
      {"direct, GIF code from the settings",
       [&](rCaptureCommons& c) { shot(c); c.of_fnkind = FILE_NAME_DIRECT; c.of_direfn = "/out/picture.gif"; c.of_format = OUTPUT_GIF; },
       "/out/picture.jng", "BMP", "Browse File", true},
      {"direct, empty name",
       [&](rCaptureCommons& c) { shot(c); c.of_fnkind = FILE_NAME_DIRECT; c.of_direfn = ""; },
       Captured() + "screenshot.png", "PNG", "Browse File", true},
      {"direct, JPEG", [&](rCaptureCommons& c) { shot(c); c.of_fnkind = FILE_NAME_DIRECT; c.of_direfn = "/o/p"; c.of_format = OUTPUT_JPG; },
       "/o/p.jpg", "JPEG", "Browse File", true},
  };
  TFormCompose& w = Show();
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    c.set(*gCaptureCommons);
    // Taken before the sync, because checking a radio while the panel is filled could write a
    // format back; GIF, which has no radio of its own, would then be lost.
    const uint8_t format = gCaptureCommons->of_format;
    w.SyncControls();
    EXPECT_EQ(Shown("OutFN"), c.shown);
    EXPECT_EQ(Shown("SeeFN"), c.shown);
    EXPECT_EQ(gCaptureCommons->out_fname, c.shown) << "the name the save writes";
    EXPECT_EQ(CheckedFormat(), c.format);
    EXPECT_EQ(FolderCaption(), c.button);
    // Only a direct name may be typed; for the other kinds the field is read-only, as their names
    // are built from settings.
    EXPECT_EQ(!Find<QLineEdit>("OutFN")->isReadOnly(), c.typed);
    EXPECT_EQ(gCaptureCommons->of_format, format) << "the settings keep the code";
  }
  // The incremental preview is built for every kind.
  EXPECT_EQ(Shown("IncFN"), Captured() + "shot007.jpg");
}

TEST_F(OutputPanel, RadiosAndBoxesWriteTheSettingsAndTheNameFollows) {
  // A reference to the live settings, so later reads see what a click has just written.
  rCaptureCommons& c = *gCaptureCommons;
  c.of_fnkind = FILE_NAME_INCR;
  c.inc_dpath = "/shots";
  c.inc_bsfnm = "s";
  c.inc_count = 4;
  c.inc_dguse = false;
  c.inc_dtuse = c.inc_sfuse = false;
  c.of_format = OUTPUT_PNG;
  c.of_direfn = "/d/typed.png";
  Show();
  // Digit padding is off, so the count 4 stands as it is.
  EXPECT_EQ(Shown("OutFN"), "/shots/s4.png");

  Click("OutJPEG");
  EXPECT_EQ(c.of_format, OUTPUT_JPG);
  EXPECT_EQ(CheckedFormat(), "JPEG");
  EXPECT_EQ(Shown("OutFN"), "/shots/s4.jpg");
  // The chosen radio clicked again stays chosen.
  Click("OutJPEG");
  // The radio was on, so Click asked it to go off; the group must still end with one format
  // checked.
  EXPECT_EQ(CheckedFormat(), "JPEG");
  EXPECT_EQ(c.of_format, OUTPUT_JPG);
  Click("OutJNG");
  EXPECT_EQ(c.of_format, OUTPUT_JNG);
  EXPECT_EQ(Shown("SeeFN"), "/shots/s4.jng");

  Click("OutDirect");
  EXPECT_EQ(c.of_fnkind, FILE_NAME_DIRECT);
  EXPECT_EQ(FolderCaption(), "Browse File");
  // The stored direct name ends in .png, but JNG was chosen above, so the shown name swaps the
  // extension.
  EXPECT_EQ(Shown("OutFN"), "/d/typed.jng");
  EXPECT_FALSE(Find<TQLNCheckBox>("OutIncr")->Checked());

  // A typed direct name is stored as it stands; the name written carries the extension.
  Find<QLineEdit>("OutFN")->setText("/d/new");
  EXPECT_EQ(c.of_direfn, "/d/new");
  EXPECT_EQ(Shown("OutFN"), "/d/new") << "the edit is not rewritten under the user";
  EXPECT_EQ(Shown("SeeFN"), "/d/new.jng");
  EXPECT_EQ(c.out_fname, "/d/new.jng");
  // Leaving the field shows the name as it is written.
  Q_EMIT Find<QLineEdit>("OutFN")->editingFinished();
  // Setting the text in code does not raise editingFinished, which is why the signal is sent by
  // hand above. Only then does the edit take on the written extension.
  EXPECT_EQ(Shown("OutFN"), "/d/new.jng");
  EXPECT_EQ(c.out_fname, "/d/new.jng");

  struct rBox {
    const char* name;
    bool* setting;
    // Set for a box that shows the opposite of its setting: with dont_onf true the preview box is
    // unchecked.
    bool inverse;
  } const boxes[] = {
      {"OutOverwrite", &c.of_overex, false},          {"OutCopytoClipboard1", &c.df_clipcp, false},
      {"OutShowOutputImage1", &c.df_doshow, false},   {"NewAfterOutput2", &c.nw_afoutp, false},
      {"CloseAfterOutput2", &c.cl_afoutp, false},     {"OutPreviewOutputOptions1", &c.dont_onf, true},
  };
  for (const rBox& b : boxes) {
    SCOPED_TRACE(b.name);
    // Two turns test both directions and leave the setting as it was found.
    for (int turn = 0; turn < 2; ++turn) {
      const bool before = *b.setting;
      Click(b.name);
      EXPECT_EQ(*b.setting, !before);
      // For two bools, != flips the setting only when inverse is set: true and inverse gives an
      // unchecked box, true and not inverse a checked one.
      EXPECT_EQ(Find<TQLNCheckBox>(b.name)->Checked(), *b.setting != b.inverse);
    }
  }

  // Filling the panel changes no setting.
  const uint8_t format = c.of_format, kind = c.of_fnkind;
  const std::string direct = c.of_direfn;
  const bool overwrite = c.of_overex, skip = c.dont_onf;
  window->SyncControls();
  EXPECT_EQ(c.of_format, format);
  EXPECT_EQ(c.of_fnkind, kind);
  EXPECT_EQ(c.of_direfn, direct);
  EXPECT_EQ(c.of_overex, overwrite);
  EXPECT_EQ(c.dont_onf, skip);
}

TEST_F(OutputPanel, TheIncrementalPageBuildsTheName) {
  rCaptureCommons& c = *gCaptureCommons;
  c.of_fnkind = FILE_NAME_INCR;
  c.inc_dpath.clear();
  c.inc_bsfnm = "screenshot";
  c.inc_count = 1;
  c.inc_dguse = true;
  c.inc_digts = 3;
  c.inc_dtuse = c.inc_sfuse = false;
  c.inc_sufix.clear();
  c.of_format = OUTPUT_PNG;
  TFormCompose& w = Show();
  // "Configure" shows the page.
  Find<TQLNButton>("OutFolder")->Click();
  EXPECT_EQ(w.OutputTabs()->currentIndex(), 1);

  // The trailing blanks are typed on purpose: the settings must hold the folder and base name
  // without them, or they would end up inside the built path.
  Find<QLineEdit>("incrDPath")->setText("/out  ");
  Find<QLineEdit>("incrBaseFN")->setText("shot ");
  Find<TSpinEditGauge>("incrCount")->SetValue(7);
  Find<TSpinEditGauge>("incrDigits")->SetValue(5);
  Click("incrUseSuf");
  Find<QLineEdit>("incrSuffix")->setText("_b");
  EXPECT_EQ(c.inc_dpath, "/out");
  EXPECT_EQ(c.inc_bsfnm, "shot");
  EXPECT_EQ(c.inc_count, 7);
  EXPECT_EQ(c.inc_digts, 5);
  EXPECT_TRUE(c.inc_sfuse);
  // The count 7 padded to five digits gives 00007, then comes the suffix.
  EXPECT_EQ(Shown("IncFN"), "/out/shot00007_b.png");
  EXPECT_EQ(Shown("OutFN"), "/out/shot00007_b.png") << "an incremental name is the one shown";
  Click("incrUseDig");
  EXPECT_FALSE(c.inc_dguse);
  // Without digit padding the same count is written as a plain 7, although the digits setting was
  // 5.
  EXPECT_EQ(Shown("SeeFN"), "/out/shot7_b.png");
}

TEST_F(OutputPanel, BrowseFileTakesTheChosenNameWithTheFormatsExtension) {
  rCaptureCommons& c = *gCaptureCommons;
  c.of_fnkind = FILE_NAME_DIRECT;
  c.of_direfn = "/d/old.png";
  c.of_format = OUTPUT_JPG;
  const std::string saves = dir / "saves";
  std::filesystem::create_directory(saves);
  c.path_save = saves;
  Show();
  rFileQuestion asked;
  std::string answer;
  // Both locals are held by reference, so changing answer later changes the next reply without
  // installing a new function.
  TFormCompose::SetFileAnswer([&](const rFileQuestion& question) {
    asked = question;
    return answer;
  });
  // Cancelled: nothing changes.
  Find<TQLNButton>("OutFolder")->Click();
  EXPECT_EQ(asked.title, "Save Output Image As ...");
  EXPECT_EQ(asked.filter, "JPEG File Interchange Format (JPEG, JPG)|*.jpg");
  EXPECT_EQ(asked.folder, saves);
  EXPECT_TRUE(asked.save);
  // The stored name keeps its .png after the cancelled question; only the shown name carries the
  // .jpg of the chosen format.
  EXPECT_EQ(c.of_direfn, "/d/old.png");
  EXPECT_EQ(Shown("OutFN"), "/d/old.jpg");

  // The chosen name ends in .png while the format is JPEG. Unlike a typed name, it is stored with
  // the extension already exchanged.
  answer = dir / "other/chosen.png";
  Find<TQLNButton>("OutFolder")->Click();
  EXPECT_EQ(c.of_direfn, dir / "other/chosen.jpg");
  EXPECT_EQ(Shown("OutFN"), dir / "other/chosen.jpg");
  EXPECT_EQ(c.out_fname, dir / "other/chosen.jpg");
  // The folder of the chosen file is remembered, with its closing slash, in the setting that
  // supplied the start folder above.
  EXPECT_EQ(c.path_save, dir / "other/");
}

TEST_F(OutputPanel, BrowsePathReplacesTheNamesFolder) {
  rCaptureCommons& c = *gCaptureCommons;
  c.of_fnkind = FILE_NAME_AUTO;
  c.doc_title = "Mail: Inbox";
  c.of_format = OUTPUT_PNG;
  const std::string first = dir / "first", chosen = dir / "chosen";
  // Both folders are made on disk because the Qt dialog can only enter and accept a directory that
  // exists.
  std::filesystem::create_directory(first);
  std::filesystem::create_directory(chosen);
  c.path_auto = first;
  Show();
  // The colon and the blank in the title each become an underscore, hence two in a row.
  EXPECT_EQ(Shown("OutFN"), first + "/Mail__Inbox.png");

  QString title, start;
  // Arranged before the click, since the click comes back only after the dialog has been answered;
  // title and start are read right after it.
  answer_folder_dialog([&](QFileDialog* dialog) {
    title = dialog->windowTitle();
    start = dialog->directory().absolutePath();
    dialog->reject();
  });
  Find<TQLNButton>("OutFolder")->Click();
  EXPECT_EQ(title.toStdString(), "Select Destination Directory for Output Image ...");
  EXPECT_EQ(start.toStdString(), first) << "starts in the name's folder";
  EXPECT_EQ(c.path_auto, first);

  answer_folder_dialog([&](QFileDialog* dialog) {
    dialog->setDirectory(QString::fromStdString(chosen));
    dialog->selectFile(QString::fromStdString(chosen));
    // QFileDialog declares accept as protected, while QDialog has it public. The call through the
    // base is virtual, so the file dialog's own acceptance still runs.
    static_cast<QDialog*>(dialog)->accept();
  });
  Find<TQLNButton>("OutFolder")->Click();
  EXPECT_EQ(c.path_auto, chosen);
  EXPECT_EQ(Shown("OutFN"), chosen + "/Mail__Inbox.png");
  EXPECT_EQ(c.out_fname, chosen + "/Mail__Inbox.png");
}

TEST_F(OutputPanel, FormatExtensionGivesTheWrittenOneAndKeepsTheCode) {
  rCaptureCommons& c = *gCaptureCommons;
  c.of_fnkind = FILE_NAME_DIRECT;
  c.of_direfn = "/d/pic.png";
  c.of_format = OUTPUT_PNG;
  TFormCompose& w = Show();
  // Three formats share the extension jng. The cases run on one stored name, so .png turns into
  // .jng, then .bmp, then .jpg; an extension that was added instead of replaced would pile up.
  struct rCase {
    uint8_t format;
    const char* name;
  } const cases[] = {{OUTPUT_GIF, "/d/pic.jng"}, {OUTPUT_PDF, "/d/pic.jng"}, {OUTPUT_SSH, "/d/pic.jng"},
                     {OUTPUT_BMP, "/d/pic.bmp"}, {OUTPUT_JPG, "/d/pic.jpg"}};
  for (const rCase& k : cases) {
    c.of_format = k.format;
    w.ApplyFormatExtension();
    EXPECT_EQ(Shown("OutFN"), k.name) << int(k.format);
    EXPECT_EQ(c.out_fname, k.name);
    // Here the stored direct name is rewritten too, whereas syncing the panel leaves it as it was.
    EXPECT_EQ(c.of_direfn, k.name);
    EXPECT_EQ(c.of_format, k.format);
  }
  // An empty name stays empty.
  c.of_fnkind = 9;
  // Kind 9 yields no name. The format is still JPEG from the last case, so the extension step must
  // not turn the empty name into a bare ".jpg".
  w.BuildOutputFileName();
  w.ApplyFormatExtension();
  EXPECT_EQ(c.out_fname, "");
  EXPECT_EQ(Shown("OutFN"), "");
}

}  // namespace
