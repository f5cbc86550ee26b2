// The add dialog of the tools library (TFormVLibAdd, "Add Items to the Library"): browses a
// folder of library items as thumbnails, one view per library type, and answers the files
// the user selected. Items that would overwrite one of the library go through the clash
// window (form_vlib_over.h) first; what the user unchecks there is not added.
//
//   std::vector<std::string> files;
//   TFormVLibAdd form(this, {.root = library, .sub_folder = sub, .types = types,
//                            .add_to_sub = &settings.add_to_sub,
//                            .settings = library_add_settings(commons)}, &files);
//   if (form.exec() == DLG_RESULT_OK) copy_into_library(files);
//
// The folder is the settings' remembered one when it exists, else the program's; a chosen
// or typed folder that is another one is remembered. "Add" without a selected item says
// "Nothing to Add" and stays open; Cancel in the clash window keeps the dialog and its
// selection. The window's placement is read on show and stored on hide.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "elements/model/com_skins_object.h"
#include "library/panels/com_clash_preview.h"
#include "library/panels/form_add_vlib.h"

class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class TFormVLibOver;
class TThumbControl;
class TThumbScene;
struct rCaptureCommons;
struct rFormConfig;
struct rToolItem;

// The settings a caller keeps for the dialog (the composer's, or the tools designer's own):
// the last folder browsed, the thumbnail size class and custom size, the placement.
struct rLibraryAddSettings {
  std::string* folder = nullptr;
  uint8_t* thumb_class = nullptr;
  int32_t* thumb_size = nullptr;
  rFormConfig* placement = nullptr;
};
// The composer's: path_vadd, thkn_vadd, thsz_vadd and "form_vadd".
rLibraryAddSettings library_add_settings(rCaptureCommons& commons);

struct rLibraryAddOptions {
  std::string root;                 // the library root folder
  std::string sub_folder;           // the current sub-folder; empty for none
  std::vector<rLibraryType> types;  // caption, extension and container signature of each
  uint8_t* add_to_sub = nullptr;    // "Add To" the sub-folder
  rLibraryAddSettings settings;
};

class TFormVLibAdd : public TLibraryDialog {
public:
  // result: emptied and filled with the files to add on OK. The options' pointers stay the
  // caller's.
  TFormVLibAdd(QWidget* owner, const rLibraryAddOptions& options, std::vector<std::string>* result);
  ~TFormVLibAdd() override;

  // Stand-ins for tests: the message boxes, the folder dialog (answers "" when cancelled),
  // and the clash window's modal run (answers its result).
  void SetAsk(tLibraryAsk ask) { mAsk = std::move(ask); }
  void SetFolderAsk(std::function<std::string(const std::string& start)> ask) { mFolderAsk = std::move(ask); }
  void SetClashRun(std::function<int32_t(TFormVLibOver&)> run) { mClashRun = std::move(run); }

  // The parts, for tests.
  TThumbControl* Browser() const { return mBrowser; }
  QLineEdit* FolderField() const { return mFolder; }
  QPushButton* ChangeFolderButton() const { return mChangeFolder; }
  QCheckBox* AddToBox() const { return mAddTo; }
  QPushButton* ApplyButton() const { return mApply; }
  QPushButton* CancelButton() const { return mCancel; }
  QMenu* SelectionMenu() const { return mSelectionMenu; }
  QMenu* SizeMenu() const { return mSizeMenu; }
  rToolItem* OpenTool() const { return mOpenTool; }
  rToolItem* SelectionTool() const { return mSelectionTool; }
  rToolItem* SizeTool() const { return mSizeTool; }
  const std::string& Folder() const { return mShownFolder; }

  // The commands.
  void ShowFolder(const std::string& folder);
  // Remembers and shows a folder the user chose or typed, unless it is the one shown.
  void TakeFolder(const std::string& folder);
  void ChangeFolder();
  void OpenFolder();
  // Rebuilds the selection menu from the browser's items.
  void BuildSelectionMenu();
  void SelectAll(bool on);
  void Apply();

protected:
  void showEvent(class QShowEvent* event) override;
  void hideEvent(class QHideEvent* event) override;
  bool EnterIn(QObject* watched) override;
  bool KeyIn(QObject* watched, class QKeyEvent* key) override;

private:
  void Build();
  void PopUnderHeading(QMenu* menu);

  rLibraryAddOptions mOptions;
  std::vector<std::string>* mResult;
  tLibraryAsk mAsk;
  std::function<std::string(const std::string&)> mFolderAsk;
  std::function<int32_t(TFormVLibOver&)> mClashRun;
  std::string mShownFolder;
  uint8_t mOwnClass = 1;
  int32_t mOwnSize = 100;
  std::unique_ptr<TThumbScene> mScene;
  QLineEdit* mFolder = nullptr;
  QPushButton* mChangeFolder = nullptr;
  TThumbControl* mBrowser = nullptr;
  QCheckBox* mAddTo = nullptr;
  QPushButton* mApply = nullptr;
  QPushButton* mCancel = nullptr;
  QMenu* mSelectionMenu = nullptr;
  QMenu* mSizeMenu = nullptr;
  rToolItem* mOpenTool = nullptr;
  rToolItem* mSelectionTool = nullptr;
  rToolItem* mSizeTool = nullptr;
};
