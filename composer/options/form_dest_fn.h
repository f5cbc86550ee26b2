// The output file-name window (TFormDestFN): edits one destination naming in place (how the
// file of an automatic capture output is named, its folder, counter and format, whether an
// existing file is overwritten without a question) and previews the resulting name after
// every change. There is no Cancel: "Close", Escape and the close box keep every change.
//
//   TFormDestFN form(this, "Save As Bitmap Image File", commons.savebm,
//                    {.image_file = true, .title = commons.doc_title}, at, ask);
//   form.exec();
//   label->setText(commons.savebm.last_name);   // the name the next capture takes
//
// The decisions are cDestFNEditor's (com_oncapture_rules.h); the window only shows them.
// Its save and folder dialogs go through ask (the composer's dialog interface).
#pragma once

#include <QPoint>

#include <functional>
#include <string>

#include "composer/options/com_oncapture_rules.h"
#include "library/panels/com_library_dialog.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

// A file or folder dialog's answer; empty when cancelled.
using tAskFileName = std::function<std::string(const rFileQuestion&)>;

class TFormDestFN : public TLibraryDialog {
public:
  // at: the screen point of the window's top-left corner, kept on its monitor.
  TFormDestFN(QWidget* owner, const std::string& heading, rDestFN& naming, const rDestFNContext& context, QPoint at,
              tAskFileName ask);
  ~TFormDestFN() override;

  cDestFNEditor& Editor() { return mEditor; }
  const std::string& HeadingText() const { return mHeadingText; }

  // The controls, for tests.
  QTabWidget* Tabs() const { return mTabs; }
  QRadioButton* KindButton(uint8_t kind) const;
  QLineEdit* OutFN() const { return mOutFN; }
  QCheckBox* AutoOver() const { return mAutoOver; }
  QPushButton* KindAction() const { return mKindAction; }
  QPlainTextEdit* SeeFN() const { return mSeeFN; }
  QLineEdit* IncrDPath() const { return mIncrDPath; }
  QPushButton* IncrBrowse() const { return mIncrBrowse; }
  QLineEdit* IncrBaseFN() const { return mIncrBaseFN; }
  QSpinBox* IncrCount() const { return mIncrCount; }
  QCheckBox* IncrUseDig() const { return mIncrUseDig; }
  QSpinBox* IncrDigits() const { return mIncrDigits; }
  QCheckBox* IncrUseSuf() const { return mIncrUseSuf; }
  QLineEdit* IncrSuffix() const { return mIncrSuffix; }
  QCheckBox* IncrUseDt() const { return mIncrUseDt; }
  QPlainTextEdit* IncFN() const { return mIncFN; }
  QRadioButton* FormatButton(int32_t row) const { return mFormats[row]; }
  QPushButton* CloseButton() const { return mClose; }
  // Whether the "Format" tab is offered (not for a document's naming).
  bool FormatTabShown() const;

  // The handlers, also called by tests.
  void ChooseKind(uint8_t kind);
  void KindActionClick();
  void IncrBrowseClick();
  void ChooseFormat(int32_t row);
  // The name field left: its folder taken, names rebuilt without folder defaults.
  void OutFNExit();

protected:
  void showEvent(class QShowEvent* event) override;

private:
  void Build();
  void LoadControls();
  // The built names into the name field and both previews.
  void ShowNames();
  void ShowKind();
  void ShowFormat();
  // Runs fn under the update guard.
  void Guarded(const std::function<void()>& fn);

  cDestFNEditor mEditor;
  std::string mHeadingText;
  QPoint mAt;
  tAskFileName mAsk;
  bool mUpdating = false;

  QTabWidget* mTabs = nullptr;
  QRadioButton* mKinds[3] = {};
  QLineEdit* mOutFN = nullptr;
  QCheckBox* mAutoOver = nullptr;
  QPushButton* mKindAction = nullptr;
  QPlainTextEdit* mSeeFN = nullptr;
  QLineEdit* mIncrDPath = nullptr;
  QPushButton* mIncrBrowse = nullptr;
  QLineEdit* mIncrBaseFN = nullptr;
  QSpinBox* mIncrCount = nullptr;
  QCheckBox* mIncrUseDig = nullptr;
  QSpinBox* mIncrDigits = nullptr;
  QCheckBox* mIncrUseSuf = nullptr;
  QLineEdit* mIncrSuffix = nullptr;
  QCheckBox* mIncrUseDt = nullptr;
  QPlainTextEdit* mIncFN = nullptr;
  QWidget* mFormatPage = nullptr;
  QRadioButton* mFormats[4] = {};
  QPushButton* mClose = nullptr;
};
