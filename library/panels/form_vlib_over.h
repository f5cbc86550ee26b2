// The clash window of the tools library (TFormVLibOver): lists the added items that would
// overwrite items of the library, each with a check box (checked: overwrite, green), and
// previews the focused one's existing and new thumbnails.
//
//   std::vector<rClashEntry> clashes = ...;               // overwrite on in each
//   TFormVLibOver form(this, -1, -1, &clashes);
//   if (form.exec() == DLG_RESULT_OK) drop_unchecked(clashes);
//
// "Select All (overwrite all)" and "Clear All (overwrite none)" check or clear every line;
// "Continue & Overwrite Selected Items" closes with OK, "Cancel" and Escape with Cancel,
// which leaves the flags as the user set them (the caller ignores them then). Enter presses
// a focused button only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "library/panels/com_clash_preview.h"
#include "library/panels/com_library_dialog.h"

class QAction;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TQLNCustomControl;

class TFormVLibOver : public TLibraryDialog {
public:
  // left, top: screen position, -1, -1 centred. The entries stay the caller's.
  TFormVLibOver(QWidget* owner, int32_t left, int32_t top, std::vector<rClashEntry>* clashes);
  ~TFormVLibOver() override;

  QTreeWidget* List() const { return mList; }
  QAction* CheckAllItem() const { return mCheckAll; }
  QAction* ClearAllItem() const { return mClearAll; }
  QPushButton* ApplyButton() const { return mApply; }
  QPushButton* CancelButton() const { return mCancel; }
  TClashPreviewScene* Scene() const { return mScene.get(); }
  TQLNCustomControl* Preview() const { return mPreview; }
  // The entry of the focused line; null when none.
  rClashEntry* Focused() const;

protected:
  void showEvent(class QShowEvent* event) override;

private:
  void Build();
  void Fill();
  void CheckEvery(bool on);
  void LineChanged(QTreeWidgetItem* line);

  std::vector<rClashEntry>* mClashes;
  int32_t mLeft, mTop;
  std::unique_ptr<TClashPreviewScene> mScene;
  QTreeWidget* mList = nullptr;
  TQLNCustomControl* mPreview = nullptr;
  QAction* mCheckAll = nullptr;
  QAction* mClearAll = nullptr;
  QPushButton* mApply = nullptr;
  QPushButton* mCancel = nullptr;
};
