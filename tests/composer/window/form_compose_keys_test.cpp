// The composer from the keyboard. Its menus as the platform draws them: every menu of the
// bar opens with Alt and its letter or with F10, Alt alone then Down opens "File", Right
// moves on and Escape closes; the open menus show their short-cut keys in the key column,
// the "&" of the help item, and a check column that tells checked from unchecked items; the
// File menu shows the same pixels with its pictures kept as with each drawn anew.
// Its Tab order: from the canvas round again over the controls that can act.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPixmapCache>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "composer/canvas/com_canvas_modes.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/window/form_compose.h"
#include "controls/dialogs/qln_dialog_keys.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/scenes/qln_skin.h"
#include "controls/widgets/qln_toolbar_control.h"
#include "tests/composer/window/com_compose_window_fixture.h"
#include "tests/controls/qln_test_dialogs.h"
#include "tests/controls/qln_test_focus.h"
#include "tests/controls/qln_test_menus.h"

using namespace qln_test;

namespace {

// The window active, as the keyboard needs it (its short cuts are the window's).
void activate(QWidget& window) {
  window.activateWindow();
  QApplication::setActiveWindow(&window);
  pump_until([&] { return window.isActiveWindow(); }, 1000);
}

// Every open menu closed with Escape, and the bar out of its keyboard mode.
void close_menus(QMainWindow& window) {
  for (int32_t i = 0; i < 4 && open_menu() != nullptr; ++i) {
    key_stroke(open_menu(), Qt::Key_Escape);
    pump_until([] { return open_menu() == nullptr; }, 500);
  }
  if (QApplication::focusWidget() == window.menuBar()) key_stroke(window.menuBar(), Qt::Key_Escape);
  pump(10);
  // The offscreen platform gives the activation back to no window when a pop-up goes.
  activate(window);
}

// The title of the menu on top once one opened ("" when none did).
std::string opened() {
  pump_until([] { return open_menu() != nullptr; }, 1000);
  return menu_title(open_menu());
}

// A menu of the window opened at a point of the screen.
QMenu* popped(TFormCompose& window, const char* name) {
  QMenu* menu = window.findChild<QMenu*>(name);
  EXPECT_NE(menu, nullptr) << name;
  if (menu == nullptr) return nullptr;
  menu->popup(window.mapToGlobal(QPoint(60, 60)));
  pump_until([menu] { return menu->isVisible(); }, 1000);
  return menu;
}

// Whether a menu's frames show its pictures as it keeps them, or each drawn anew, as every
// paint drew them before they were kept.
enum class eMenuPictures { KEPT, DRAWN };

// The File menu's frames: opened with Alt+F, walked with Down once round, then with each item
// under the pointer in turn (the disabled ones among them); closed again.
std::vector<QImage> file_menu_frames(TFormCompose& w, eMenuPictures pictures) {
  std::vector<QImage> frames;
  activate(w);
  key_stroke(focus_of(w), Qt::Key_F, Qt::AltModifier);
  EXPECT_EQ(opened(), "File");
  QMenu* menu = open_menu();
  if (menu == nullptr) return frames;
  const auto shot = [&] {
    QApplication::processEvents();
    if (pictures == eMenuPictures::DRAWN) QPixmapCache::clear();
    frames.push_back(menu->grab().toImage());
  };
  shot();
  std::vector<QAction*> items;
  for (QAction* action : menu->actions())
    if (!action->isSeparator() && action->isVisible()) items.push_back(action);
  for (size_t i = 0; i <= items.size(); ++i) {
    key_stroke(menu, Qt::Key_Down);
    shot();
  }
  for (QAction* action : items) {
    menu->setActiveAction(action);
    shot();
  }
  close_menus(w);
  return frames;
}

}  // namespace

TEST_F(ComposeWindow, EveryMenuOfTheBarOpensFromTheKeyboard) {
  TFormCompose& w = Open();
  activate(w);
  const struct {
    const char* keys;
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* title;
  } cases[] = {
      {"Alt+F", Qt::Key_F, Qt::AltModifier, "File"},
      {"Alt+N", Qt::Key_N, Qt::AltModifier, "Capture Now"},
      {"Alt+K", Qt::Key_K, Qt::AltModifier, "Capture Key"},
      {"Alt+C", Qt::Key_C, Qt::AltModifier, "Configuration"},
      {"Alt+H", Qt::Key_H, Qt::AltModifier, "Help"},
      {"F10", Qt::Key_F10, Qt::NoModifier, "File"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    key_stroke(focus_of(w), c.key, c.modifiers);
    EXPECT_EQ(opened(), c.title);
    close_menus(w);
    EXPECT_EQ(open_menu(), nullptr) << "Escape closes";
  }

  // Alt pressed and let go alone highlights the bar; Down opens its first menu, Right the
  // next one, Escape closes.
  QKeyEvent alt(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
  QApplication::sendEvent(focus_of(w), &alt);
  QKeyEvent alt_up(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
  QApplication::sendEvent(focus_of(w), &alt_up);
  pump(10);
  EXPECT_EQ(QApplication::focusWidget(), w.menuBar()) << "the bar takes the keys";
  key_stroke(focus_of(w), Qt::Key_Down);
  EXPECT_EQ(opened(), "File");
  key_stroke(open_menu(), Qt::Key_Right);
  pump_until([] { return menu_title(open_menu()) != "File"; }, 1000);
  EXPECT_EQ(menu_title(open_menu()), "Capture Now");
  close_menus(w);
  EXPECT_EQ(open_menu(), nullptr);
}

TEST_F(ComposeWindow, TheOpenMenusShowTheirKeysAndTheHelpItemsAmpersand) {
  TFormCompose& w = Open();
  activate(w);
  key_stroke(focus_of(w), Qt::Key_F, Qt::AltModifier);
  ASSERT_EQ(opened(), "File");
  QMenu* file = open_menu();
  const QImage shot = menu_picture(*file);
  const struct {
    const char* name;
    bool key;
  } rows[] = {
      {"New1", true},          {"Open1", true},      {"Save1", true}, {"SaveAs1", false},
      {"OutputImage2", true},  {"actSendAll", true}, {"Close1", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    QAction* action = w.Command(row.name);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(ink_in(shot, key_column(*file, action)) > 0, row.key);
  }
  close_menus(w);

  key_stroke(focus_of(w), Qt::Key_H, Qt::AltModifier);
  ASSERT_EQ(opened(), "Help");
  QMenu* help = open_menu();
  QAction* item = w.Command("menuHelp");
  EXPECT_GT(ink_in(menu_picture(*help), key_column(*help, item)), 0) << "F1";
  // "&&" shows one "&": the caption has more ink than with a blank in its place.
  const QRect caption = help->actionGeometry(item);
  const int32_t with = ink_in(menu_picture(*help), caption);
  const QString text = item->text();
  item->setText(QString(text).replace(QStringLiteral("&&"), QStringLiteral(" ")));
  const int32_t without = ink_in(menu_picture(*help), caption);
  item->setText(text);
  EXPECT_GT(with, without);
  close_menus(w);
}

TEST_F(ComposeWindow, TheCheckColumnTellsCheckedFromUnchecked) {
  TFormCompose& w = Open();
  activate(w);
  const struct {
    const char* menu;
    std::vector<std::string> items;  // empty: every item of the menu
  } menus[] = {
      {"menuConfiguration", {"OnCapInstrIM1", "StartwithWindows1"}},
      {"menuCaptureKey",
       {"ckeyAWindow", "ckeyAObject", "ckeyATransp", "ckeyIWindow", "ckeyIObject", "ckeyITransp", "ckeyDCurr", "ckeyDAll"}},
      {"menuCanvas", {}},
      {"menuToolbars", {}},
      {"menuPanels", {}},
      {"PopupMenu1", {"LockObject1", "UseReflection1", "IndividualReflection1"}},
  };
  for (const auto& m : menus) {
    SCOPED_TRACE(m.menu);
    QMenu* menu = w.findChild<QMenu*>(m.menu);
    ASSERT_NE(menu, nullptr);
    std::vector<QAction*> items;
    for (const std::string& name : m.items) items.push_back(w.Command(name.c_str()));
    if (items.empty())
      for (QAction* action : menu->actions())
        if (action->isCheckable()) items.push_back(action);
    EXPECT_FALSE(items.empty());
    for (QAction* action : items) {
      ASSERT_NE(action, nullptr);
      action->setVisible(true);  // the object menu shows some only for some objects
    }
    ASSERT_NE(popped(w, m.menu), nullptr);
    for (QAction* action : items) {
      SCOPED_TRACE(action->text().toStdString());
      EXPECT_TRUE(action->isCheckable());
      EXPECT_TRUE(check_column_shows_state(*menu, action));
    }
    menu->close();
    pump(10);
  }
}

// The File menu's pictures are kept once drawn, for every window. Its pixels at a window's
// first opening, at a later one and at the next window's first are those of the menu with
// every picture drawn anew, frame by frame, under the Default skin, a light and a dark one.
TEST_F(ComposeWindow, TheFileMenuShowsTheSamePixelsWithItsPicturesKept) {
  rSkin light("Light Test"), dark("Dark Test");
  light.Set(SKIN_MENU_BAR_ITEM, SKIN_PUSHED, 1, 0x00F0D8B0u);
  light.Set(SKIN_MENU_BAR_ITEM, SKIN_PUSHED, 2, 0x00E0B070u);
  dark.Set(SKIN_MENU_BAR_ITEM, SKIN_PUSHED, 1, 0x00603828u);
  dark.Set(SKIN_MENU_BAR_ITEM, SKIN_PUSHED, 2, 0x00402018u);
  dark.Set(SKIN_BUTTON, SKIN_NORMAL, 1, 0x00383030u);
  dark.Set(SKIN_BUTTON, SKIN_NORMAL, 2, 0x00201818u);
  const auto skinned = [](TFormCompose& w) -> TFormCompose& {
    w.ApplySkinColors(false);
    return w;
  };
  for (const rSkin& skin : {rSkin(), light, dark}) {
    SCOPED_TRACE(skin.name);
    skin_set_current(skin);
    QPixmapCache::clear();
    const std::vector<QImage> first = file_menu_frames(skinned(Open()), eMenuPictures::KEPT);
    const std::vector<QImage> later = file_menu_frames(*window, eMenuPictures::KEPT);
    const std::vector<QImage> drawn = file_menu_frames(*window, eMenuPictures::DRAWN);
    const std::vector<QImage> next = file_menu_frames(skinned(Open()), eMenuPictures::KEPT);
    ASSERT_GT(drawn.size(), 20u);
    const std::pair<const char*, const std::vector<QImage>*> passes[] = {
        {"first", &first}, {"later", &later}, {"next window's first", &next}};
    for (const auto& [name, frames] : passes) {
      ASSERT_EQ(frames->size(), drawn.size()) << name;
      size_t same = 0;
      while (same < drawn.size() && (*frames)[same] == drawn[same]) ++same;
      EXPECT_EQ(same, drawn.size()) << name << ": the frame that differs";
    }
  }
  skin_set_current(rSkin());
  ui_colors_set_defaults();
}

// From the canvas round again: the output panel at the right, the status bar, then (from the
// top) the tool bars, the scene panel at the left, the selectors, the tabs, the canvas.
TEST_F(ComposeWindow, TabGoesRoundFromTheCanvasOverWhatCanAct) {
  TFormCompose& w = Open();
  const rTabRound round = tab_round(w);
  ASSERT_FALSE(round.names.empty());
  EXPECT_EQ(round.names.front(), "mCanvas");
  const std::vector<std::string> in_order = {"mCanvas",   "OutIncr",       "QToolButton Canvas", "PanelTools",
                                             "PanelEdits", "PanelCapture", "Tabs1st",            "SceneProfiles",
                                             "qick0",      "selectBrowse", "selectSendTo",       "tabsMain"};
  size_t at = 0;
  for (const std::string& name : round.names)
    if (at < in_order.size() && name == in_order[at]) ++at;
  EXPECT_EQ(at, in_order.size()) << "stopped before " << (at < in_order.size() ? in_order[at] : "")
                                 << " in " << joined(round.names);
}

// The annotation tools bar from the keyboard: it starts on the tool in use, the arrows,
// Home and End move, Space and Return set the current tool's mode once, Tab leaves.
TEST_F(ComposeWindow, TheToolsBarTakesTheKeyboard) {
  TFormCompose& w = Open();
  make_active(w);
  auto* bar = Find<TQLNToolbar>("PanelTools");
  ASSERT_NE(bar, nullptr);
  TCaptureControl* canvas = Find<TCaptureControl>("mCanvas");
  ASSERT_EQ(canvas->Mode(), CM_EDIT);
  bar->setFocus(Qt::TabFocusReason);
  pump(10);
  cToolbarState& s = bar->ToolbarScene().state;
  ASSERT_NE(s.keyed, nullptr);
  EXPECT_EQ(s.keyed->CurrentHint(), "Edit Tool") << "the tool in use";
  const struct {
    int key;
    const char* keyed;
  } moves[] = {{Qt::Key_Right, "Pan Tool"},          {Qt::Key_Right, "Zoom Tool"}, {Qt::Key_End, "Magnifier Effect Tool"},
               {Qt::Key_Left, "Callout Tool"},       {Qt::Key_Home, "Edit Tool"},  {Qt::Key_Right, "Pan Tool"}};
  for (const auto& m : moves) {
    key_stroke(focus_of(w), m.key);
    EXPECT_EQ(s.keyed->CurrentHint(), m.keyed);
  }
  EXPECT_EQ(canvas->Mode(), CM_EDIT) << "moving sets no mode";
  key_stroke(focus_of(w), Qt::Key_Space);
  EXPECT_EQ(canvas->Mode(), CM_PAN);
  key_stroke(focus_of(w), Qt::Key_Right);
  key_stroke(focus_of(w), Qt::Key_Return);
  EXPECT_EQ(canvas->Mode(), CM_ZOOM);
  EXPECT_TRUE(s.keyed->down) << "the tool pressed once, not toggled back";
  key_stroke(focus_of(w), Qt::Key_Tab);
  EXPECT_FALSE(bar->hasFocus()) << "Tab leaves";
}
