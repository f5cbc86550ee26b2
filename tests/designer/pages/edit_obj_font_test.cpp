// The text font page offscreen over the recording host with the pinned test fonts: the
// face and the switches at once, the size after the pause, what a stored font shows.
#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>

#include <gtest/gtest.h>

#include <string>

#include "designer/pages/edit_obj_font.h"
#include "elements/kinds/com_skins_font.h"
#include "framework/render/text/zef_font.h"
#include "tests/designer/pages/com_number_row_probe.h"
#include "tests/designer/pages/com_page_fixture.h"

namespace {

using namespace page_test;

struct FontObjPage : PageOnEntry {
  TEditObjFont& OpenFont(const char* face = "DejaVu Sans", const char* size = "12", const char* attr = "") {
    return Open<TEditObjFont>(std::string("~{font <face=\"") + face + "\";size=" + size + attr + ";name=me>}");
  }
  int Row(const char* family) const {
    return static_cast<TEditObjFont&>(*page).FontFace()->findText(family, Qt::MatchFixedString);
  }
};

TEST_F(FontObjPage, AStoredFontShowsAsItDrawsAndShowingWritesNothing) {
  // face, size -> face shown, size shown
  const struct {
    const char* face;
    const char* size;
    const char* shown_face;
    double shown_size;
  } rows[] = {
      {"DejaVu Sans", "12", "DejaVu Sans", 12},     {"Arial", "10.5", "Liberation Sans", 10},
      {"Arial", "11.5", "Liberation Sans", 12},     {"Made-Up Face 4711", "-5", "", 0},
      {"DejaVu Serif", "100000", "DejaVu Serif", 999},
  };
  for (const auto& row : rows) {
    auto& page = OpenFont(row.face, row.size);
    const std::string before = Element();
    EXPECT_EQ(page.FontFace()->currentText().toStdString(), row.shown_face) << row.face;
    EXPECT_EQ(page.FontSize().Spin()->value(), row.shown_size) << row.size;
    EXPECT_EQ(Element(), before);
    EXPECT_EQ(host.Calls(), "");
    // Closing an untouched page leaves the font as it was.
    property_page_close(this->page);
    EXPECT_EQ(Element(), before);
    EXPECT_EQ(host.Calls(), "");
  }
}

TEST_F(FontObjPage, AFaceAppliesAtOnceAndOnlyWhenItIsAnother) {
  auto& page = OpenFont("Arial");
  // The row already shown picked again is no change; another row writes its family at once.
  page.FontFace()->setCurrentIndex(Row("Liberation Sans"));
  EXPECT_EQ(host.Calls(), "");
  EXPECT_EQ(page.Element()->face, "Arial");
  page.FontFace()->setCurrentIndex(Row("DejaVu Serif"));
  EXPECT_EQ(host.Calls(), "changed me");
  EXPECT_EQ(page.Element()->face, "DejaVu Serif");
  EXPECT_NE(Element().find("face=\"DejaVu Serif\""), std::string::npos) << Element();
  EXPECT_FALSE(page.HasPending());
}

TEST_F(FontObjPage, BoldAndItalicToggleApartEachNotifying) {
  auto& page = OpenFont("DejaVu Sans", "12", ";attr=[ITALIC]");
  EXPECT_FALSE(page.FontBold()->isChecked());
  EXPECT_TRUE(page.FontItalics()->isChecked());
  // (item) -> attr after, each click notified
  const struct {
    QAction* item;
    uint8_t attr;
  } clicks[] = {{page.FontBold(), TEXT_BOLD | TEXT_ITALIC},
                {page.FontItalics(), TEXT_BOLD},
                {page.FontBold(), 0},
                {page.FontItalics(), TEXT_ITALIC}};
  for (const auto& click : clicks) {
    click.item->trigger();
    EXPECT_EQ(page.Element()->attr, click.attr);
    EXPECT_EQ(page.FontBold()->isChecked(), (click.attr & TEXT_BOLD) != 0);
    EXPECT_EQ(page.FontItalics()->isChecked(), (click.attr & TEXT_ITALIC) != 0);
    EXPECT_EQ(host.Calls(), "changed me");
  }
  // The keys work while the focus is anywhere in the page, and only there.
  EXPECT_EQ(page.FontBold()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_B));
  EXPECT_EQ(page.FontItalics()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));
  EXPECT_EQ(page.FontBold()->shortcutContext(), Qt::WidgetWithChildrenShortcut);
  EXPECT_TRUE(page.actions().contains(page.FontBold()));
}

TEST_F(FontObjPage, TheSizeWritesAfterThePauseOrOnEnterAndAHalfStaysUntilChanged) {
  auto& page = OpenFont("DejaVu Sans", "10.5");
  EXPECT_EQ(page.FontSize().Spin()->value(), 10);
  // The number it shows, typed again, keeps 10.5.
  type_number(page.FontSize(), "10");
  press_enter(page.FontSize());
  EXPECT_EQ(page.Element()->size, 10.5);
  EXPECT_EQ(host.Calls(), "");
  type_number(page.FontSize(), "14");
  tick(page, 4);
  EXPECT_EQ(page.Element()->size, 10.5);
  tick(page, 1);
  EXPECT_EQ(page.Element()->size, 14);
  EXPECT_EQ(host.Calls(), "changed me");
  type_number(page.FontSize(), "16");
  press_enter(page.FontSize());
  EXPECT_EQ(page.Element()->size, 16);
  EXPECT_EQ(host.Calls(), "changed me");
  // A size pending when the page closes is written once.
  type_number(page.FontSize(), "20");
  property_page_close(this->page);
  EXPECT_EQ(entry->Element() ? static_cast<rObjFont*>(entry->Element())->size : 0, 20);
  EXPECT_EQ(host.Calls(), "changed me");
}

}  // namespace
