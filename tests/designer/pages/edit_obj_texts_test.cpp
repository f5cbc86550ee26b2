// Texts of any script in the pages' fields, offscreen over the recording host: what a user
// types is stored in the element's page (its locale's code page, each run of characters the
// page lacks one reference) and shown again as typed; names keep their rule and the refusal
// shows the name as typed.
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <string>

#include "designer/pages/edit_obj_base.h"
#include "designer/pages/edit_object_bbox.h"
#include "designer/pages/property_pages.h"
#include "elements/kinds/com_skins_event.h"
#include "elements/kinds/com_skins_string.h"
#include "elements/kinds/com_skins_textobject.h"
#include "elements/model/com_skins_variable.h"
#include "tests/designer/pages/com_page_fixture.h"

namespace {

using page_test::press_key;

// Each character of the text as a key, over what the edit held.
void type_characters(QWidget* edit, const QString& text) {
  if (auto* line = qobject_cast<QLineEdit*>(edit)) line->selectAll();
  if (auto* memo = qobject_cast<QPlainTextEdit*>(edit)) memo->selectAll();
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(edit, &press);
  }
}

struct PageTexts : page_test::PageOnEntry {
  QLineEdit* Edit(const char* name) {
    auto* edit = page->findChild<QLineEdit*>(name);
    EXPECT_NE(edit, nullptr) << name;
    return edit;
  }
};

TEST_F(PageTexts, EveryCharacterTypedIsStoredAndShownAgain) {
  const struct {
    const char* name;
    std::string document;
    const char* edit;
    const char* typed;
    std::string (*stored)(rDrawEntry& entry);
    const char* expected;
  } rows[] = {
      {"a string's text in its locale", "~[draw_string <entry;name=me;text=\"\";lang=\"ru\";cntr=\"RU\">]~]", "valText",
       "Привет 漢字 ✓", [](rDrawEntry& e) { return string_of_entry(&e)->text; },
       "\xCF\xF0\xE8\xE2\xE5\xF2 ~($6F22$5B57) ~($2713)"},
      {"a time zone label in its locale", "~{object <entry;name=me;type=TZONE;lang=\"ru\";cntr=\"RU\">}", "valText",
       "Время 漢", [](rDrawEntry& e) { return object_of_entry(&e)->mask; }, "\xC2\xF0\xE5\xEC\xFF ~($6F22)"},
      {"a date mask of the default locale", "~{object <entry;name=me;type=DATE;lang=\"en\";cntr=\"US\">}", "valText",
       "Пн DD", [](rDrawEntry& e) { return object_of_entry(&e)->mask; }, "~($41F$43D) DD"},
      {"a variable's text", "~<#me:text=\"a\">", "valY1", "Текст 漢字",
       [](rDrawEntry& e) { return variable_of_entry(&e)->Text(); }, "~($422$435$43A$441$442) ~($6F22$5B57)"},
      {"an event's text", "~{event <entry;name=me;CDownDate=\"14.03.2026\";CDownTime=\"08:30:15\">}", "cdwnBefore",
       "скоро ✓", [](rDrawEntry& e) { return static_cast<rObjEvent*>(e.Element())->countdown.text_before; },
       "~($441$43A$43E$440$43E) ~($2713)"},
      {"a group's info text", "~[foreach<group;name=me;type=DATE>]~]", "infoText", "Инфо",
       [](rDrawEntry& e) { return e.Group()->info_text; }, "~($418$43D$444$43E)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Open<TEditObjBase>(row.document);
    QLineEdit* edit = Edit(row.edit);
    ASSERT_NE(edit, nullptr);
    type_characters(edit, QString::fromUtf8(row.typed));
    press_key(edit, Qt::Key_Return);
    EXPECT_EQ(row.stored(*entry), row.expected);
    EXPECT_NE(host.Calls(), "");
    // A page shown again on the element shows the characters typed.
    property_page_close(page);
    page = property_page_create(entry, tool->List(), host);
    host.Attach(*page, *tool, entry);
    page->show();
    ASSERT_NE(Edit(row.edit), nullptr);
    EXPECT_EQ(Edit(row.edit)->text(), QString::fromUtf8(row.typed));
    EXPECT_EQ(host.Calls(), "");
  }
}

TEST_F(PageTexts, ATextBoxsDefaultTextKeepsItsCharactersInAnotherLocale) {
  Open<TEditObjectBBox>("~{object <entry;name=me;type=TEXTBOX;dx=100;dy=50;mask=\"\";lang=\"ru\";cntr=\"RU\">}");
  auto& box = static_cast<TEditObjectBBox&>(*page);
  type_characters(box.MemoText(), QString::fromUtf8("Текст 漢字"));
  QKeyEvent apply(QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier, "\r");
  QApplication::sendEvent(box.MemoText(), &apply);
  const rObject& object = *object_of_entry(entry);
  EXPECT_EQ(object.mask, "\xD2\xE5\xEA\xF1\xF2 ~($6F22$5B57)");
  EXPECT_EQ(host.Calls(), "changed me");
  // Another locale stores the same characters in its own page.
  box.TextLocale()->setCurrentIndex(box.TextLocale()->findText("English (United States) en-US"));
  EXPECT_EQ(object.mask, "~($422$435$43A$441$442) ~($6F22$5B57)");
  EXPECT_EQ(box.MemoText()->toPlainText(), QString::fromUtf8("Текст 漢字"));
  EXPECT_EQ(host.Calls(), "changed me");
  // Lines are cut between characters: "ポ" is "\x83|" in Shift_JIS.
  Open<TEditObjectBBox>("~{object <entry;name=me;type=TEXTBOX;mask=\"\x83||\x83|\";lang=\"ja\";cntr=\"JP\">}");
  EXPECT_EQ(static_cast<TEditObjectBBox&>(*page).MemoText()->toPlainText(), QString::fromUtf8("ポ\nポ"));
}

TEST_F(PageTexts, NamesInAnotherScriptAreRefusedAndShownAsTyped) {
  Open<TEditObjBase>("~[draw_path <entry;name=p>]~{moveto <x=0;y=0>}~{lineto <x=9;y=0>}~]"
                     "~[draw_string <entry;name=me;text=\"a\";onpath=yes;path1=\"p\">]~]");
  // The element's name and a reference to a path.
  for (const bool reference : {false, true}) {
    SCOPED_TRACE(reference ? "the path" : "the name");
    auto* combo = reference ? page->findChild<QComboBox*>("pathRef1") : nullptr;
    QLineEdit* edit = reference ? combo->lineEdit() : Edit("txName");
    type_characters(edit, QString::fromUtf8("名前"));
    // The combo box hands Return on to its edit.
    press_key(reference ? static_cast<QWidget*>(combo) : edit, Qt::Key_Return);
    EXPECT_EQ(host.Calls(), "message Can't Use Reference Name");
    ASSERT_FALSE(host.messages.empty());
    EXPECT_NE(host.messages.back().find("~($540D)~($524D)"), std::string::npos) << host.messages.back();
  }
  EXPECT_EQ(entry->name, "me");
  EXPECT_NE(string_of_entry(entry)->path1, nullptr);
}

}  // namespace
