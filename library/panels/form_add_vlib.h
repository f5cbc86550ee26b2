// The name dialog of the tools library (TFormAddVLib): asks for the name of an item about to
// be saved into the library, or for the new name of an item or file that is renamed.
//
//   std::string name = current_name;                    // in: the name shown, out: the answer
//   if (library_name_ask(this, {.left = x, .top = y, .heading = "Rename File", .root = folder,
//                               .extension = ".Screenshot", .rename = true}, name))
//     rename_to(name);
//
// Rename mode: the heading shows the given text, the button reads "Rename" and is enabled
// only while the edited name, trimmed and in any letter case, differs from the given one;
// the caller decides what to do about another file of the new name. Add mode: the heading
// reads "Adding To " + text; "Branch"/"Elements" show when a byte is given for them, "Add To
// the current ..." when a sub-folder with a name is given; "Add" asks "Overwrite ?" first
// when the target file exists and stays open unless the answer is Yes. Either way a name
// that is empty once trimmed, holds "/" or is "." or ".." keeps the button disabled. The
// answer is the trimmed name. Escape and "Cancel" close with Cancel; Enter in the edit runs
// the button while it is enabled, and no Enter or Escape reaches the controls.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "library/panels/com_library_dialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
struct rMessageBoxOptions;

// The questions a library dialog asks; message_box unless a test stands in.
using tLibraryAsk = std::function<int32_t(const rMessageBoxOptions&)>;

struct rLibraryNameOptions {
  int32_t left = -1, top = -1;  // screen position; -1, -1: centred
  std::string heading;          // the heading text
  std::string root;             // the library root folder
  std::string sub_folder;       // the current sub-folder; empty for none
  std::string extension;        // of the item's file, with its dot
  bool rename = false;
  uint8_t* branch = nullptr;      // "Branch" 0, "Elements" 1; null hides the pair
  uint8_t* add_to_sub = nullptr;  // "Add To" the sub-folder; null: no target file to check
};

class TFormAddVLib : public TLibraryDialog {
public:
  // name: in, the name shown; out, the answer on OK. The options' bytes stay the caller's.
  TFormAddVLib(QWidget* owner, const rLibraryNameOptions& options, std::string* name);
  ~TFormAddVLib() override;

  void SetAsk(tLibraryAsk ask) { mAsk = std::move(ask); }

  // The parts, for tests.
  const std::string& HeadingText() const { return mHeadingText; }
  QLabel* NameLabel() const { return mLabel; }
  QLineEdit* NameField() const { return mEdit; }
  QRadioButton* BranchChoice() const { return mBranch; }
  QRadioButton* ElementsChoice() const { return mElements; }
  QCheckBox* AddToBox() const { return mAddTo; }
  QPushButton* ApplyButton() const { return mApply; }
  QPushButton* CancelButton() const { return mCancel; }

  // The button's command: stores the choices, asks before overwriting, closes with OK.
  void Apply();

protected:
  void showEvent(class QShowEvent* event) override;
  bool EnterIn(QObject* watched) override;

private:
  void Build();
  void UpdateApply();

  rLibraryNameOptions mOptions;
  std::string* mName;
  std::string mOriginal;
  std::string mHeadingText;
  tLibraryAsk mAsk;
  QLabel* mLabel = nullptr;
  QLineEdit* mEdit = nullptr;
  QRadioButton* mBranch = nullptr;
  QRadioButton* mElements = nullptr;
  QCheckBox* mAddTo = nullptr;
  QPushButton* mApply = nullptr;
  QPushButton* mCancel = nullptr;
};

// Shows the name dialog modally: true with the trimmed answer in name on OK, false (name
// untouched) on Cancel.
bool library_name_ask(QWidget* owner, const rLibraryNameOptions& options, std::string& name);
