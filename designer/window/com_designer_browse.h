// TDesignerBrowsePanel: the body of the designer's "Browse Tools" pane. A tool row (reload the
// folder tree `itemRelo`, the folder box `shellPath` with the bookmarks as its items, add and
// remove a bookmark `itemBPlus` / `itemBMinus`), the folder tree `shellTree` (TFolderTree),
// and under the heading `headBrowse` the thumbnails `viewFiles` of the tool files of the
// folder shown, of the kind the filter `curr_filt` chooses (all kinds unless 1 to 7).
//
//   auto* panel = new TDesignerBrowsePanel(window, split);   // split: tree above, files below
//   panel->Start();           // bookmarks, size, path_brow shown in the tree and listed
//
// The folder shown is the setting path_brow (the data folder's "Tools/" when unset or gone);
// the bookmarks are BrowseBookmarks, kept sorted without regard to case; the folder box takes
// the row's width beside its three buttons; folders are
// compared by file identity (same_folder). A double click on a thumbnail, "Open Current
// File", and a thumbnail dropped on the canvas (opened 100 ms later) open the file through
// the document commands, asking about unsaved changes first, and put it on top of the
// Reopen list.
//
// The panel switch: the two panes of the window's left dock take turns; the functions below
// work on the window's dock widgets.
//
// UI thread only.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "library/panels/com_listed_items.h"

class QComboBox;
class QDockWidget;
class QMainWindow;
class QSplitter;
class QToolButton;
class TDelayed;
class TFolderRow;
class TFolderTree;
class TQLNHeading;
class TThumbControl;
class TThumbScene;
class cCustomDraw;
class cMenuImages;
class iDocumentWindow;
struct rThumbItem;

// "Files View - " and the filter's caption.
std::string browse_heading_caption(int32_t curr_filt);
// The masks the view lists for the folder and filter, in order ("<folder>/*.VectorCalloutTool").
std::vector<std::string> browse_view_masks(const std::string& folder, int32_t curr_filt);

class TDesignerBrowsePanel : public QWidget {
public:
  // split: the window's splitter (whose lower panel keeps its height), filled with the tree
  // above the heading and thumbnails.
  TDesignerBrowsePanel(iDocumentWindow& window, QSplitter* split);
  ~TDesignerBrowsePanel() override;

  // The window's creation: the bookmarks into the box, path_brow shown, bookmarked and
  // listed.
  void Start();

  // ---- the listing ----
  // ReloadBrowseView: the thumbnails of the folder's tool files with the current filter;
  // the heading names the filter, the item tools follow the count.
  void ReloadBrowseView(const std::string& folder);
  // "Reload Current Folder" (Close calls it): path_brow = the tree's folder, listed again,
  // the current item kept.
  void ReloadBrowseFolder();

  // ---- folders ----
  // shellPathExit: a box naming another existing folder moves the tree; one naming no
  // folder gives way to path_brow.
  void PathBoxExit();
  void FillBookmarkBox();
  // itemBPlusClick, itemBMinusClick; itemReloClick.
  void AddBookmark(bool by_click);
  void RemoveBookmark();
  void RefreshTree();

  // ---- the heading's item commands (com_listed_items.h) ----
  // "Remove File(s)": the marked files, else the current one, after "Delete Files ?" or
  // "Delete File ?" at the heading's corner; the folder listed again.
  void RemoveFiles();
  // "Rename File": the current file renamed within its folder, never replacing another file
  // unasked; the folder listed again with the renamed file current.
  void RenameFile();
  void SetNameAsker(tBrowseNameAsker asker) { mAskName = std::move(asker); }

  // ---- opening ----
  // "Open Current File" and the double click.
  void OpenBrowsedFile();
  // The thumbnails' drag: accepts a point on the canvas (bounds inclusive); a drop there
  // opens the item's file 100 ms later.
  void DropBrowseItem(int32_t x, int32_t y, rThumbItem* item, uint8_t phase, uint8_t& accept);
  void OpenDroppedFile();
  const std::string& DroppedFile() const { return mDroppedFile; }
  bool DropPending() const { return mDropTimer != nullptr; }
  // The canvas's rectangle on the screen, for the drop.
  void SetCanvasRect(std::function<QRect()> rect) { mCanvasRect = std::move(rect); }

  TFolderTree* Tree() const { return mTree; }
  QComboBox* PathBox() const { return mPath; }
  QToolButton* ReloadButton() const { return mReload; }
  QToolButton* BookmarkPlus() const { return mPlus; }
  QToolButton* BookmarkMinus() const { return mMinus; }
  TQLNHeading* Heading() const { return mHeading; }
  TThumbControl* Files() const { return mFiles; }

private:
  void TreeChanged(const std::string& folder);
  void EnableItemTools(bool on);
  void OpenFile(const std::string& file);
  // The folder path_brow listed again, the file (if any) current, the thumbnails focused.
  void ListAgain(const std::string& current);
  QPoint BelowHeading() const;
  rListedBoxes Boxes();
  void StoreBookmarks(const std::vector<std::string>& marks);

  iDocumentWindow& mWindow;
  bool mUpdating = false;
  TFolderRow* mRow = nullptr;
  QToolButton* mReload = nullptr;
  QComboBox* mPath = nullptr;
  QToolButton* mPlus = nullptr;
  QToolButton* mMinus = nullptr;
  TFolderTree* mTree = nullptr;
  TQLNHeading* mHeading = nullptr;
  std::unique_ptr<TThumbScene> mScene;
  TThumbControl* mFiles = nullptr;
  std::string mDroppedFile;
  TDelayed* mDropTimer = nullptr;
  std::function<QRect()> mCanvasRect;
  tBrowseNameAsker mAskName;
};

// ---- the panel switch ----

// Which panes show: one of the two alone, or any other state (both, neither).
enum ePanelSwitch : uint8_t { SWITCH_NEITHER = 0, SWITCH_BROWSE, SWITCH_EDITOR };
// A pane shows when it is visible with its content (a pane whose tab is not chosen hides its
// content).
bool panel_shown(const QDockWidget* pane);
ePanelSwitch panel_switch_state(const QDockWidget* browse, const QDockWidget* editor);
// selectBrowseClick (show = browse) and selectEditorClick (show = editor): a hidden pane
// shown takes the width of the other when that one shows in the same dock; the other then
// gives way (its tab not chosen when the two share one, else hidden).
void panel_switch_show(QMainWindow& window, QDockWidget* show, QDockWidget* other);
