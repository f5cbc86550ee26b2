// The object pages' shared rules (the locale lists, the memo's lines, "Fit") and the
// bounding-box page offscreen over the recording host: the memo and its keys, the alignment,
// the switches by role, the scales, the locale shown without a write, and "Fit".
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "capture/settings/com_embedded_files.h"
#include "designer/pages/edit_object_bbox.h"
#include "designer/window/com_designer_startup.h"
#include "elements/kinds/com_skins_textobject.h"
#include "framework/core/zef_base_lists.h"
#include "framework/render/text/zef_font.h"
#include "framework/text/zef_stored_text.h"
#include "framework/richtext/zef_complex_text.h"
#include "tests/designer/pages/com_page_fixture.h"
#include "tests/support/zef_test_render.h"

namespace {

using page_test::press_key;

// ---- the rules ----

TEST(ObjectLocales, BothListsAndTheirFallbacks) {
  // The argument puts "Autodetect Locale" in front; from there on the lists run alike, one place
  // apart. An entry at index i of the shorter list is at i + 1 of the longer one.
  const std::vector<rLocaleChoice> with = object_locale_items(true);
  const std::vector<rLocaleChoice> without = object_locale_items(false);
  ASSERT_GT(with.size(), 200u);
  EXPECT_EQ(with[0].caption, "Autodetect Locale");
  EXPECT_EQ(with[1].caption, "No Encoding");
  EXPECT_EQ(without[0].caption, "No Encoding");
  EXPECT_EQ(with.size(), without.size() + 1);
  // The entry is looked up by its caption in the shorter list, so the test does not depend on
  // where the table has it. It can't be 0, which is "No Encoding".
  int32_t us = -1;
  for (size_t i = 0; i < without.size(); ++i)
    if (without[i].caption == "English (United States) en-US") us = int32_t(i);
  ASSERT_GT(us, 0);

  const struct {
    const char *language, *country, *variant;
    // -1 is this table's own mark for "the en-US entry", whose index is known only at run time;
    // the loop turns it into us + 1 or us.
    int32_t with, without;  // the index selected; us: the entry of en-US
  } rows[] = {
      {"xxx", "xxx", "", 1, 0},  // "No Encoding"
      {"", "", "", 0, 0},        // nothing stored: autodetect, or the list's fallback
      {"en", "", "", 0, 0},      // a bare language is not offered
      {"zz", "ZZ", "", 0, 0},    // not in the table
      {"en", "US", "", -1, -1},  // the entry
  };
  for (const auto& row : rows) {
    const int32_t want_with = row.with < 0 ? us + 1 : row.with;
    const int32_t want_without = row.without < 0 ? us : row.without;
    EXPECT_EQ(object_locale_index(with, true, row.language, row.country, row.variant), want_with) << row.language;
    EXPECT_EQ(object_locale_index(without, false, row.language, row.country, row.variant), want_without)
        << row.language;
  }

  // Filled with "q" so that a code left unwritten would show: the choice of autodetection has to
  // empty all three strings.
  std::string language = "q", country = "q", variant = "q";
  object_locale_codes(with, true, 0, language, country, variant);
  EXPECT_EQ(language + "|" + country + "|" + variant, "||");
  // The same index means something else in the shorter list: 0 is "No Encoding" there and is
  // stored as the codes "xxx" and "xxx", with no variant.
  object_locale_codes(without, false, 0, language, country, variant);
  EXPECT_EQ(language + "|" + country + "|" + variant, "xxx|xxx|");
  object_locale_codes(without, false, us, language, country, variant);
  EXPECT_EQ(language + "|" + country + "|" + variant, "en|US|");
  object_locale_codes(with, true, 99999, language, country, variant);
  EXPECT_EQ(language + "|" + country + "|" + variant, "||") << "out of the list: the fallback";
}

TEST(ObjectMask, MemoLinesAndBack) {
  const struct {
    // The way back is not always the mask again: a bar at the end makes no extra line, so "A|"
    // shows as "A" and returns as "A". An empty line in the middle is kept, as "A||B" shows.
    const char *mask, *memo, *back;
  } rows[] = {
      {"Title|Sub", "Title\nSub", "Title|Sub"}, {"A|", "A", "A"},  {"", "", ""},
      {"A||B", "A\n\nB", "A||B"},               {"|", "", ""},     {"one", "one", "one"},
  };
  const cStoredTextPage& page = cStoredTextPage::System();
  for (const auto& row : rows) {
    EXPECT_EQ(object_memo_text(row.mask, page).toStdString(), row.memo) << row.mask;
    EXPECT_EQ(object_mask_text(QString::fromLatin1(row.memo), page), row.back) << row.mask;
  }
  // A carriage return with its line feed counts as one break and gives one bar, not two.
  EXPECT_EQ(object_mask_text("a\r\nb", page), "a|b");
  // In the locale's page, characters of any script; lines are cut between characters, so a
  // double-byte character whose second byte is "|" stays whole ("\x83\x7C" is Shift_JIS).
  const cStoredTextPage& japanese = cStoredTextPage::ForLocale("ja", "JP", "");
  // Both bars are the byte 7C. The first belongs to the character begun by 83, the second stands
  // alone and is the break, so the memo has two lines.
  EXPECT_EQ(object_memo_text("\x83\x7C|~($D55C)", japanese), QString::fromUtf8("ポ\n한"));
  EXPECT_EQ(object_mask_text(QString::fromUtf8("ポ\n한"), japanese), "\x83\x7C|~($D55C)");
  // A reference does not run across a line break: each line's characters get one of their own,
  // with the bar between them.
  EXPECT_EQ(object_mask_text(QString::fromUtf8("Текст\n漢字"), page), "~($422$435$43A$441$442)|~($6F22$5B57)");
  // 1 and 2 are shown as they are; the other values from 0 to 9, 3 among them, show as 3, the
  // centre.
  for (uint8_t align = 0; align < 10; ++align)
    EXPECT_EQ(object_align_shown(align), align == 1 || align == 2 ? align : 3) << int(align);
  std::string width = "w", height = "h";
  // Without a layout the result is false and both texts keep what they held, so a caller can leave
  // its fields alone.
  EXPECT_FALSE(object_fit_texts(nullptr, width, height));
  EXPECT_EQ(width + height, "wh");
  // A scale that is not a number shows as 1, one that is too large as the limit, and one in range
  // unchanged.
  EXPECT_EQ(object_scale_shown(NAN), 1);
  EXPECT_EQ(object_scale_shown(1e9), cnObjectScaleLimit);
  EXPECT_EQ(object_scale_shown(0.5), 0.5);
}

// ---- the page ----

struct BoxPage : page_test::PageOnEntry {
  // The properties go into the mark-up as given, so each caller names the type itself and
  // separates with semicolons.
  TEditObjectBBox& OpenBox(const std::string& properties) {
    return Open<TEditObjectBBox>("~{object <entry;name=me;" + properties + ">}");
  }
  rObject& Object() { return *object_of_entry(entry); }
  // The memo's text typed, then a key.
  static void TypeInMemo(QPlainTextEdit* memo, const QString& text) {
    // The events carry a text and no key code, so the memo inserts them at the caret. Nothing is
    // selected here: a test that wants to replace the text selects it first.
    for (QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(memo, &press);
    }
  }
  // The modifier decides what Return does in the memo: alone it adds a line, with Shift it applies
  // the text.
  static void Enter(QWidget* widget, Qt::KeyboardModifiers modifiers) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, modifiers, "\r");
    QApplication::sendEvent(widget, &press);
  }
};

TEST_F(BoxPage, TheMemoStoresItsLinesJoinedAndShowsThemAgain) {
  auto& page = OpenBox("type=TEXTBOX;x=1;y=2;dx=100;dy=50;mask=\"A|\"");
  EXPECT_EQ(page.MemoText()->toPlainText().toStdString(), "A") << "no empty last line";
  EXPECT_FALSE(page.TextApply()->isEnabled());
  EXPECT_EQ(host.Calls(), "");
  // The first key replaces the selected "A"; without this "Title" would be put in front of it.
  page.MemoText()->selectAll();
  TypeInMemo(page.MemoText(), "Title");
  Enter(page.MemoText(), Qt::NoModifier);
  TypeInMemo(page.MemoText(), "Sub");
  // Enter added a line and applied nothing.
  EXPECT_EQ(page.MemoText()->toPlainText().toStdString(), "Title\nSub");
  // The bar at the end is still there, although the memo never showed it: neither opening the page
  // nor typing has written the mask.
  EXPECT_EQ(Object().mask, "A|");
  EXPECT_TRUE(page.TextApply()->isEnabled());
  EXPECT_TRUE(page.HasPending());
  Enter(page.MemoText(), Qt::ShiftModifier);
  EXPECT_EQ(Object().mask, "Title|Sub");
  EXPECT_EQ(host.Calls(), "changed me");
  EXPECT_FALSE(page.TextApply()->isEnabled());

  auto& again = OpenBox("type=TEXTBOX;mask=\"Title|Sub\"");
  EXPECT_EQ(again.MemoText()->toPlainText().toStdString(), "Title\nSub");
}

TEST_F(BoxPage, AMemoPendingAtCloseIsWrittenOnce) {
  auto& page = OpenBox("type=NUMBBOX;mask=\"#\"");
  EXPECT_EQ(page.LbText()->text().toStdString(), "Numbering Mask      ");
  // The caret stands at the start after show.
  TypeInMemo(page.MemoText(), "7");
  // The local name hides the fixture's member, which is what has to be closed. The object is read
  // through the entry, so it can still be checked once the page is closed.
  property_page_close(this->page);
  // With the caret at the start, "7" goes in front of "#".
  EXPECT_EQ(Object().mask, "7#");
  EXPECT_EQ(host.Calls(), "changed me");
}

TEST_F(BoxPage, AlignmentShowsCentreForZeroAndStoresTheChoice) {
  auto& page = OpenBox("type=TEXTBOX;mask=\"a\"");
  // The stored 0 stays 0 while the centre action is checked: showing the page does not store the
  // alignment it displays.
  ASSERT_EQ(Object().align, 0);
  EXPECT_TRUE(page.AlignAction(3)->isChecked());
  EXPECT_FALSE(page.AlignAction(1)->isChecked());
  // The order makes each step a change, from 0 to 1, to 2, to 3, so one notice is due every time.
  const struct {
    uint8_t align;
  } rows[] = {{1}, {2}, {3}};
  for (const auto& row : rows) {
    page.AlignAction(row.align)->trigger();
    EXPECT_EQ(Object().align, row.align);
    // The choice is exclusive: the chosen action is checked and the other two are not.
    for (uint8_t other : {1, 2, 3}) EXPECT_EQ(page.AlignAction(other)->isChecked(), other == row.align);
    EXPECT_EQ(host.Calls(), "changed me");
  }
  EXPECT_TRUE(OpenBox("type=TEXTBOX;align=RIGHT").AlignAction(2)->isChecked());
}

TEST_F(BoxPage, TheToolBarShowsThePicturesTheDesignerCarriesWithTheHintsAsTips) {
  const struct {
    // 0 and 9 are not alignments but marks of this table, which the function "item" below turns
    // into the apply and "Fit" actions.
    uint8_t align;  // 0: apply, 9: "Fit"
    const char *caption, *hint;
    QPoint probe;  // a pixel of the picture, opaque
    QRgb colour;
  } rows[] = {
      {1, "Left", "Align Left", {8, 4}, qRgb(0x34, 0x49, 0x5e)},
      {3, "Center", "Align Center", {8, 4}, qRgb(0x34, 0x49, 0x5e)},
      {2, "Right", "Align Right", {8, 4}, qRgb(0x34, 0x49, 0x5e)},
      {0, "Apply", "Apply changes (Shift+ENTER)", {8, 4}, qRgb(0x4a, 0x8f, 0x3c)},
      {9, "Fit", "Fit", {8, 5}, qRgb(0xdc, 0xe9, 0xfa)},
  };
  // Each channel may be off by 3, which forgives rounding when the picture is drawn. Alpha is
  // compared too, so a transparent pixel does not match an opaque colour.
  const auto near = [](QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 3 && std::abs(qGreen(a) - qGreen(b)) <= 3 &&
           std::abs(qBlue(a) - qBlue(b)) <= 3 && std::abs(qAlpha(a) - qAlpha(b)) <= 3;
  };
  const auto item = [](TEditObjectBBox& page, uint8_t align) {
    return align == 0 ? page.TextApply() : align == 9 ? page.Fit() : page.AlignAction(align);
  };
  // Without the pictures the items show their captions; with what the designer registers
  // at start, the pictures. Caption and hint stay the action's either way.
  resources_release();
  for (const bool pictures : {false, true}) {
    // The count returned must be the length of the list, so a picture that could not be registered
    // fails here and not as a missing icon later.
    if (pictures) EXPECT_EQ(embedded_names_register(cnDesignerImageListNames), cnDesignerImageListNameCount);
    auto& page = OpenBox("type=TEXTBOX;mask=\"a\"");
    int32_t right = 0;
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(row.caption) + (pictures ? " with pictures" : " without"));
      QToolButton* button = page.ItemButton(item(page, row.align));
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(button->toolButtonStyle(), pictures ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextOnly);
      EXPECT_EQ(button->text().toStdString(), row.caption);
      EXPECT_EQ(button->toolTip().toStdString(), row.hint);
      // The right edge is taken in the page's coordinates, and the largest one is kept. Both
      // passes check it, because captions and pictures differ in width.
      right = std::max(right, button->mapTo(&page, QPoint(button->width(), 0)).x());
      if (!pictures) continue;
      const QImage picture = button->icon().pixmap(QSize(16, 16)).toImage();
      // The probes below are positions in a picture 16 pixels wide, so another size ends the test
      // before a pixel is read.
      ASSERT_EQ(picture.width(), 16);
      EXPECT_TRUE(near(picture.pixel(row.probe), row.colour)) << std::hex << picture.pixel(row.probe);
      // A clear corner shows that the picture brings no background of its own.
      EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
    }
    EXPECT_LE(right, 286) << "every item within the pane";
  }
  // The page of the last pass, so its buttons carry pictures.
  auto& page = *static_cast<TEditObjectBBox*>(this->page.get());
  // The alignment pictures differ where their lines end.
  const QImage left = page.ItemButton(page.AlignAction(1))->icon().pixmap(QSize(16, 16)).toImage();
  const QImage centre = page.ItemButton(page.AlignAction(3))->icon().pixmap(QSize(16, 16)).toImage();
  // At this point near the left edge the left-aligned picture has a line, while the centred one is
  // still empty.
  EXPECT_GT(qAlpha(left.pixel(2, 7)), 250);
  EXPECT_EQ(qAlpha(centre.pixel(2, 7)), 0);
  // A disabled item draws its picture lighter.
  ASSERT_FALSE(page.TextApply()->isEnabled());
  // Nothing was typed, so the apply action is disabled, as just asserted. Its colour is that of
  // the fourth row, which ties this check to the order of the table.
  const QImage greyed = page.TextApply()->icon().pixmap(QSize(16, 16), QIcon::Disabled).toImage();
  EXPECT_FALSE(near(greyed.pixel(rows[3].probe), rows[3].colour));
  // Leaves the process without pictures, as the test's first pass had it, so later tests do not
  // depend on this one.
  resources_release();
}

TEST_F(BoxPage, SwitchCaptionsByRole) {
  const struct {
    const char* role;
    // The captions follow the order of the boxes array: the same check box serves several roles
    // and changes its caption. The first one is about scaling for a SHAPEBOX and about the
    // thumbnail for a THUMBBOX.
    const char *first, *second, *third;  // null: hidden
    bool text;
  } rows[] = {
      {"SHAPEBOX", "Allow only proportional scaling", "Autoshift on X Axis", "Autoshift on Y Axis", false},
      {"THUMBBOX", "Use Lossless Thumbnail", "Use Solid Listing Background", nullptr, false},
      {"TEXTBOX", nullptr, nullptr, nullptr, true},
      {"NUMBBOX", nullptr, nullptr, nullptr, true},
  };
  for (const auto& row : rows) {
    auto& page = OpenBox(std::string("type=") + row.role + ";onpath=yes");
    QCheckBox* boxes[3] = {page.OnlyProp(), page.UseSolid(), page.NoThumb()};
    const char* captions[3] = {row.first, row.second, row.third};
    for (int32_t i = 0; i < 3; ++i) {
      // Visibility is asked relative to the page, so the answer depends on the widgets inside it
      // and not on whether the page's own window is up.
      EXPECT_EQ(boxes[i]->isVisibleTo(&page), captions[i] != nullptr) << row.role << i;
      if (captions[i]) EXPECT_EQ(boxes[i]->text().toStdString(), captions[i]) << row.role;
    }
    EXPECT_EQ(page.PanelText()->isVisibleTo(&page), row.text) << row.role;
    EXPECT_EQ(page.TextLocale()->isVisibleTo(&page), row.text) << row.role;
    EXPECT_EQ(page.BtSc11()->isVisibleTo(&page), row.text) << row.role;
    if (!row.text) {
      // The mark-up's "onpath=yes" is what this switch shows, whatever its caption says in the
      // role.
      EXPECT_TRUE(page.OnlyProp()->isChecked()) << row.role;
      // The mark-up does not name the second switch, so one click has to set it to 1 and give one
      // notice.
      page.UseSolid()->click();
      EXPECT_EQ(Object().solid, 1) << row.role;
      EXPECT_EQ(host.Calls(), "changed me") << row.role;
    }
  }
}

TEST_F(BoxPage, ShowGivesMissingValuesZeroAndWritesNoLocale) {
  const struct {
    // The last two rows hold codes the list does not offer. The page falls back to "Autodetect
    // Locale" on screen, and the element must keep its codes as written, "zz", "QQ" and "x"
    // included.
    const char *codes, *shown;
  } rows[] = {
      {"lang=\"xxx\";cntr=\"xxx\"", "No Encoding"},
      {"lang=\"\";cntr=\"\"", "Autodetect Locale"},
      {"lang=\"en\";cntr=\"\"", "Autodetect Locale"},
      {"lang=\"zz\";cntr=\"QQ\";vrnt=\"x\"", "Autodetect Locale"},
  };
  for (const auto& row : rows) {
    auto& page = OpenBox(std::string("type=TEXTBOX;") + row.codes);
    EXPECT_EQ(page.TextLocale()->currentText().toStdString(), row.shown) << row.codes;
    EXPECT_NE(Element().find(row.codes), std::string::npos) << Element();
    // The mark-up leaves these five out; they show "0", and that zero is not reported as a change.
    for (const char* name : {"valX", "valY", "valDX", "valDY", "valAn"}) EXPECT_EQ(Field(name).Text(), "0") << name;
    EXPECT_EQ(host.Calls(), "") << row.codes;
  }
  auto& page = OpenBox("type=TEXTBOX");
  // Choosing an entry does write: language and country are stored together, with one notice for
  // both.
  page.TextLocale()->setCurrentIndex(page.TextLocale()->findText("English (United States) en-US"));
  EXPECT_EQ(Object().lang + "-" + Object().cntr, "en-US");
  EXPECT_EQ(host.Calls(), "changed me");
}

TEST_F(BoxPage, OneToOneAtOneTellsNobodyAndScalesAreHeld) {
  auto& page = OpenBox("type=TEXTBOX;scx=1;scy=1");
  page.ScaleOneToOne();
  EXPECT_EQ(host.Calls(), "");
  // Set on the object directly and not through the page, so the host has heard nothing yet and the
  // notice below comes from the reset alone.
  Object().scx = 2;
  page.ScaleOneToOne();
  EXPECT_EQ(Object().scx, 1);
  EXPECT_EQ(host.Calls(), "changed me");
  // A scale applies as soon as its value changes, without Return.
  page.ValScY()->setValue(2.5);
  EXPECT_EQ(Object().scy, 2.5);
  EXPECT_EQ(host.Calls(), "changed me");
}

TEST_F(BoxPage, FitTakesTheLayoutAndDoesNothingWithoutOne) {
  auto& page = OpenBox("type=TEXTBOX;x=0;y=0;dx=10;dy=10;mask=\"Wide text|two\"");
  // The box has not been drawn, so there is no layout to measure: "Fit" leaves the width at 10 and
  // tells nobody.
  page.Fit()->trigger();
  EXPECT_EQ(Field("valDX").Text(), "10");
  EXPECT_EQ(host.Calls(), "");

  zef_test::rCanvas canvas(300, 200);
  cFontWinTT font;
  font.Select("DejaVu Sans", 0, 16);
  canvas.rs.SetFont(&font);
  // Drawing is what gives the object its layout, so it has to come before the second "Fit", with a
  // font selected.
  Object().DrawTextBox(&canvas.rs, tool.get(), nullptr, nullptr, nullptr);
  ASSERT_NE(Object().rich, nullptr);
  const double width = Object().rich->Width();
  // The height expected is the layout's less one line spacing, plus 3: a layout of 40 with a
  // spacing of 18 would give 25.
  const double height = Object().rich->Height() - Object().rich->LineSpacing() + 3;
  page.Fit()->trigger();
  // The fields hold text, so the numbers are compared within 0.01.
  EXPECT_NEAR(std::stod(Field("valDX").Text()), width, 0.01);
  EXPECT_NEAR(std::stod(Field("valDY").Text()), height, 0.01);
  EXPECT_NEAR(Object().DX(), width, 0.01);
  // Rules out a fit that changed nothing: the text has to be wider than the 10 the box started
  // with.
  EXPECT_GT(Object().DX(), 10);
  // Width and height change together and give one notice, not two.
  EXPECT_EQ(host.Calls(), "changed me");
}

}  // namespace
