// The tool bar control under the offscreen platform: background only without entries,
// clicks on grouped entries, presses released elsewhere, hints and the menu triangle.
#include <QApplication>
#include <QMouseEvent>
#include <QToolTip>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QCursor>

#include "controls/widgets/qln_toolbar_control.h"
#include "framework/raster/zef_bitmaps.h"
#include "support/zef_test_svg.h"
#include "tests/controls/qln_test_focus.h"
#include "tests/controls/qln_test_scenes.h"

namespace {

using qln_test::pixel_at;

cImage* solid_icon(int32_t w, int32_t h) {
  auto* image = new cImage(w, h, 0);
  auto* bm = new cBitmap(w, h, bmf_32BGRA);
  EXPECT_TRUE(bm->Allocate(w, h));
  EXPECT_TRUE(bm->Clear(0xFF202020u, 255, nullptr, 0));
  EXPECT_TRUE(image->AdoptBitmap(bm));
  return image;
}

// Counts the bar's requests to be drawn again.
class cCountingToolbar : public TQLNToolbar {
public:
  using TQLNToolbar::TQLNToolbar;
  void SceneRepaint() override {
    ++repaints;
    TQLNToolbar::SceneRepaint();
  }
  int32_t repaints = 0;
};

struct rBarFixture {
  rBarFixture() : bar(new cCountingToolbar(&window)) {
    window.resize(200, 100);
    bar->resize(100, 60);
    window.show();
  }
  cBitmap* Render() { return bar->ToolbarScene().GetBitmap(); }
  void Mouse(QEvent::Type type, int32_t x, int32_t y, Qt::MouseButton button = Qt::LeftButton) {
    QMouseEvent event(type, QPointF(x, y), bar->mapToGlobal(QPointF(x, y)), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
    QApplication::sendEvent(bar, &event);
  }
  QWidget window;
  cCountingToolbar* bar;
};

TEST(ToolbarControl, WithoutEntriesDrawsOnlyTheBackground) {
  rBarFixture f;
  cBitmap* b = f.Render();
  ASSERT_NE(b, nullptr);
  const uint32_t corner = pixel_at(b, 0, 0);
  for (int32_t y = 0; y < b->Height(); y += 7)
    for (int32_t x = 0; x < b->Width(); x += 7) ASSERT_EQ(pixel_at(b, x, y), corner);
}

TEST(ToolbarControl, ClicksAndPressesReleasedElsewhere) {
  rBarFixture f;
  std::vector<rToolbarEntry*> clicks;
  auto count = [&clicks](rToolbarEntry* e) { clicks.push_back(e); };
  // Two columns of width (100 - 30) / 2 = 35; 20 x 20 icons centred at x 17.5 and 62.5.
  rToolbarEntry* a = f.bar->AddEntry("A", 1, solid_icon(20, 20), true, count, 1, false);
  rToolbarEntry* b = f.bar->AddEntry("B", 2, solid_icon(20, 20), true, count, 1, false);
  f.bar->SetEntryDown(a, true);
  f.Render();
  ASSERT_TRUE(a->placed);
  EXPECT_DOUBLE_EQ(a->x, 17.5);
  // Click b: it goes down, a comes up, on click fires.
  f.Mouse(QEvent::MouseButtonPress, 70, 20);
  f.Mouse(QEvent::MouseButtonRelease, 70, 20);
  EXPECT_TRUE(b->down);
  EXPECT_FALSE(a->down);
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0], b);
  EXPECT_EQ(f.bar->toolTip().toStdString(), "B");
  // Press a, release outside: nothing fires, nothing changes.
  f.Mouse(QEvent::MouseButtonPress, 25, 20);
  f.Mouse(QEvent::MouseButtonRelease, 95, 55);
  EXPECT_EQ(clicks.size(), 1u);
  EXPECT_TRUE(b->down);
  EXPECT_FALSE(a->down);
  EXPECT_EQ(f.bar->ToolbarScene().state.pressed, nullptr);
  // A disabled entry ignores clicks and says so in its hint.
  f.bar->SetEntryEnabled(a, false);
  f.Mouse(QEvent::MouseButtonPress, 25, 20);
  f.Mouse(QEvent::MouseButtonRelease, 25, 20);
  EXPECT_EQ(clicks.size(), 1u);
  EXPECT_EQ(f.bar->toolTip().toStdString(), "A\r\n(Not available now)");
}

TEST(ToolbarControl, RightClickOpensTheMenuOfEnabledEntries) {
  rBarFixture f;
  int32_t menus = 0;
  rToolbarEntry* a = f.bar->AddEntry("A", 1, solid_icon(20, 20), true, nullptr, 0, false);
  a->on_menu = [&menus](rToolbarEntry*) { ++menus; };
  // One column of width 80: the icon spans x 40..60, y 10..30; the triangle's square is
  // x 55..60, y 10..15.
  f.Render();
  f.Mouse(QEvent::MouseButtonPress, 45, 25, Qt::RightButton);
  EXPECT_EQ(menus, 1);
  EXPECT_EQ(f.bar->toolTip().toStdString(), "A\r\n(Click triangle or Right Click for menu)");
  f.Mouse(QEvent::MouseButtonPress, 58, 12);  // a left click on the triangle opens it too
  EXPECT_EQ(menus, 2);
  EXPECT_EQ(f.bar->ToolbarScene().state.pressed, nullptr);
  f.Mouse(QEvent::MouseButtonRelease, 58, 12);
  f.bar->SetEntryEnabled(a, false);
  f.Render();
  f.Mouse(QEvent::MouseButtonPress, 45, 25, Qt::RightButton);
  EXPECT_EQ(menus, 2);
}

TEST(ToolbarControl, GradientBackgroundRunsEdgeMiddleEdge) {
  rBarFixture f;
  f.bar->SetGradientColors(true, 0xFFFFFFFFu, 0xFF0000FFu, true);
  cBitmap* b = f.Render();
  const uint32_t top = pixel_at(b, 50, 0), middle = pixel_at(b, 50, 30), bottom = pixel_at(b, 50, 59);
  EXPECT_NE(top, middle);
  EXPECT_EQ(middle & 0xFFu, 0xFFu);  // blue stays full
  EXPECT_LT((middle >> 16) & 0xFFu, 0x20u);  // red nearly gone in the middle
  EXPECT_GT((top >> 16) & 0xFFu, 0xE0u);
  EXPECT_GT((bottom >> 16) & 0xFFu, 0xE0u);
  f.bar->SetGradientColors(false, 0, 0, true);  // back to the plain background
  b = f.Render();
  EXPECT_EQ(pixel_at(b, 50, 0), pixel_at(b, 50, 30));
}

// The down and disabled looks are drawn around and over the icon: each differs from the plain
// entry just outside the icon (the blurred halo) or on it (the lightened icon).
TEST(ToolbarControl, DownAndDisabledEntriesLookDifferent) {
  rBarFixture f;
  rToolbarEntry* a = f.bar->AddEntry("A", 1, solid_icon(20, 20), true, nullptr, 0, false);
  auto sample = [&f] {
    cBitmap* b = f.Render();
    return std::vector<uint32_t>{pixel_at(b, 38, 20), pixel_at(b, 50, 20)};  // halo, icon
  };
  const std::vector<uint32_t> plain = sample();
  f.bar->SetEntryDown(a, true);
  const std::vector<uint32_t> down = sample();
  EXPECT_NE(down[0], plain[0]);
  f.bar->SetEntryEnabled(a, false);  // disabling also releases
  EXPECT_FALSE(a->down);
  const std::vector<uint32_t> disabled = sample();
  EXPECT_NE(disabled[1], plain[1]);
}

TEST(ToolbarControl, AVectorIconFillsItsColumnFromTheLeft) {
  rBarFixture f;
  rToolbarEntry* e = f.bar->AddEntry("V", 1, solid_icon(20, 20), true, nullptr, 0, false);
  e->vector_icon = zef_test::read_svg(
                       "<svg xmlns='http://www.w3.org/2000/svg'><rect x='0' y='0' width='40' height='20' "
                       "fill='#ff0000'/></svg>")
                       .release();
  cBitmap* b = f.Render();
  // The column is 80 wide: the icon is 80 x 40 at the column's left edge, in its own colours.
  EXPECT_DOUBLE_EQ(e->x, 10);
  EXPECT_NEAR(e->width, 80, 1e-9);
  EXPECT_NEAR(e->height, 40, 1e-9);
  EXPECT_EQ(pixel_at(b, 14, 14) & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(pixel_at(b, 86, 46) & 0xFFFFFFu, 0xFF0000u);
}

TEST(ToolbarControl, ATickThatChangesNothingDrawsNothing) {
  rBarFixture f;
  rToolbarEntry* a = f.bar->AddEntry("A", 1, solid_icon(20, 20), true, nullptr, 0, false);
  f.Render();
  TToolbarScene& scene = f.bar->ToolbarScene();
  scene.StopTimer();  // the test ticks by itself
  const QPoint away = f.bar->mapToGlobal(QPoint(2, 55));
  const QPoint over = f.bar->mapToGlobal(QPoint(50, 20));
  struct rStep {
    const char* name;
    QPoint cursor;
    rToolbarEntry* pressed;
    int32_t repaints;
  } steps[] = {
      {"idle, away", away, nullptr, 0},
      {"idle again", away, nullptr, 0},
      {"the cursor comes over the entry", over, nullptr, 1},
      {"hovered: the glow pulses", over, nullptr, 1},
      {"the cursor leaves", away, nullptr, 1},
      {"idle after the hover", away, nullptr, 0},
      {"pressed, cursor away: the glow pulses", away, a, 1},
  };
  for (const rStep& step : steps) {
    QCursor::setPos(step.cursor);
    scene.state.pressed = step.pressed;
    const int32_t before = f.bar->repaints;
    scene.Tick();
    EXPECT_EQ(f.bar->repaints - before, step.repaints) << step.name;
  }
  scene.state.pressed = nullptr;
}

TEST(ToolbarControl, EndUpdateDrawsOnceForEverythingChanged) {
  rBarFixture f;
  rToolbarEntry* a = f.bar->AddEntry("A", 1, solid_icon(20, 20), true, nullptr, 1, false);
  rToolbarEntry* b = f.bar->AddEntry("B", 2, solid_icon(20, 20), true, nullptr, 1, false);
  f.bar->AddAlternative("Other", solid_icon(20, 20), true, 7);
  f.Render();
  f.bar->ToolbarScene().StopTimer();
  int32_t before = f.bar->repaints;
  f.bar->BeginUpdate();
  f.bar->SetEntryDown(a, true);
  f.bar->SetEntryDown(b, true);
  f.bar->SetEntryEnabled(a, false);
  f.bar->SetEntryAlternative(b, 7);
  EXPECT_EQ(f.bar->repaints, before);
  f.bar->EndUpdate();
  EXPECT_EQ(f.bar->repaints - before, 1);
  EXPECT_EQ(f.bar->toolTip().toStdString(), "");
  // Nothing changed between them: nothing drawn.
  before = f.bar->repaints;
  f.bar->BeginUpdate();
  f.bar->SetEntryDown(b, true);  // already down
  f.bar->EndUpdate();
  EXPECT_EQ(f.bar->repaints, before);
}

}  // namespace

// The bar from the keyboard: one Tab stop that starts on its down entry, moves over the
// placed enabled entries with the arrows, Home and End, clicks the current one with Space
// and Return (a tool's mode set once), calls its menu with Shift+F10 or the Menu key, shows
// its hint, and lets Tab go on.
TEST(ToolbarControl, TheKeyboardMovesClicksAndLeaves) {
  QWidget window;
  window.resize(400, 100);
  auto* before = new QWidget(&window);
  before->setFocusPolicy(Qt::StrongFocus);
  before->setGeometry(0, 0, 10, 10);
  auto* bar = new TQLNToolbar(&window);
  bar->setGeometry(20, 0, 250, 40);
  auto* after = new QWidget(&window);
  after->setFocusPolicy(Qt::StrongFocus);
  after->setGeometry(300, 0, 10, 10);
  std::vector<int32_t> clicks, menus;
  std::vector<rToolbarEntry*> e;
  for (int32_t i = 1; i <= 5; ++i)
    e.push_back(bar->AddEntry("Tool " + std::to_string(i), i, solid_icon(20, 20), true,
                              [&clicks, i](rToolbarEntry*) { clicks.push_back(i); }, 1, false));
  bar->SetEntryDown(e[2], true);
  bar->SetEntryEnabled(e[3], false);
  e[0]->on_menu = [&menus](rToolbarEntry*) { menus.push_back(1); };
  window.show();
  qln_test::make_active(window);
  before->setFocus();
  bar->ToolbarScene().GetBitmap();  // the layout places the entries
  qln_test::key_stroke(before, Qt::Key_Tab);
  ASSERT_TRUE(bar->hasFocus());
  cToolbarState& s = bar->ToolbarScene().state;
  EXPECT_EQ(s.keyed, e[2]) << "the down entry first";
  EXPECT_NE(bar->ToolbarScene().GetBitmap(), nullptr);

  const struct {
    const char* what;
    int key;
    Qt::KeyboardModifiers modifiers;
    int32_t keyed;  // 1-based entry after the key
  } moves[] = {
      {"Right passes over the disabled 4", Qt::Key_Right, Qt::NoModifier, 5},
      {"Right at the end stays", Qt::Key_Right, Qt::NoModifier, 5},
      {"Home", Qt::Key_Home, Qt::NoModifier, 1},
      {"Left at the start stays", Qt::Key_Left, Qt::NoModifier, 1},
      {"Down as Right", Qt::Key_Down, Qt::NoModifier, 2},
      {"End", Qt::Key_End, Qt::NoModifier, 5},
      {"Up as Left", Qt::Key_Up, Qt::NoModifier, 3},
  };
  for (const auto& m : moves) {
    qln_test::key_stroke(bar, m.key, m.modifiers);
    EXPECT_EQ(s.keyed, e[size_t(m.keyed - 1)]) << m.what;
  }
  EXPECT_TRUE(clicks.empty()) << "moving clicks nothing";
  EXPECT_EQ(bar->toolTip().toStdString() + QToolTip::text().toStdString(), "Tool 3") << "the hint shows";

  qln_test::key_stroke(bar, Qt::Key_Home);
  qln_test::key_stroke(bar, Qt::Key_Space);
  EXPECT_EQ(clicks, (std::vector<int32_t>{1}));
  EXPECT_TRUE(e[0]->down) << "the tool's mode once";
  EXPECT_FALSE(e[2]->down) << "the group's other entry released";
  qln_test::key_stroke(bar, Qt::Key_Right);
  qln_test::key_stroke(bar, Qt::Key_Return);
  qln_test::key_stroke(bar, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(clicks, (std::vector<int32_t>{1, 2, 2}));
  qln_test::key_stroke(bar, Qt::Key_Home);
  qln_test::key_stroke(bar, Qt::Key_F10, Qt::ShiftModifier);
  qln_test::key_stroke(bar, Qt::Key_Menu);
  EXPECT_EQ(menus, (std::vector<int32_t>{1, 1}));
  qln_test::key_stroke(bar, Qt::Key_Tab);
  EXPECT_TRUE(after->hasFocus()) << "Tab leaves";
  EXPECT_EQ(s.keyed, nullptr);
}
