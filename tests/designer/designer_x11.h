// The fixture of test_designer's tests on a real X display (the suite OnX11, which ctest runs
// under Xvfb as designer.x11): openbox serving, XTest to type and point with, and a user's
// folders of the test's own; for the property pages, a pane window that docks a page as the
// designer does. Each test skips under the offscreen platform. One suite takes one fixture
// class, so the window's and the pages' X11 tests share this one.
//
// Include it last: its X11 headers define macros (None, KeyPress ...) that other headers use
// as names.
#pragma once

#include <QApplication>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "capture/settings/com_installs.h"
#include "controls/scenes/qln_commons_ui.h"
#include "designer/model/com_app_commons.h"
#include "designer/pages/edit_obj_matrix.h"
#include "designer/pages/property_pages.h"
#include "designer/window/com_designer_startup.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_windows.h"
#include "tests/controls/qln_test_x11.h"
#include "tests/designer/pages/com_recording_page_host.h"
#include "tests/designer/window/com_designer_units.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_env.h"
#include "tests/capture/screen/zef_test_desktop.h"

// A window with the edit pane: the page docked in a scroll area 286 pixels wide, coloured
// as the designer colours its pages.
class cPaneWindow {
public:
  explicit cPaneWindow(std::unique_ptr<TEditObjBase> page) {
    window.setWindowTitle("Property Page");
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    pane = new QScrollArea(&window);
    pane->setFrameShape(QFrame::NoFrame);
    pane->setWidgetResizable(true);
    pane->setFixedWidth(286);
    widget_set_background(page.get(), gUIColorPanel);
    page->setMinimumHeight(page->height());
    pane->setWidget(page.release());
    column->addWidget(pane);
    window.resize(286, pane->widget()->minimumHeight() + 10);
    window.move(200, 150);
  }
  ~cPaneWindow() {
    std::unique_ptr<TEditObjBase> page(static_cast<TEditObjBase*>(pane->takeWidget()));
    property_page_close(page);
  }
  template <class T>
  T& Page() const {
    return *static_cast<T*>(pane->widget());
  }

  QWidget window;
  QScrollArea* pane = nullptr;
};

// Holds a docked page's window for a test.
struct cPageWindowHolder {
  std::unique_ptr<cPaneWindow> pane;
};

// Tab until the widget has the focus; false when it does not within tries.
inline bool tab_to(qln_test::cX11Input& input, const QWidget* widget, int32_t tries = 6) {
  for (int32_t i = 0; i < tries; ++i) {
    if (QApplication::focusWidget() == widget) return true;
    input.Key("Tab");
    qln_test::pump_until([&] { return QApplication::focusWidget() == widget; }, 300);
  }
  return QApplication::focusWidget() == widget;
}

struct OnX11 : ::testing::Test, cDesignerFolders {
  void SetUp() override {
    if (!qln_test::on_x11()) GTEST_SKIP() << "needs an X display";
    if (!zef_test::desktop_openbox()->Usable()) GTEST_SKIP() << "openbox is not installed";
    if (!input.Usable()) GTEST_SKIP() << "no XTest";
  }
  void TearDown() override { matrix_page_clipboard_clear(); }
  void Type(const char* keys) {
    for (const char* key = keys; *key; ++key) input.Key(std::string(1, *key).c_str());
    input.Sync();
    qln_test::pump(150);
  }
  void Press(const char* key) {
    input.Key(key);
    input.Sync();
    qln_test::pump(150);
  }
  // Any text, character by character.
  void TypeText(const std::string& text) {
    input.Type(text);
    input.Sync();
    qln_test::pump(150);
  }

  // Tab visits each widget in turn (from the one that has the focus); false at the first
  // that the focus does not reach next.
  bool TabThrough(std::initializer_list<const QWidget*> widgets) {
    for (const QWidget* widget : widgets)
      if (!tab_to(input, widget, 1)) return false;
    return true;
  }
  // The page the table makes for the entry of that name, docked and shown, its first field
  // clicked into.
  template <class T>
  T& Dock(cPageWindowHolder& holder, page_test::cCountingTool& tool, const char* name,
          const std::function<QWidget*(T&)>& first) {
    rDrawEntry* entry = page_test::entry_named(tool.List(), name);
    auto created = property_page_create(entry, tool.List(), host);
    EXPECT_TRUE(created);
    host.Attach(*created, tool, entry);
    holder.pane = std::make_unique<cPaneWindow>(std::move(created));
    auto& page = holder.pane->Page<T>();
    host.owner = &holder.pane->window;
    QWidget* target = first(page);
    EXPECT_TRUE(qln_test::show_for_input(input, holder.pane->window, *target));
    input.Click();
    EXPECT_TRUE(qln_test::pump_until([&] { return QApplication::focusWidget() == target; }));
    qln_test::pump(200);
    return page;
  }
  // The same for a page over a list of entries, in a pane of that height, once its list is
  // built.
  template <class T>
  T& DockList(cPageWindowHolder& holder, page_test::cCountingTool& tool, const char* name, int32_t height,
              const std::function<QWidget*(T&)>& first) {
    T& page = Dock<T>(holder, tool, name, first);
    holder.pane->window.resize(286, height);
    EXPECT_TRUE(qln_test::pump_until([&] { return !page.BuildPending(); }, 3000));
    qln_test::pump(200);
    return page;
  }

  qln_test::cX11Input input;
  // The pages' host, for the tests of property pages.
  page_test::cRecordingPageHost host;
};
