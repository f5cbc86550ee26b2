// TFormGradient: the modal gradient editor every colour button with a gradient opens. It
// edits the working copy of cGradientEditor and hands it to the caller's gradient only on
// Apply. Results: 1 Apply, 2 Cancel, Escape or the close box (the caller's gradient
// unchanged), 3 Discard after Yes (the caller drops its gradient). The caller owns the
// window: closing hides it and the caller frees it. The randomizer's Undo and Redo and the
// library's folder, delete, size and load commands are heading tools (mouse only, as every
// heading); the file dialogs and the wait window can be replaced for tests.
//
//   TFormGradient form(owner, &gradient, gradient_form_settings(settings));
//   const int32_t result = form.exec();
//
// gradient_editor_open is the gradient editor hook the tool dialogs call; the program
// installs it (gGradientEditorHook = gradient_editor_open).
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "tools/gradients/com_gradient_editor.h"

class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TGradRampControl;
class TGradRampScene;
class TGradTranControl;
class TGradTranScene;
class TGradViewControl;
class TGradViewScene;
class TQLNCheckBox;
class TQLNHeading;
class TSpinEditGauge;
class TThumbControl;
class TThumbScene;
class cCustomDraw;
class cGradientLibraryTree;
class cMenuImages;
class cWorker;
struct rCaptureCommons;
struct rGradLibNode;
struct rFormConfig;
struct rToolItem;

// The settings the window reads and updates in place; each may be none.
struct rGradientFormSettings {
  rFormConfig* placement = nullptr;
  std::string* path_imgs = nullptr;
  std::string* path_grad = nullptr;
  std::string* path_glib = nullptr;
  uint8_t* thumb_kind = nullptr;
  int32_t* thumb_size = nullptr;
  std::string data_folder;  // where "Gradients/" lies
};
rGradientFormSettings gradient_form_settings(rCaptureCommons& settings);
// The same over the fields of any settings record, each may be none; the data folder is the
// program's.
rGradientFormSettings gradient_form_settings(rFormConfig* placement, std::string* path_imgs, std::string* path_grad,
                                             std::string* path_glib, uint8_t* thumb_kind, int32_t* thumb_size);

// What the window asks the user for through a file or folder dialog.
enum eGradientAsk : uint8_t { GRAD_ASK_OPEN = 0, GRAD_ASK_SAVE = 1, GRAD_ASK_FOLDER = 2 };
// The menu images of the library's folder menu.
constexpr int32_t cnGradImageOpenDir = 203, cnGradImageTree = 204;
// The text of the wait window shown on the first switch to the library.
inline constexpr std::string_view cnGradLibraryWait = "    Loading Gradients Preview ... ";

class TFormGradient : public QDialog {
public:
  TFormGradient(QWidget* owner, rGradient* gradient, const rGradientFormSettings& settings,
                std::mt19937 random = std::mt19937(std::random_device{}()));
  ~TFormGradient() override;

  cGradientEditor& Editor() { return mEditor; }
  // The Yes/No questions (Discard, New, Reset, deleting items); the message box unless
  // replaced.
  std::function<bool(const std::string& caption, const std::string& question)> Confirm;
  // Runs the deletion job to its end; the wait message with "Cancel" unless replaced.
  std::function<void(cWorker* job)> RunJob;
  // The "Can't Save" and "Can't Load" messages; the message box unless replaced.
  std::function<void(std::string_view title, const std::string& text)> ShowError;
  // The file and folder dialogs (none of them changes the working folder): the chosen path,
  // empty when cancelled. start is the folder, or for a save the proposed file; filter in
  // Qt's form. Qt's dialogs unless replaced.
  std::function<std::string(eGradientAsk ask, const std::string& title, const std::string& start,
                            const std::string& filter)>
      AskPath;
  // The wait window of the first switch to the library, released after the switch;
  // wait_window_show unless replaced.
  std::function<std::unique_ptr<QWidget>(std::string_view text)> ShowWait;

  // Fills every control from the working gradient, handlers suppressed.
  void LoadControls();
  void Apply();
  void Discard();
  void NewGradient();
  void ResetTransformation();
  // The library: folders settled, listed and the tree rebuilt (100 ms after showing).
  void SetUpLibrary();
  void ListFolder(const std::string& folder);
  // "Delete Selected Gradients": the marked items, else the current one, after the question;
  // the item after a deleted current one (before it when it was the last) becomes current.
  void DeleteItems();
  // The thumbnail kind (0 small, 1 medium, 2 large, 3 custom) and, for custom, the size.
  void SetThumbKind(uint8_t kind, int32_t custom);
  // The tools and buttons: the files, the BITMAP image, the library's folder and item.
  void LoadFile();
  void SaveFile();
  void FlipOrChooseImage();
  void BrowseLibraryFolder();
  void LoadLibraryItem();

  QTabWidget* LeftTabs() const { return mLeftTabs; }
  QTabWidget* RightTabs() const { return mRightTabs; }
  TSpinEditGauge* Spin(eGradControl control) const { return mSpins[control]; }
  TQLNCheckBox* KindButton(int32_t button) const { return mKinds[button]; }
  QPushButton* FlipButton() const { return mFlip; }
  TThumbControl* Browser() const { return mBrowser; }
  QTreeWidget* Tree() const { return mTree; }
  QTimer* AnimationTimer() const { return mTimer; }
  TQLNCheckBox* Check(eGradControl control) const { return mChecks[control]; }
  TQLNCheckBox* JustColors() const { return mJustColors; }
  TQLNHeading* MainHeading() const { return mHeading; }
  TQLNHeading* LibraryHeading() const { return mLibraryHeading; }
  // The heading tools (null when an image could not be loaded).
  rToolItem* UndoTool() const { return mUndo; }
  rToolItem* RedoTool() const { return mRedo; }
  rToolItem* FolderTool() const { return mFolderTool; }
  rToolItem* DeleteTool() const { return mDeleteTool; }
  rToolItem* SizeTool() const { return mSizeTool; }
  rToolItem* LoadTool() const { return mLoadTool; }
  QMenu* FolderMenu() const { return mFolderMenu; }
  QMenu* SizeMenu() const { return mSizeMenu; }
  cCustomDraw* MenuPainter() const { return mPainter.get(); }

  void reject() override;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  void BuildTypePage(QWidget* page);
  void BuildDistortionPage(QWidget* page);
  void BuildTransformPage(QWidget* page);
  void BuildPreviewPage(QWidget* page);
  void BuildLibraryPage(QWidget* page);
  TSpinEditGauge* AddSpin(QWidget* page, eGradControl control, int32_t x, int32_t y);
  TQLNCheckBox* AddCheck(QWidget* page, eGradControl control, const char* caption, int32_t x, int32_t y, int32_t width);
  void Changed(uint8_t repaint);
  void KindChanged();
  void SyncRadios();
  void PointViews();
  void UpdateTools();
  void UpdateLibraryTools();
  void BuildFolderMenu();
  void BuildSizeMenu();
  void LibraryShown();
  void FillTreeItem(QTreeWidgetItem* item, rGradLibNode* node);
  bool LoadInto(const std::string& file);

  cGradientEditor mEditor;
  rGradientFormSettings mSettings;
  bool mGuard = false;
  QTabWidget* mLeftTabs = nullptr;
  QTabWidget* mRightTabs = nullptr;
  TSpinEditGauge* mSpins[GRAD_CTL_COUNT] = {};
  TQLNCheckBox* mChecks[GRAD_CTL_COUNT] = {};
  TQLNCheckBox* mKinds[cnGradKindButtons] = {};
  TQLNCheckBox* mPatterns[3] = {};
  TQLNCheckBox* mDistortions[4] = {};
  TQLNCheckBox* mAnimate = nullptr;
  TQLNCheckBox* mJustColors = nullptr;
  QWidget* mFocusWidgets[4] = {};
  QPushButton* mFlip = nullptr;
  TQLNHeading* mHeading = nullptr;
  TQLNHeading* mLibraryHeading = nullptr;
  rToolItem* mUndo = nullptr;
  rToolItem* mRedo = nullptr;
  rToolItem* mFolderTool = nullptr;
  rToolItem* mDeleteTool = nullptr;
  rToolItem* mSizeTool = nullptr;
  rToolItem* mLoadTool = nullptr;
  std::unique_ptr<cMenuImages> mImages;
  std::unique_ptr<cCustomDraw> mPainter;
  QMenu* mFolderMenu = nullptr;
  QMenu* mSizeMenu = nullptr;
  int32_t mLibrarySwitches = 0;
  QTimer* mTimer = nullptr;
  std::unique_ptr<TGradViewScene> mViewScene;
  std::unique_ptr<TGradTranScene> mTranScene;
  std::unique_ptr<TGradRampScene> mRampScene;
  TGradViewControl* mView = nullptr;
  TGradTranControl* mTran = nullptr;
  TGradRampControl* mRamp = nullptr;
  std::unique_ptr<TThumbScene> mThumbScene;
  TThumbControl* mBrowser = nullptr;
  QTreeWidget* mTree = nullptr;
  std::unique_ptr<cGradientLibraryTree> mLibrary;
};

// The hook: the window at (x, y) over the settings; answers its result.
int32_t gradient_editor_open(rGradient& gradient, int32_t x, int32_t y, rCaptureCommons& settings);
