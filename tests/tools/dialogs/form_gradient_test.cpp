// The gradient editor window driven offscreen: its results and the caller's gradient, the
// controls both ways, and the library page over a temporary folder.
#include "tools/dialogs/form_gradient.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "controls/widgets/qln_checkbox.h"
#include "framework/render/context/zef_gradient.h"
#include "platform/zef_platform_spin_gauge.h"
#include "support/zef_test.h"
#include "tools/browser/com_thumb_browser.h"
#include "tools/browser/com_thumb_control.h"
#include "tools/gradients/com_gradient_files.h"
#include "controls/jobs/qln_worker.h"

namespace {

void gradient_form_key(QWidget* target, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
}

std::unique_ptr<rGradient> form_test_gradient() {
  auto g = rGradient::Create();
  g->c1 = 0xFF102030;
  g->kind = GRADIENT_RADIAL;
  return g;
}

TEST(GradientForm, ResultsAndTheCallersGradient) {
  struct Case {
    const char* name;
    std::function<void(TFormGradient&)> act;
    int result;  // -1: still open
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
    const auto before = std::unique_ptr<rGradient>(caller->Clone());
    TFormGradient form(nullptr, caller.get(), {}, std::mt19937(5));
    form.Confirm = [&](const std::string&, const std::string&) { return c.confirm; };
    form.show();
    form.Spin(GRAD_CTL_D2)->SetValue(12000);
    EXPECT_EQ(form.Editor().Working()->d2, 9999);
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
    bool focus;
  };
  const Case cases[] = {{3, "Flip Stops", true}, {10, "Bitmap", false}, {0, "Flip Stops", false}};
  // Clicking the checked one (an uncheck) keeps it checked and the kind as it is.
  form.KindButton(cnGradKindBitmapButton)->SetChecked(false);
  EXPECT_TRUE(form.KindButton(cnGradKindBitmapButton)->Checked());
  EXPECT_EQ(form.Editor().Working()->kind, GRADIENT_CONTOUR);
  for (const Case& c : cases) {
    form.KindButton(c.button)->SetChecked(true);
    EXPECT_EQ(form.Editor().Working()->kind, grad_kind_of_button(c.button));
    EXPECT_EQ(form.FlipButton()->text(), c.flip);
    EXPECT_EQ(!form.Spin(GRAD_CTL_FX)->isHidden(), c.focus);
    for (int32_t b = 0; b < cnGradKindButtons; ++b) EXPECT_EQ(form.KindButton(b)->Checked(), b == c.button);
  }
  // Period shown x100, written back /100; the animation interval at least 1 ms.
  form.Spin(GRAD_CTL_DSPE)->SetValue(250);
  EXPECT_DOUBLE_EQ(form.Editor().Working()->dspe, 2.5);
  form.Spin(GRAD_CTL_DSMS)->SetValue(0);
  EXPECT_EQ(form.AnimationTimer()->interval() >= 1 || !form.AnimationTimer()->isActive(), true);
  EXPECT_EQ(form.Editor().AnimationInterval(), 1);
}

TEST(GradientForm, LibraryListsAndAppliesTheCurrentItem) {
  zef_test::TempDir dir;
  auto doc = rGradient::Create();
  doc->kind = GRADIENT_DIAMOND;
  std::filesystem::create_directories(dir / "lib/deep/er");
  ASSERT_TRUE(gradient_document_write(dir / "lib/a.Gradient", doc.get()));
  ASSERT_TRUE(gradient_document_write(dir / "lib/deep/er/b.Gradient", doc.get()));
  std::string grad = dir / "lib", glib = dir / "lib", imgs;
  uint8_t kind = GRADIENT_THUMB_MEDIUM;
  int32_t size = 30;
  rGradientFormSettings settings;
  settings.path_grad = &grad;
  settings.path_glib = &glib;
  settings.path_imgs = &imgs;
  settings.thumb_kind = &kind;
  settings.thumb_size = &size;
  settings.data_folder = dir / "data";
  std::filesystem::create_directories(dir / "data");

  auto caller = form_test_gradient();
  TFormGradient form(nullptr, caller.get(), settings, std::mt19937(5));
  std::string error;
  form.ShowError = [&](std::string_view title, const std::string&) { error = std::string(title); };
  form.show();
  form.SetUpLibrary();
  QTreeWidget* tree = form.Tree();
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  QTreeWidgetItem* root = tree->topLevelItem(0);
  EXPECT_EQ(root->text(0), "lib");
  ASSERT_EQ(root->childCount(), 1);  // "deep" holds documents only deeper down
  EXPECT_EQ(root->child(0)->text(0), "deep");
  ASSERT_EQ(root->child(0)->childCount(), 1);
  EXPECT_EQ(form.Browser()->Browser().Items().Count(), 1);
  EXPECT_EQ(form.Browser()->Browser().ThumbSize(), 110);

  // On the library page Apply loads the current item first; a failed load stops it.
  form.RightTabs()->setCurrentIndex(1);
  std::filesystem::remove(dir / "lib/a.Gradient");
  form.Apply();
  EXPECT_EQ(error, "Can't Load");
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(caller->kind, GRADIENT_RADIAL);
  ASSERT_TRUE(gradient_document_write(dir / "lib/a.Gradient", doc.get()));
  form.Apply();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(caller->kind, GRADIENT_DIAMOND);
}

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
  form.Confirm = [&](const std::string& c, const std::string& q) {
    caption = c;
    question = q;
    return true;
  };
  form.RunJob = [](cWorker* job) { job->Start(false); };
  form.show();
  form.SetUpLibrary();
  cThumbBrowser& browser = form.Browser()->Browser();
  ASSERT_EQ(browser.Items().Count(), 4);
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
    form.SetThumbKind(c.kind, c.custom);
    EXPECT_EQ(browser.ThumbSize(), c.pixels);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(captions(), "c/c");
  }
  EXPECT_EQ(size, 90);
}

}  // namespace
