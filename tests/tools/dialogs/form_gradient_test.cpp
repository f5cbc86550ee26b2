// The gradient editor window driven offscreen: its results and the caller's gradient, the
// controls both ways, and the library page over a temporary folder.
#include "tools/dialogs/form_gradient.h"

#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "capture/settings/com_embedded_files.h"
#include "controls/widgets/qln_checkbox.h"
#include "controls/widgets/qln_heading.h"
#include "controls/widgets/qln_menus.h"
#include "framework/render/context/zef_gradient.h"
#include "platform/zef_platform_spin_gauge.h"
#include "support/zef_test.h"
#include "tests/tools/dialogs/com_tool_dialog_keys.h"
#include "tools/browser/com_thumb_browser.h"
#include "tools/browser/com_thumb_control.h"
#include "tools/gradients/com_gradient_files.h"
#include "controls/jobs/qln_worker.h"

namespace {

// Runs the gradient editor through its own methods, its buttons and menus, and key events sent
// straight to a widget. The window edits a working gradient, read through Editor().Working(), and
// the tests check when it reaches the caller's gradient. GradientFormFolders lends the window its
// paths and thumbnail settings by pointer, so what the window remembers shows up in the fixture,
// and its hooks answer in place of the file dialogs. Hooks go in before anything asks for a path,
// and SetUpLibrary runs before a test looks into the tree or the browser.
void gradient_form_key(QWidget* target, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
}

// Each call builds an equal gradient, so a test can compare its caller's gradient with a fresh one
// to show that it was not touched. The radial kind and the colour 0xFF102030 are also what the
// load cases expect when nothing was loaded.
std::unique_ptr<rGradient> form_test_gradient() {
  auto g = rGradient::Create();
  g->c1 = 0xFF102030;
  g->kind = GRADIENT_RADIAL;
  return g;
}

// A window over a temporary folder: "lib" the gradient and library folder, "data" the data
// folder; the file dialogs answer what the test puts in answer and write down what they
// were asked.
struct GradientFormFolders {
  // Declared first and so destroyed last, after the strings and settings that refer to the folder.
  zef_test::TempDir dir;
  std::string grad, glib, imgs;
  uint8_t kind = GRADIENT_THUMB_MEDIUM;
  int32_t size = 90;
  // Holds the addresses of the fields above, so a copied or moved fixture would leave the window
  // writing into the old one.
  rGradientFormSettings settings;
  // An empty answer stands for a cancelled dialog. The asked_ strings keep only the latest
  // request, so a test reads them before the next dialog.
  std::string answer, asked_title, asked_start, asked_filter, error_title, error_text;
  eGradientAsk asked = GRAD_ASK_FOLDER;
  // Counts the dialogs, so that a test can show that none was opened.
  int32_t asks = 0;

  GradientFormFolders() {
    embedded_files_register();
    std::filesystem::create_directories(dir / "lib");
    std::filesystem::create_directories(dir / "data");
    // The trailing slash matters: the tests compare these strings exactly, and the window stores a
    // newly chosen folder in the same form.
    grad = glib = dir / "lib/";
    settings.path_grad = &grad;
    settings.path_glib = &glib;
    settings.path_imgs = &imgs;
    settings.thumb_kind = &kind;
    settings.thumb_size = &size;
    settings.data_folder = dir / "data";
  }
  // The hooks keep the address of this fixture, so it has to outlive the form; the tests declare
  // it first. Call this before any step that opens a file dialog or reports an error.
  void Hook(TFormGradient& form) {
    form.AskPath = [this](eGradientAsk ask, const std::string& title, const std::string& start,
                          const std::string& filter) {
      ++asks;
      asked = ask;
      asked_title = title;
      asked_start = start;
      asked_filter = filter;
      return answer;
    };
    form.ShowError = [this](std::string_view title, const std::string& text) {
      error_title = std::string(title);
      error_text = text;
    };
    // Null means that no wait window is shown. A test that wants to watch the wait window sets its
    // own ShowWait after Hook.
    form.ShowWait = [](std::string_view) { return std::unique_ptr<QWidget>(); };
  }
};

// The rotation of 45 marks a document loaded whole, apart from the kind and the first colour that
// each test picks for itself.
std::unique_ptr<rGradient> form_test_document(uint8_t kind, uint32_t c1) {
  auto g = rGradient::Create();
  g->kind = kind;
  g->c1 = c1;
  g->rang = 45;
  return g;
}

// Runs each way of leaving the window after one edit. The edit makes the two outcomes differ: the
// caller's gradient must equal either the edited copy or the copy taken before the window opened.
TEST(GradientForm, ResultsAndTheCallersGradient) {
  struct Case {
    const char* name;
    std::function<void(TFormGradient&)> act;
    int result;  // -1: still open
    // What the Confirm hook answers; "Discard" with false has to leave the window open.
    bool confirm;
    bool changed;
  };
  const Case cases[] = {
      {"Apply", [](TFormGradient& f) { f.Apply(); }, 1, true, true},
      {"Cancel", [](TFormGradient& f) { f.reject(); }, 2, true, false},
      {"Escape", [](TFormGradient& f) { gradient_form_key(&f, Qt::Key_Escape); }, 2, true, false},
      {"close box", [](TFormGradient& f) { f.close(); }, 2, true, false},
      {"Discard, Yes", [](TFormGradient& f) { f.Discard(); }, 3, true, false},
      {"Discard, No", [](TFormGradient& f) { f.Discard(); }, -1, false, false},
      {"Enter", [](TFormGradient& f) { gradient_form_key(&f, Qt::Key_Return); }, -1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto caller = form_test_gradient();
    // A deep comparison needs its own copy, because Apply changes the caller's gradient in place.
    const auto before = std::unique_ptr<rGradient>(caller->Clone());
    TFormGradient form(nullptr, caller.get(), {}, std::mt19937(5));
    form.Confirm = [&](const std::string&, const std::string&) { return c.confirm; };
    form.show();
    // 12000 lies above the control's range and is held to 9999, which also proves that the edit
    // reached the working gradient.
    form.Spin(GRAD_CTL_D2)->SetValue(12000);
    EXPECT_EQ(form.Editor().Working()->d2, 9999);
    // Taken before the action, so that the comparison does not depend on what the window does to
    // its working gradient while closing.
    const auto edited = std::unique_ptr<rGradient>(form.Editor().Working()->Clone());
    c.act(form);
    if (c.result < 0) {
      EXPECT_TRUE(form.isVisible());
    } else {
      EXPECT_FALSE(form.isVisible());
      EXPECT_EQ(form.result(), c.result);
    }
    EXPECT_TRUE(caller->Equals(c.changed ? edited.get() : before.get()));
  }
  // Without a caller's gradient Apply does nothing and the window stays.
  TFormGradient alone(nullptr, nullptr, {}, std::mt19937(5));
  alone.show();
  alone.Apply();
  EXPECT_TRUE(alone.isVisible());
}

// A contour gradient has no button of its own here: it shows the bitmap button as checked but
// keeps its kind. The flip button follows the kind and not the checked button, so it still says
// "Flip Stops".
TEST(GradientForm, ControlsFollowTheKind) {
  auto caller = form_test_gradient();
  caller->kind = GRADIENT_CONTOUR;
  TFormGradient form(nullptr, caller.get(), {}, std::mt19937(5));
  form.show();
  EXPECT_TRUE(form.KindButton(cnGradKindBitmapButton)->Checked());
  EXPECT_EQ(form.Editor().Working()->kind, GRADIENT_CONTOUR);
  EXPECT_EQ(form.FlipButton()->text(), "Flip Stops");
  struct Case {
    int32_t button;
    const char* flip;
    // Whether the GRAD_CTL_FX control is offered for the kind; of the three cases only button 3
    // has it.
    bool focus;
  };
  const Case cases[] = {{3, "Flip Stops", true}, {10, "Bitmap", false}, {0, "Flip Stops", false}};
  // Clicking the checked one (an uncheck) keeps it checked and the kind as it is.
  form.KindButton(cnGradKindBitmapButton)->SetChecked(false);
  EXPECT_TRUE(form.KindButton(cnGradKindBitmapButton)->Checked());
  EXPECT_EQ(form.Editor().Working()->kind, GRADIENT_CONTOUR);
  for (const Case& c : cases) {
    // Checking one button has to uncheck the others, which the loop over all the kind buttons
    // below confirms.
    form.KindButton(c.button)->SetChecked(true);
    EXPECT_EQ(form.Editor().Working()->kind, grad_kind_of_button(c.button));
    EXPECT_EQ(form.FlipButton()->text(), c.flip);
    // isHidden tells whether the control itself was hidden, whereas isVisible would also be false
    // if only a parent were out of sight.
    EXPECT_EQ(!form.Spin(GRAD_CTL_FX)->isHidden(), c.focus);
    for (int32_t b = 0; b < cnGradKindButtons; ++b) EXPECT_EQ(form.KindButton(b)->Checked(), b == c.button);
  }
  // Period shown x100, written back /100; the animation interval at least 1 ms.
  form.Spin(GRAD_CTL_DSPE)->SetValue(250);
  EXPECT_DOUBLE_EQ(form.Editor().Working()->dspe, 2.5);
  form.Spin(GRAD_CTL_DSMS)->SetValue(0);
  // The timer may be stopped, but a running one must not have interval 0, as a QTimer would then
  // fire on every pass of the event loop.
  EXPECT_EQ(form.AnimationTimer()->interval() >= 1 || !form.AnimationTimer()->isActive(), true);
  EXPECT_EQ(form.Editor().AnimationInterval(), 1);
}

// Checks the folder tree and the browser over a library with one document at the top and one two
// folders down, then Apply from the library page with a load that fails and one that works.
TEST(GradientForm, LibraryListsAndAppliesTheCurrentItem) {
  GradientFormFolders f;
  const zef_test::TempDir& dir = f.dir;
  auto doc = rGradient::Create();
  doc->kind = GRADIENT_DIAMOND;
  std::filesystem::create_directories(dir / "lib/deep/er");
  ASSERT_TRUE(gradient_document_write(dir / "lib/a.Gradient", doc.get()));
  ASSERT_TRUE(gradient_document_write(dir / "lib/deep/er/b.Gradient", doc.get()));
  // Here the folders come without the trailing slash, and the root must still be named "lib".
  f.grad = f.glib = dir / "lib";
  // Must have no effect: the kind is medium, so the thumbnails are expected at 110 pixels and not
  // at this custom size.
  f.size = 30;

  auto caller = form_test_gradient();
  TFormGradient form(nullptr, caller.get(), f.settings, std::mt19937(5));
  f.Hook(form);
  const std::string& error = f.error_title;
  form.show();
  form.SetUpLibrary();
  QTreeWidget* tree = form.Tree();
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  QTreeWidgetItem* root = tree->topLevelItem(0);
  EXPECT_EQ(root->text(0), "lib");
  ASSERT_EQ(root->childCount(), 1);  // "deep" holds documents only deeper down
  EXPECT_EQ(root->child(0)->text(0), "deep");
  ASSERT_EQ(root->child(0)->childCount(), 1);
  // Only a.Gradient counts, because the browser lists the chosen folder and not the folders below
  // it.
  EXPECT_EQ(form.Browser()->Browser().Items().Count(), 1);
  EXPECT_EQ(form.Browser()->Browser().ThumbSize(), 110);

  // On the library page Apply loads the current item first; a failed load stops it.
  form.RightTabs()->setCurrentIndex(1);
  // Taken away behind the browser's back: the item is still listed and current, so Apply tries to
  // load it and fails.
  std::filesystem::remove(dir / "lib/a.Gradient");
  form.Apply();
  EXPECT_EQ(error, "Can't Load");
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(caller->kind, GRADIENT_RADIAL);
  // With the file back, the same item loads and its diamond kind goes through the working gradient
  // to the caller.
  ASSERT_TRUE(gradient_document_write(dir / "lib/a.Gradient", doc.get()));
  form.Apply();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(caller->kind, GRADIENT_DIAMOND);
}

// Deletes in three ways, checking the question asked, the items left and the new current item each
// time, and then changes the thumbnail size on the single item left.
TEST(GradientForm, LibraryDeletesAndResizes) {
  zef_test::TempDir dir;
  auto doc = rGradient::Create();
  for (const char* name : {"a", "b", "c", "d"}) ASSERT_TRUE(gradient_document_write(dir / (std::string(name) + ".Gradient"), doc.get()));
  std::string grad = dir.path().string(), glib = grad;
  uint8_t kind = GRADIENT_THUMB_SMALL;
  int32_t size = 30;
  rGradientFormSettings settings;
  settings.path_grad = &grad;
  settings.path_glib = &glib;
  settings.thumb_kind = &kind;
  settings.thumb_size = &size;
  settings.data_folder = grad;
  TFormGradient form(nullptr, nullptr, settings, std::mt19937(5));
  std::string caption, question;
  // Says yes to every question and keeps the latest wording for the checks.
  form.Confirm = [&](const std::string& c, const std::string& q) {
    caption = c;
    question = q;
    return true;
  };
  // The items are checked as soon as DeleteItems returns, so the job has to be finished by the
  // time this hook is.
  form.RunJob = [](cWorker* job) { job->Start(false); };
  form.show();
  form.SetUpLibrary();
  cThumbBrowser& browser = form.Browser()->Browser();
  ASSERT_EQ(browser.Items().Count(), 4);
  // Items count from 1. The result joins the captions, a slash and the current caption: "acd/c"
  // means that a, c and d are left and c is current, and "-" stands for no current item.
  auto captions = [&] {
    std::string s;
    for (int32_t i = 1; i <= browser.Items().Count(); ++i) s += browser.Items().Item(i)->caption;
    return s + "/" + (browser.Current() ? browser.Current()->caption : std::string("-"));
  };
  // The current item: the one after it becomes current; the last: the one before it.
  browser.SetCurrent(browser.Items().Item(2));
  form.DeleteItems();
  EXPECT_EQ(caption, "Delete Item ?");
  EXPECT_EQ(question, "Do you wish to delete the current library item ?~(p)~<ct=Green>b~>");
  EXPECT_EQ(captions(), "acd/c");
  // Item 3 of a, c, d is d, the last one, so the current item falls back to c.
  browser.SetCurrent(browser.Items().Item(3));
  form.DeleteItems();
  EXPECT_EQ(captions(), "ac/c");
  // Marked items go whatever is current.
  browser.Items().Item(1)->selected = true;
  form.DeleteItems();
  EXPECT_EQ(caption, "Delete Items ?");
  EXPECT_EQ(question, "Do you wish to delete the selected library items ?~(p)~<ct=Green>1 items selected~>");
  EXPECT_EQ(captions(), "c/c");

  // Sizes: 64, 110, 160, custom held to 16..160; the current item stays current.
  const struct {
    uint8_t kind;
    int32_t custom, pixels;
  } sizes[] = {{0, 0, 64}, {1, 0, 110}, {2, 0, 160}, {3, 200, 160}, {3, 8, 16}, {3, 90, 90}};
  for (const auto& c : sizes) {
    // Kind 3 takes the custom size, so 200 is held to 160 and 8 is raised to 16; the other kinds
    // have fixed sizes.
    form.SetThumbKind(c.kind, c.custom);
    EXPECT_EQ(browser.ThumbSize(), c.pixels);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(captions(), "c/c");
  }
  // The custom size comes back through the settings pointer, which started at 30.
  EXPECT_EQ(size, 90);
}


// Follows one window through four save dialogs: cancelled, saved in another folder, cancelled
// there, and failed. Each step relies on the folder remembered by the one before.
TEST(GradientForm, SaveDialogProposesRemembersAndReports) {
  GradientFormFolders f;
  // Takes the first number, so that the proposed name has to move on to Gradient00002.
  ASSERT_TRUE(gradient_document_write(f.dir / "lib/Gradient00001.Gradient", rGradient::Create().get()));
  std::filesystem::create_directories(f.dir / "other");
  auto caller = form_test_gradient();
  TFormGradient form(nullptr, caller.get(), f.settings, std::mt19937(5));
  f.Hook(form);
  form.show();
  form.SetUpLibrary();

  // Cancelled: nothing written, the folder kept.
  form.SaveFile();
  EXPECT_EQ(f.asked, GRAD_ASK_SAVE);
  EXPECT_EQ(f.asked_title, "Save Quellon Gradient ...");
  EXPECT_EQ(f.asked_start, f.dir / "lib/Gradient00002.Gradient");
  EXPECT_EQ(f.grad, f.dir / "lib/");

  // Saved elsewhere without the extension: ".Gradient" forced, the folder remembered and the
  // next dialog starts there.
  f.answer = f.dir / "other/mine";
  form.SaveFile();
  EXPECT_TRUE(f.error_title.empty());
  auto back = rGradient::Create();
  ASSERT_TRUE(gradient_document_read(f.dir / "other/mine.Gradient", back.get()));
  // Reading the file back shows that the whole working gradient was written and not only that a
  // file exists.
  EXPECT_TRUE(back->Equals(form.Editor().Working()));
  EXPECT_EQ(f.grad, f.dir / "other/");
  // Cancels the next dialog, as only its proposed start matters. The numbering begins again at
  // 00001 because "other" holds just mine.Gradient.
  f.answer.clear();
  form.SaveFile();
  EXPECT_EQ(f.asked_start, f.dir / "other/Gradient00001.Gradient");

  // A folder that is not there: "Can't Save" with the file's name.
  f.answer = f.dir / "missing/x.Gradient";
  form.SaveFile();
  EXPECT_EQ(f.error_title, "Can't Save");
  EXPECT_EQ(f.error_text, gradient_cant_save_text(f.dir / "missing/x.Gradient"));
}

// Each case opens a new window on the same folder and loads one answer. A successful load ends on
// the preview page 0 and a failed one stays on its page, which the cases starting on the library
// page show.
TEST(GradientForm, LoadDialogWholeColoursAndSvg) {
  GradientFormFolders f;
  ASSERT_TRUE(gradient_document_write(f.dir / "lib/diamond.Gradient", form_test_document(GRADIENT_DIAMOND, 0xFF00FF00u).get()));
  {
    // The extension is in capitals, so the SVG case also shows that it is recognised whatever its
    // case. The block closes the stream, and so writes the file out, before a window reads it.
    std::ofstream svg(f.dir / "lib/stops.SVG");
    svg << "<svg><linearGradient><stop offset=\"0\" style=\"stop-color:#112233\"/>"
           "<stop offset=\"1\" style=\"stop-color:#445566\"/></linearGradient></svg>";
  }
  struct Case {
    const char* name;
    bool just_colors;
    bool library_page;  // the library page active when loading
    const char* answer;
    // The dialog's filter offers SVG files exactly when just the colours are to be loaded.
    bool svg_offered;
    uint8_t kind;
    // The first colour afterwards: the SVG's first stop, #112233, becomes 0xFF112233 with full
    // alpha, while 0xFF102030 means that nothing was loaded.
    uint32_t c1;
    int32_t page_after;
    const char* error;
  };
  const Case cases[] = {
      {"whole", false, false, "lib/diamond.Gradient", false, GRADIENT_DIAMOND, 0xFF00FF00u, 0, ""},
      {"whole, name without extension", false, true, "lib/diamond", false, GRADIENT_DIAMOND, 0xFF00FF00u, 0, ""},
      {"just colours", true, false, "lib/diamond.Gradient", true, GRADIENT_RADIAL, 0xFF00FF00u, 0, ""},
      {"SVG stops", true, true, "lib/stops.SVG", true, GRADIENT_RADIAL, 0xFF112233u, 0, ""},
      {"SVG without just colours loads a document", false, false, "lib/stops.SVG", false, GRADIENT_RADIAL,
       0xFF102030u, 0, "Can't Load"},
      {"missing", false, true, "lib/none.Gradient", false, GRADIENT_RADIAL, 0xFF102030u, 1, "Can't Load"},
      {"cancelled", true, false, "", true, GRADIENT_RADIAL, 0xFF102030u, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto caller = form_test_gradient();
    TFormGradient form(nullptr, caller.get(), f.settings, std::mt19937(5));
    f.Hook(form);
    // The fixture is shared by the cases, so an error left by the one before would be taken for
    // this one's.
    f.error_title.clear();
    form.show();
    form.JustColors()->SetChecked(c.just_colors);
    form.RightTabs()->setCurrentIndex(c.library_page ? 1 : 0);
    // Cancelling needs a truly empty string; joining the folder with an empty name would give a
    // path.
    f.answer = *c.answer ? f.dir / c.answer : std::string();
    form.LoadFile();
    EXPECT_EQ(f.asked, GRAD_ASK_OPEN);
    EXPECT_EQ(f.asked_title, "Load Quellon Gradient ...");
    EXPECT_EQ(f.asked_start, f.dir / "lib/");
    EXPECT_EQ(f.asked_filter.find("*.svg") != std::string::npos, c.svg_offered);
    EXPECT_EQ(form.Editor().Working()->kind, c.kind);
    EXPECT_EQ(form.Editor().Working()->c1, c.c1);
    EXPECT_EQ(form.RightTabs()->currentIndex(), c.page_after);
    EXPECT_EQ(f.error_title, c.error);
    // Only whole loads bring the document's rotation; the window's controls show it.
    const double rang = form.Editor().Working()->rang;
    EXPECT_EQ(form.Spin(GRAD_CTL_RANG)->Value(), rang);
    // Loading changes only the working gradient; without Apply the caller's one stays as it was.
    EXPECT_TRUE(caller->Equals(form_test_gradient().get()));
  }
}

// The image dialog starts in the first place that will do: the images folder if it exists, else
// the folder of the current image if that exists, else Images in the data folder.
TEST(GradientForm, BitmapImageChooserStartsAndRemembers) {
  GradientFormFolders f;
  std::filesystem::create_directories(f.dir / "pictures");
  std::filesystem::create_directories(f.dir / "current");
  struct Case {
    const char* name;
    const char* imgs;   // the images folder setting
    const char* bmpfn;  // the gradient's image file
    const char* start;
  };
  const Case cases[] = {
      {"the images folder", "pictures", "current/a.png", "pictures/"},
      {"the current image's folder", "gone", "current/a.png", "current/"},
      {"Images in the data folder", "", "gone/a.png", "data/Images/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto caller = form_test_gradient();
    caller->kind = GRADIENT_BITMAP;
    caller->bmpfn = f.dir / c.bmpfn;
    // Set again for each case, because a chosen image overwrites the images folder.
    f.imgs = *c.imgs ? f.dir / c.imgs : std::string();
    TFormGradient form(nullptr, caller.get(), f.settings, std::mt19937(5));
    f.Hook(form);
    form.show();
    EXPECT_EQ(form.FlipButton()->text(), "Bitmap");
    // Cancelled: the image stays.
    f.answer.clear();
    form.FlipButton()->click();
    EXPECT_EQ(f.asked_title, "Bitmap for Gradient");
    EXPECT_EQ(f.asked_start, f.dir / c.start);
    EXPECT_NE(f.asked_filter.find("*.jng"), std::string::npos);
    EXPECT_EQ(form.Editor().Working()->bmpfn, f.dir / c.bmpfn);
    // Chosen: the gradient takes it, the images folder setting its folder.
    f.answer = f.dir / "pictures/b.jpg";
    form.FlipButton()->click();
    EXPECT_EQ(form.Editor().Working()->bmpfn, f.answer);
    EXPECT_EQ(f.imgs, f.dir / "pictures/");
    // On a bitmap gradient the button only chooses the image, so the flips must stay as they were.
    EXPECT_EQ(form.Editor().Working()->flips, caller->flips);
  }
  // Any other kind flips the stops and asks nothing.
  auto caller = form_test_gradient();
  TFormGradient form(nullptr, caller.get(), f.settings, std::mt19937(5));
  f.Hook(form);
  form.show();
  // The cases above have already counted dialogs, so the count starts afresh.
  f.asks = 0;
  const uint8_t flips = form.Editor().Working()->flips;
  form.FlipButton()->click();
  EXPECT_EQ(f.asks, 0);
  EXPECT_NE(form.Editor().Working()->flips, flips);
}

// The keys build on one another in a single window, so the order of the cases matters: each
// expects the current item and the marks left by the one before.
TEST(GradientForm, BrowserTakesItsKeysThroughTheWindow) {
  GradientFormFolders f;
  for (const char* name : {"a", "b", "c", "d", "e"})
    ASSERT_TRUE(gradient_document_write(f.dir / ("lib/" + std::string(name) + ".Gradient"), rGradient::Create().get()));
  TFormGradient form(nullptr, nullptr, f.settings, std::mt19937(5));
  f.Hook(form);
  form.show();
  form.SetUpLibrary();
  form.RightTabs()->setCurrentIndex(1);
  cThumbBrowser& browser = form.Browser()->Browser();
  ASSERT_EQ(browser.Items().Count(), 5);
  struct Case {
    int key;
    Qt::KeyboardModifiers modifiers;
    int32_t current;   // the index of the current item after the key
    int32_t selected;  // marked items after the key
  };
  const Case cases[] = {
      {Qt::Key_End, Qt::NoModifier, 5, 0},         {Qt::Key_Left, Qt::NoModifier, 4, 0},
      {Qt::Key_Home, Qt::NoModifier, 1, 0},        {Qt::Key_Right, Qt::NoModifier, 2, 0},
      {Qt::Key_Space, Qt::NoModifier, 3, 1},  // marks the current item and steps on
      {Qt::Key_Asterisk, Qt::KeypadModifier, 3, 4}, {Qt::Key_Plus, Qt::KeypadModifier, 3, 5},
      {Qt::Key_Plus, Qt::NoModifier, 3, 5},        {Qt::Key_Minus, Qt::KeypadModifier, 3, 0},
  };
  // Space marks item 2 and moves to 3. The keypad asterisk then turns the marks round, 5 - 1 = 4,
  // keypad plus marks all 5, the plain plus leaves that as it is, and keypad minus clears them.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
    QApplication::sendEvent(form.Browser(), &press);
    // Stops here if nothing is current, as the next line reads through the pointer.
    ASSERT_NE(browser.Current(), nullptr);
    EXPECT_EQ(browser.Current()->index, c.current);
    EXPECT_EQ(browser.SelectedCount(), c.selected);
  }
  // Escape still closes the window from the browser.
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(form.Browser(), &escape);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), 2);
}

TEST(GradientForm, HeadingToolsMenusAndTheFirstLibrarySwitch) {
  GradientFormFolders f;
  // Only "other" gets documents; "lib" stays empty, so that the library tools can be seen disabled
  // first and enabled after the switch.
  std::filesystem::create_directories(f.dir / "other/sub");
  ASSERT_TRUE(gradient_document_write(f.dir / "other/sub/x.Gradient", form_test_document(GRADIENT_CONIC, 0xFF0000FFu).get()));
  ASSERT_TRUE(gradient_document_write(f.dir / "other/y.Gradient", form_test_document(GRADIENT_XY, 0xFFFF0000u).get()));
  auto caller = form_test_gradient();
  TFormGradient form(nullptr, caller.get(), f.settings, std::mt19937(5));
  f.Hook(form);
  std::vector<std::string> waits;
  // A QPointer becomes null by itself when its widget is destroyed, which is how the test sees
  // that the wait window was freed.
  QPointer<QWidget> wait;
  // Replaces the hook that f.Hook put in, so it has to come after that call.
  form.ShowWait = [&](std::string_view text) {
    waits.emplace_back(text);
    auto window = std::make_unique<QWidget>();
    wait = window.get();
    return window;
  };
  form.show();
  form.SetUpLibrary();

  // The heading names the window, whichever program opened it.
  EXPECT_EQ(form.MainHeading()->HeadingScene().caption_text, "Gradient Editor");

  // Undo and Redo follow the randomizer's history.
  for (rToolItem* tool : {form.UndoTool(), form.RedoTool(), form.FolderTool(), form.DeleteTool(), form.SizeTool(),
                          form.LoadTool()})
    ASSERT_NE(tool, nullptr);
  EXPECT_FALSE(form.UndoTool()->enabled);
  EXPECT_FALSE(form.RedoTool()->enabled);
  const uint32_t first = form.Editor().Working()->c1;
  form.Editor().Randomize();
  form.Editor().Randomize();
  // Two random gradients need two steps back to reach the first colour, after which there is
  // something to redo.
  form.UndoTool()->OnClick(form.MainHeading());
  form.UndoTool()->OnClick(form.MainHeading());
  EXPECT_EQ(form.Editor().Working()->c1, first);
  EXPECT_TRUE(form.RedoTool()->enabled);

  // An empty library: nothing to delete, size or load.
  for (rToolItem* tool : {form.DeleteTool(), form.SizeTool(), form.LoadTool()}) EXPECT_FALSE(tool->enabled);

  // The first switch to the library shows the wait window and frees it after; later ones not.
  form.RightTabs()->setCurrentIndex(1);
  form.RightTabs()->setCurrentIndex(0);
  form.RightTabs()->setCurrentIndex(1);
  // Two switches to the library page, but just one wait text.
  EXPECT_EQ(waits, std::vector<std::string>{std::string(cnGradLibraryWait)});
  EXPECT_TRUE(wait.isNull());

  // "Browse Folder" (image 204) and "Open Library Folder" (image 203), in that order.
  const QList<QAction*> items = form.FolderMenu()->actions();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0]->text(), "Browse Folder");
  EXPECT_EQ(menu_action_image(items[0]), cnGradImageTree);
  EXPECT_EQ(items[1]->text(), "Open Library Folder");
  EXPECT_EQ(menu_action_image(items[1]), cnGradImageOpenDir);
  // The same folder spelled otherwise changes nothing; another one becomes the library.
  f.answer = f.dir / "lib/../lib";
  items[0]->trigger();
  EXPECT_EQ(f.asked, GRAD_ASK_FOLDER);
  EXPECT_EQ(f.asked_title, "Select Library Folder Path ...");
  EXPECT_EQ(f.asked_start, f.dir / "lib/");
  EXPECT_EQ(f.glib, f.dir / "lib/");
  f.answer = f.dir / "other";
  items[0]->trigger();
  EXPECT_EQ(f.glib, f.dir / "other/");
  ASSERT_EQ(form.Tree()->topLevelItemCount(), 1);
  // The one child is "sub"; y.Gradient lies in the root folder itself and belongs to the browser,
  // not the tree.
  EXPECT_EQ(form.Tree()->topLevelItem(0)->childCount(), 1);
  EXPECT_EQ(form.LibraryHeading()->HeadingScene().caption_text, f.dir / "other/");
  for (rToolItem* tool : {form.DeleteTool(), form.SizeTool(), form.LoadTool()}) EXPECT_TRUE(tool->enabled);

  // The size menu checks the current kind when it opens.
  f.kind = GRADIENT_THUMB_LARGE;
  form.SizeMenu()->popup(QPoint(0, 0));
  // Counts the checkable entries alone, so the other entries do not shift the index compared with
  // the kind.
  int32_t k = 0;
  for (QAction* action : form.SizeMenu()->actions())
    if (action->isCheckable()) EXPECT_EQ(action->isChecked(), k++ == GRADIENT_THUMB_LARGE);
  form.SizeMenu()->close();

  // "Load Gradient" loads the current item and shows the preview.
  form.LoadTool()->OnClick(form.LibraryHeading());
  EXPECT_EQ(form.Editor().Working()->kind, GRADIENT_XY);
  EXPECT_EQ(form.RightTabs()->currentIndex(), 0);
}

}  // namespace

// The editor starts on the kind checked under "Type" (never "Discard" or "New"); Tab goes
// round over what can act; Return on a focused button presses it (Apply ends the editor),
// in a spin it presses nothing.
TEST(GradientEditor, TheKeyboardStartsOnTheCheckedKind) {
  auto caller = form_test_gradient();
  TFormGradient form(nullptr, caller.get(), {}, std::mt19937(5));
  form.show();
  const qln_test::rTabRound round = qln_test::tab_round(form);
  ASSERT_FALSE(round.stops.empty());
  // The cast gives null if the first stop is not a check box, and the assertion then names the
  // control that was found.
  auto* first = dynamic_cast<TQLNCheckBox*>(round.stops.front());
  ASSERT_NE(first, nullptr) << round.names.front();
  EXPECT_TRUE(first->Checked()) << round.names.front();
  EXPECT_NE(round.names.front(), "QPushButton Discard");
  // The focus goes to the edit field inside the spin control, where Return must neither apply nor
  // close.
  form.Spin(GRAD_CTL_D2)->Edit()->setFocus();
  qln_test::key_stroke(form.Spin(GRAD_CTL_D2)->Edit(), Qt::Key_Return);
  EXPECT_TRUE(form.isVisible()) << "a spin presses nothing";
  QPushButton* apply = tool_dialog_test::button_of(form, "Apply");
  ASSERT_NE(apply, nullptr);
  apply->setFocus();
  // Keypad Enter carries the keypad modifier and must press the focused button just as Return
  // does; result 1 is that of Apply.
  qln_test::key_stroke(apply, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), 1);
}
