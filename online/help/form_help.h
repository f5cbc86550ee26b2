// The help-centre window "Help, Samples & Support Centre (Live Help)": the items of the help
// list on tabs, in a lazy grid (check box on downloadable rows, title, status, size, type), a
// pane with the focused item's comment and preview image, the commands Preview (F3),
// Download, the four check commands, "Check for Updates" and "Auto Check", and Open, which
// closes the window and leaves the chosen item in the caller's rOpenParams. The window opens
// nothing itself: the caller passes the record through help_open_check (com_help_open.h).
//
//   rOpenParams open;
//   TFormHelp window(owner, {.open = &open, .settings = {...}, .list_file = ..., ...});
//   window.exec();
//   if (open.result == 1) help_open_chosen(help_open_check(open, data_folder()), owner);
//
// UI thread only; one window at a time (gHelpWindow).
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "online/help/com_help_file.h"

class QAbstractTableModel;
class QAction;
class QCheckBox;
class QLabel;
class QPushButton;
class QSplitter;
class QTabBar;
class QTimer;
class QToolBar;
class QTreeView;
class TFormHelp;
class TInfoControl;
class TInfoScene;
class TInfoSceneHRefs;
class TQLNHeading;
class cCustomDraw;
class cMenuImages;
struct rFormConfig;

// Columns of the grid.
enum eHelpColumn : int32_t { HELP_COL_CHECK = 0, HELP_COL_TITLE = 1, HELP_COL_STATUS = 2, HELP_COL_SIZE = 3, HELP_COL_TYPE = 4 };

// The caller's settings the window reads and writes (each may be null).
struct rHelpSettings {
  bool* show_at_start = nullptr;  // sshow_hc
  bool* dont_ask = nullptr;       // donts_dw: do not ask before going on line
  bool* auto_check = nullptr;     // sshow_ac
  int32_t* list_id = nullptr;     // help_lid
};

struct rHelpWindowOptions {
  bool open_on_new = false;
  bool update_available = false;
  rOpenParams* open = nullptr;
  rHelpSettings settings{};
  // Called whenever the user changes "Show this window at program startup" or "Auto Check".
  std::function<void(TFormHelp*)> changed{};
  std::string support_text{};  // mark-up of the "Support" tab
  std::string status_file{};
  std::string list_file{};       // the data folder's list
  std::string installed_list{};  // the program folder's list
  rFormConfig* placement = nullptr;
  std::string site{};           // the maker's web site: items and previews are relative to it
  std::string proxy_address{};  // the proxy document of the "Check for Updates" command
  std::string data_folder{};    // empty: data_folder()
  uint8_t program = HELP_MAIN_PROGRAM;
};

// The window's process-wide values (UI thread only).
extern TFormHelp* gHelpWindow;     // the open window
extern int32_t gHelpLastTab;       // visible index of the tab shown when the window last hid
extern int32_t gHelpTopNode;       // top and focused rows of the last shown list tab
extern int32_t gHelpFocusedNode;
extern int32_t gHelpPreviewHeight;  // pane plus splitter
extern int32_t gHelpAutoChecked;    // automatic refreshes this run

class TFormHelp : public QDialog {
public:
  TFormHelp(QWidget* owner, rHelpWindowOptions options);
  ~TFormHelp() override;

  // The refresh command's icon and hint follow the flag.
  void SetUpdateAvailable(bool available);
  bool UpdateAvailable() const { return mUpdateAvailable; }

  // ---- the commands, as the user starts them ----
  void ShowTab(int32_t index);  // the tab bar's change
  void FocusRow(int32_t row);   // the grid's focus change
  void Preview();
  void Download();
  void Open();
  void Refresh();
  void CheckTab(bool on);
  void CheckAll(bool on);
  void SetRowChecked(int32_t row, bool on);

  // ---- what tests look at ----
  rHelpFile& List() { return *mList; }
  const std::vector<rHelpTab*>& ShownTabs() const { return mShown; }
  int32_t CurrentTab() const { return mCurrentTab; }
  rHelpTab* CurrentListTab() const { return mCurrentRefs; }
  rHelpEntry* FocusedEntry() const;
  int32_t CheckedCount() const { return mCheckedCount; }
  const std::string& DownloadText() const { return mDownloadText; }
  QTabBar* Tabs() { return mTabs; }
  QTreeView* View() { return mView; }
  QAbstractTableModel* Model();
  TInfoControl* PreviewPane() { return mPane; }
  QLabel* Counts() { return mCounts; }
  QAction* PreviewAction() { return mPreview; }
  QAction* DownloadAction() { return mDownload; }
  QAction* CheckTabAction(bool on) { return on ? mSelTab : mUnselTab; }
  QAction* CheckAllAction(bool on) { return on ? mSelAll : mUnselAll; }
  QAction* RefreshAction() { return mRefresh; }
  QPushButton* OpenButton() { return mOpen; }
  QPushButton* CloseButton() { return mClose; }
  QCheckBox* ShowAtStart() { return mShowStart; }
  QCheckBox* AutoCheck() { return mAutoCheck; }
  TQLNHeading* Heading() { return mHeading; }
  const std::string& DataFolder() const { return mData; }

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  class cModel;
  void FillTabSet();
  void UpdateCounts();
  void UpdateRefreshHint();
  void ShowPreview(const std::string& text, std::unique_ptr<class cImage> image);
  void ShowPane(bool shown);
  void RowsChanged();
  bool AskOnline(const std::string& text);
  int32_t FocusedRow() const;
  int32_t TopRow() const;

  rHelpWindowOptions mOptions;
  std::string mData;
  std::unique_ptr<rHelpFile> mList;
  std::unique_ptr<cMenuImages> mImages;
  std::unique_ptr<cCustomDraw> mPainter;
  std::unique_ptr<cModel> mModel;
  std::unique_ptr<TInfoScene> mScene;
  std::unique_ptr<TInfoSceneHRefs> mLinks;
  std::vector<rHelpTab*> mShown;
  bool mFilling = false;
  int32_t mCurrentTab = -1;
  rHelpTab* mCurrentRefs = nullptr;
  int32_t mCheckedCount = 0;
  std::string mDownloadText;
  bool mUpdateAvailable = false;
  bool mQuiet = false;

  TQLNHeading* mHeading = nullptr;
  QTabBar* mTabs = nullptr;
  QSplitter* mSplitter = nullptr;
  QTreeView* mView = nullptr;
  TInfoControl* mPane = nullptr;
  QToolBar* mToolbar = nullptr;
  QAction *mPreview = nullptr, *mDownload = nullptr, *mSelTab = nullptr, *mUnselTab = nullptr;
  QAction *mSelAll = nullptr, *mUnselAll = nullptr, *mRefresh = nullptr;
  QLabel* mCounts = nullptr;
  QCheckBox* mAutoCheck = nullptr;
  QCheckBox* mShowStart = nullptr;
  QPushButton* mOpen = nullptr;
  QPushButton* mClose = nullptr;
  QTimer* mDoOpen = nullptr;
};

// The preview pane's scroll-bar colour: the heading colour with its lightness lowered by 0.2,
// stopping at 0.
uint32_t help_scroll_bar_color(uint32_t heading);
