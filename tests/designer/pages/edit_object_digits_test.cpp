// The time digits page offscreen over the recording host: the system's locale given to an
// element without a language (written and told once), the list without an autodetect row,
// and the style section trading "Text on Path" for "Transformations".
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

#include <gtest/gtest.h>

#include <string>

#include "designer/pages/edit_object_digits.h"
#include "elements/kinds/com_skins_textobject.h"
#include "tests/designer/pages/com_page_fixture.h"

namespace {

using page_test::enter_reference;

// The tests open a time digits element from script text, work the page's controls, and check three
// things in step: what the page shows, what the element's object and text hold, and what the
// recording host was told. Reading host.Calls() also empties the record, so each expectation
// covers only the steps since the last one. The style test builds on its own earlier steps and
// can't be reordered.
struct DigitsPage : page_test::PageOnEntry {
  TEditObjectDigits& OpenDigits(const std::string& properties, const std::string& before = "") {
    return Open<TEditObjectDigits>(before + "~{object <entry;name=me;type=DIGITS;" + properties + ">}");
  }
  rObject& Object() { return *object_of_entry(entry); }
};

TEST_F(DigitsPage, AnElementWithoutALanguageTakesTheSystemsOnce) {
  std::string language, country, variant;
  // The expected codes come from the system, so the test holds under any locale. An empty language
  // would match almost anything below, hence the assertion.
  locale_default_to_system(language, country, variant);
  ASSERT_FALSE(language.empty());
  auto& page = OpenDigits("mask=\"HH:MM\"");
  EXPECT_EQ(page.LbText()->text().toStdString(), "Time Display Mask");
  EXPECT_EQ(Object().lang, language);
  EXPECT_EQ(Object().cntr, country);
  EXPECT_NE(Element().find("lang=\"" + language + "\""), std::string::npos) << Element();
  EXPECT_EQ(host.Calls(), "changed me");
  EXPECT_EQ(tool->depth, 0);
  // "No Encoding" is row 0 here; on the date page, which has the autodetect row, it is row 1.
  EXPECT_EQ(page.TextLocale()->itemText(0).toStdString(), "No Encoding");
  EXPECT_EQ(page.TextLocale()->findText("Autodetect Locale"), -1);
  // Opened again, it holds the locale: nothing more is written.
  OpenDigits("mask=\"HH:MM\";lang=\"" + language + "\";cntr=\"" + country + "\"");
  EXPECT_EQ(host.Calls(), "");
}

TEST_F(DigitsPage, LocalesTheListCannotShowStayStored) {
  const struct {
    const char *codes, *shown;
  } rows[] = {
      {"lang=\"xxx\";cntr=\"xxx\"", "No Encoding"},
      {"lang=\"de\";cntr=\"\"", "No Encoding"},
      {"lang=\"de\";cntr=\"DE\"", "German (Germany) de-DE"},
  };
  for (const auto& row : rows) {
    auto& page = OpenDigits(row.codes);
    // "de" without a country matches no row, so the list falls back to "No Encoding" while the
    // element keeps "de".
    EXPECT_EQ(page.TextLocale()->currentText().toStdString(), row.shown) << row.codes;
    EXPECT_NE(Element().find(row.codes), std::string::npos) << Element();
    EXPECT_EQ(host.Calls(), "") << row.codes;
  }
}

TEST_F(DigitsPage, DigitalStylesTradeThePathForTheTransformation) {
  auto& page = OpenDigits("lang=\"xxx\";cntr=\"xxx\";style=FONT;onpath=yes",
                          "~[draw_path <entry;name=p>]~{moveto <x=0;y=0>}~{lineto <x=9;y=0>}~]~[matrix <entry;name=m>]~{rotate <angle=45>}~]");
  EXPECT_TRUE(page.UseOnPath()->isVisibleTo(&page));
  EXPECT_TRUE(page.UseOnPath()->isChecked());
  EXPECT_TRUE(page.PathPanel()->isVisibleTo(&page));
  EXPECT_FALSE(page.LbTrans()->isVisibleTo(&page));

  // A changed index emits the combo's signal, so this takes the same way as a choice by hand.
  page.UseStyle()->setCurrentIndex(DIGIT_NDIGIT);
  EXPECT_EQ(Object().style, DIGIT_NDIGIT);
  EXPECT_EQ(host.Calls(), "changed me");
  EXPECT_FALSE(page.UseOnPath()->isVisibleTo(&page));
  EXPECT_FALSE(page.PathPanel()->isVisibleTo(&page));
  EXPECT_TRUE(page.LbTrans()->isVisibleTo(&page));
  EXPECT_TRUE(page.PathTrans()->Combo()->isVisibleTo(&page));
  EXPECT_EQ(page.PathTrans()->Combo()->count(), 1);
  // Hiding the controls leaves onpath at 1, which is why the box is found checked when the style
  // returns to FONT.
  EXPECT_EQ(Object().onpath, 1) << "the flag is kept";

  EXPECT_TRUE(enter_reference(*page.PathTrans(), "m", -1));
  EXPECT_NE(Object().transform, nullptr);
  EXPECT_EQ(page.PathTrans()->Color(), CLR_GREEN);
  EXPECT_EQ(host.Calls(), "changed me");
  // "p" exists but is a path, so entering it drops the matrix "m" held before. That loss is a
  // change, and the host hears of it.
  EXPECT_TRUE(enter_reference(*page.PathTrans(), "p", -1));
  EXPECT_EQ(Object().transform, nullptr) << "a path is no matrix";
  EXPECT_EQ(page.PathTrans()->Color(), CLR_GRAY);
  EXPECT_EQ(host.Calls(), "changed me");

  page.UseStyle()->setCurrentIndex(DIGIT_FONT);
  EXPECT_TRUE(page.UseOnPath()->isVisibleTo(&page));
  EXPECT_TRUE(page.UseOnPath()->isChecked());
  EXPECT_TRUE(page.PathPanel()->isVisibleTo(&page));
  EXPECT_FALSE(page.LbTrans()->isVisibleTo(&page));
  EXPECT_EQ(host.Calls(), "changed me");
}

TEST_F(DigitsPage, TheStoredStyleAgainTellsNobody) {
  auto& page = OpenDigits("lang=\"xxx\";cntr=\"xxx\";style=IDIGIT");
  EXPECT_EQ(page.UseStyle()->currentIndex(), DIGIT_IDIGIT);
  // The signal is emitted by hand because Qt sends none when the index stays the same.
  page.UseStyle()->currentIndexChanged(DIGIT_IDIGIT);
  EXPECT_EQ(host.Calls(), "");
}

}  // namespace
