// What the tests of the property pages share: a page host that records every call a page
// makes of it (and answers its messages), the element-changed and redraw routines a page is
// attached with, recorded with the depth of the root's lock at that moment, and a callout
// tool read from mark-up whose lock counts how deep it is held.
//
//   page_test::cRecordingPageHost host;
//   auto tool = page_test::tool_from("~<#size=12>~[gradient <name=sky>]~]");
//   TEditObjVar page(host);
//   host.Attach(page, *tool, tool->List()->FirstEntry());
//   page.show();                                    // the page fills its controls
//   EXPECT_EQ(host.Calls(), "");                    // showing notified nobody
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "library/model/com_file_question.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "designer/model/com_app_commons.h"
#include "designer/pages/edit_obj_base.h"
#include "elements/files/com_skins_root.h"
#include "elements/model/com_skins.h"
#include "framework/core/zef_base_flow.h"

namespace page_test {

// A callout tool whose lock counts how deep the UI thread holds it.
class cCountingTool : public rSkinToolText {
public:
  void Lock() override {
    rSkinToolText::Lock();
    ++depth;
  }
  bool TryLock() override {
    if (!rSkinToolText::TryLock()) return false;
    ++depth;
    return true;
  }
  void Unlock() override {
    --depth;
    rSkinToolText::Unlock();
  }
  int32_t depth = 0;
};

// A callout tool with the entries (mark-up of a tool body's list); null when it does not read.
inline std::unique_ptr<cCountingTool> tool_from(const std::string& entries) {
  const std::string text = "~}\r\n~\\tool@text\\\r\n~<scdx = 250 >~<scdy = 350 >~{initialize}~[tooltext<group>]" +
                           entries + "~]\r\n~\\\\\r\n";
  auto tool = std::make_unique<cCountingTool>();
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
  if (!flow.Open() || !tool->LoadFromFlow(&flow)) return nullptr;
  return tool;
}

// The entry of the list of that name (at the list's top).
inline rDrawEntry* entry_named(const cDrawEntries* list, const std::string& name) {
  for (rDrawEntry* entry = list ? list->FirstEntry() : nullptr; entry; entry = entry->Next())
    if (entry->name == name) return entry;
  return nullptr;
}

// A user's typing into an edit: what it held selected, then each character as a key.
inline void type_text(QLineEdit* edit, const std::string& text, bool replace = true) {
  if (replace) edit->selectAll();
  for (char c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar::fromLatin1(c)));
    QApplication::sendEvent(edit, &press);
  }
}
inline void press_key(QWidget* widget, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(widget, &release);
}
// A reference field used as the user does: the text typed (an empty one cleared) and entered
// in the combo box, which hands the key on to its line edit; or, with typed null, the item
// at picked chosen from the list. False when the field was not orange while typed, or when
// a pick did not count as one.
inline bool enter_reference(TPageReferenceCombo& field, const char* typed, int32_t picked) {
  if (!typed) {
    field.Pick(picked);
    return field.Picked();
  }
  type_text(field.Combo()->lineEdit(), typed);
  if (!*typed) press_key(field.Combo()->lineEdit(), Qt::Key_Backspace);
  const bool pending = field.Color() == CLR_ORANGE;
  press_key(field.Combo(), Qt::Key_Return);
  return pending;
}

// The focus leaves the widget, as a Tab to the next control takes it.
inline void leave(QWidget* widget) {
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(widget, &out);
}

// Records, one line each in order: "changed <entry name>" and "redraw <entry name>" (with
// " locked" when the root's lock was held then), "message <title>", "insert <kind> <role>",
// "balloon <text>", "wait <text>", "ask <title>" (a file question, answered with chosen_file); the dialogs'
// owner and the settings are answered without a line.
class cRecordingPageHost : public iPageHost {
public:
  void InsertElement(cDrawEntries*, uint8_t kind, uint8_t role) override {
    Add("insert " + std::to_string(kind) + " " + std::to_string(role));
  }
  QWidget* DialogOwner() override { return owner; }
  rAppCommons& Settings() override { return settings; }
  std::unique_ptr<QWidget> WaitBalloon(int32_t x, int32_t y, std::string_view text) override {
    Add("balloon " + std::string(text));
    return balloon ? balloon(x, y, text) : nullptr;
  }
  std::unique_ptr<QWidget> WaitWindow(std::string_view text) override {
    Add("wait " + std::string(text));
    return nullptr;
  }
  // What shows the balloon, when a test wants it shown; none by default.
  std::function<std::unique_ptr<QWidget>(int32_t x, int32_t y, std::string_view text)> balloon;
  int32_t Message(const rMessageBoxOptions& options) override {
    Add("message " + options.title);
    messages.push_back(options.text);
    last_box = options;
    return message_result;
  }
  std::string AskFileName(const rFileQuestion& question) override {
    Add("ask " + question.title);
    questions.push_back(question);
    return chosen_file;
  }

  // The routines a page is attached with.
  TEditObjBase::tElementEvent Changed() {
    return [this](rSkinObject* root, cDrawEntries*, rDrawEntry* entry) { Event("changed", root, entry); };
  }
  TEditObjBase::tElementEvent Redraw() {
    return [this](rSkinObject* root, cDrawEntries*, rDrawEntry* entry) { Event("redraw", root, entry); };
  }
  void Attach(TEditObjBase& page, rSkinObject& root, rDrawEntry* entry, cDrawEntries* list = nullptr) {
    if (!list) list = root.ListByIndex(1);
    page.Attach(entry, &root, list, entry, Changed(), Redraw());
  }

  // Every line since the last call, joined by "; ", and forgotten.
  std::string Calls() {
    std::string joined;
    for (const std::string& line : mLines) joined += (joined.empty() ? "" : "; ") + line;
    mLines.clear();
    return joined;
  }
  // What changed calls the element-changed routine brought, since the last Calls.
  int32_t ChangedCount() const {
    int32_t count = 0;
    for (const std::string& line : mLines) count += line.rfind("changed", 0) == 0 ? 1 : 0;
    return count;
  }

  QWidget* owner = nullptr;
  rAppCommons settings;
  int32_t message_result = DLG_RESULT_OK;
  std::vector<std::string> messages;
  // The options of the last message box asked for.
  rMessageBoxOptions last_box;
  std::string chosen_file;
  std::vector<rFileQuestion> questions;

private:
  void Add(std::string line) { mLines.push_back(std::move(line)); }
  void Event(const char* what, rSkinObject* root, rDrawEntry* entry) {
    const auto* counting = dynamic_cast<cCountingTool*>(root);
    Add(std::string(what) + " " + (entry ? entry->name : "-") + (counting && counting->depth ? " locked" : ""));
  }
  std::vector<std::string> mLines;
};

}  // namespace page_test
