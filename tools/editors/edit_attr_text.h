// TEditAttrText: the page of the composer's tool pane that edits the text of the text tool,
// the callout's text or the callout's own numbering text, with its locale and alignment. A
// stored text keeps its lines apart with "|"; the memo shows one line each, as characters:
// the text is stored in the code page of its locale, with character references for what
// the page lacks (zef_stored_text.h), and stored anew when another locale is chosen. Every keystroke
// is stored at once; Shift+Enter stores without a new line. Writes are made under the tool
// root's lock and reported to the handler bound with the attribute.
//
//   auto* page = new TEditAttrText(pane);
//   page->Bind(node, attr, [this](rToolAttr* a) { ToolAttrChanged(a); }, root);
//   page->show();                    // loads the attribute a moment later
//
// UI thread only.
#pragma once

#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "views/com_tool_attrs.h"

class QAction;
class QComboBox;
class QPlainTextEdit;
class TDelayed;
class cStoredTextPage;
struct rLocaleEntry;

class TEditAttrText : public QWidget, public TEditAttrBase {
public:
  explicit TEditAttrText(QWidget* parent);
  ~TEditAttrText() override;

  // Fills the memo, the alignment and the locale list from the attribute (showing the page
  // calls it 50 ms later, once the pane has laid it out).
  void Load();
  // The memo's lines joined with "|" become the attribute's text.
  void StoreText();
  // The locale list's row: 0 "No Encoding", then the table's entries.
  void LocaleChange(int row);
  // 1 left, 3 centre, 2 right.
  void AlignClick(uint8_t align);
  // "New Text": an empty memo (stored), focused.
  void NewTextClick();

  // The attribute's text as stored ("" without one).
  std::string StoredText() const;

  QPlainTextEdit* Memo() const { return mMemo; }
  QComboBox* Locales() const { return mLocale; }
  QAction* AlignLeft() const { return mAlignLeft; }
  QAction* AlignCenter() const { return mAlignCenter; }
  QAction* AlignRight() const { return mAlignRight; }
  QAction* NewText() const { return mNewText; }
  QAction* Apply() const { return mApply; }

protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // The element's locale codes and alignment; false without a text element of the kind.
  bool Codes(std::string& lang, std::string& cntr, std::string& vrnt, uint8_t& align) const;
  void ShowAlign(uint8_t align);
  void FillLocales(const std::string& lang, const std::string& cntr, const std::string& vrnt);
  // Gives the element the codes through its setter (its shaped text is dropped).
  void SetLocale(const std::string& lang, const std::string& cntr, const std::string& vrnt);
  // The page of the element's locale (the system page without an element).
  const cStoredTextPage& TextPage() const;
  // The memo's text in its stored form, written into the attribute; true when it changed.
  bool WriteText();

  bool mUpdating = true;
  QAction* mNewText = nullptr;
  QAction* mAlignLeft = nullptr;
  QAction* mAlignCenter = nullptr;
  QAction* mAlignRight = nullptr;
  QAction* mApply = nullptr;
  QPlainTextEdit* mMemo = nullptr;
  QComboBox* mLocale = nullptr;
  std::vector<const rLocaleEntry*> mLocales;  // the list's rows after "No Encoding"
  TDelayed* mPending = nullptr;
};
