// TBrowsePanel: the body of the "Browse Compositions" dock panel. A tool row (refresh the
// tree, the path box `shellPath` with the bookmarks as its items, add and remove a
// bookmark), the folder tree `shellTree` (every folder from "/", hidden ones too, read
// once: "refresh" reads it again and keeps the scroll position), the heading `headBrowse`
// "Files View" with its five buttons, the tip line and the thumbnails `viewFiles` of the
// ".Screenshot" files of the folder shown.
//
//   auto* panel = new TBrowsePanel(dock, composer, size_menu);
//   panel->Start();                       // bookmarks, size, path_proj settled and listed
//
// The folder shown is the setting path_proj; the bookmarks are BrowseBookmarks; the size is
// thkn_brow / thsz_brow. Opening, the unsaved-changes question and the boxes go through
// iComposeWindow. Deleting and renaming act only on files listed in the folder shown, and a
// rename never replaces another file unasked: "Overwrite ?" comes first, and the
// replacing rename is one rename(2).
//
// UI thread only.
#pragma once

#include <QDir>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/model/com_library_rules.h"
#include "library/panels/com_folder_tree.h"
#include "library/panels/com_listed_items.h"

class QComboBox;
class QFileSystemModel;
class QLabel;
class QTreeView;
class QToolButton;
class TDelayed;
class TQLNHeading;
class TThumbControl;
class TThumbScene;
class TThumbSizeMenu;
class cCustomDraw;
class cMenuImages;
class iComposeWindow;
struct rThumbItem;
struct rToolItem;

// The heading's buttons in their order.
enum eBrowseTool : uint8_t {
  BROWSE_TOOL_REMOVE = 0,
  BROWSE_TOOL_RENAME,
  BROWSE_TOOL_SIZE,
  BROWSE_TOOL_RELOAD,
  BROWSE_TOOL_OPEN,
  BROWSE_TOOL_COUNT,
};

// The boxes of the panel's commands: the composer's message box on its form.
rListedBoxes compose_boxes(iComposeWindow& window);


class TBrowsePanel : public QWidget {
public:
  // size_menu: the composer's shared size menu; null: the panel makes one of its own.
  TBrowsePanel(QWidget* parent, iComposeWindow& window, TThumbSizeMenu* size_menu = nullptr);
  ~TBrowsePanel() override;

  // The composer's creation: the bookmarks into the path box, the thumbnail size, then
  // path_proj (the documents folder's "Compositions/" when unset or gone) shown in the tree
  // and the box, bookmarked, and listed.
  void Start();

  // ---- the listing ----
  // Lists the ".Screenshot" files of the folder; the four item buttons follow the count.
  void ListCompositions(const std::string& folder);
  // Empties the list (the "Library" button) and disables the four item buttons.
  void ClearBrowseList();
  // "Reload Current Folder": path_proj = the tree's folder, listed again, the current
  // item kept.
  void ReloadBrowseFolder();

  // ---- folders ----
  // The tree's folder, "" when none is current.
  std::string TreePath() const;
  // Moves the tree to the folder; the tree then reports the change (shellTreeChange).
  void SetTreePath(const std::string& folder);
  // "Refresh": the tree read again from "/", its scroll position kept.
  void RefreshTree();
  // The path box left, clicked or given Enter: a folder that differs from path_proj moves
  // the tree; a text that names no folder gives way to path_proj.
  void PathBoxExit();
  // "Add Folder Bookmark" and "Remove Folder Bookmark".
  void AddBookmark(bool by_click);
  void RemoveBookmark();

  // ---- the heading's commands ----
  void OpenCurrentFile();
  void RemoveFiles();
  void RenameFile();
  void ShowBrowseThumbSizeMenu();
  // The size menu's handlers: a class (0 .. 3), with the size when the custom size was
  // accepted.
  void SetThumbKind(uint8_t size_class, std::optional<int32_t> size);

  // ---- dragging a thumbnail ----
  // The drag handler: accepts a point on the canvas (bounds inclusive); the drop of an item
  // there opens its file 100 ms later (OpenDroppedComposition).
  void FileItemDragDrop(int32_t x, int32_t y, rThumbItem* item, uint8_t phase, uint8_t& accept);
  void OpenDroppedComposition();
  const std::string& DroppedFile() const { return mDroppedFile; }
  bool DropPending() const { return mDropTimer != nullptr; }

  // ---- what the composer and tests reach ----
  QTreeView* Tree() const { return mTree; }
  QFileSystemModel* TreeModel() const { return mTree->Model(); }
  QComboBox* PathBox() const { return mPath; }
  QToolButton* RefreshButton() const { return mRefresh; }
  QToolButton* BookmarkPlus() const { return mPlus; }
  QToolButton* BookmarkMinus() const { return mMinus; }
  TQLNHeading* Heading() const { return mHeading; }
  rToolItem* Tool(eBrowseTool tool) const { return mTools[tool]; }
  bool ToolEnabled(eBrowseTool tool) const;
  TThumbControl* Files() const { return mFiles; }
  TThumbSizeMenu* SizeMenu() const { return mSizeMenu; }
  // The canvas's rectangle on the screen, for the drop; by default the window's canvas.
  void SetCanvasRect(std::function<QRect()> rect) { mCanvasRect = std::move(rect); }
  void SetNameAsker(tBrowseNameAsker asker) { mAskName = std::move(asker); }
  void SetRenamer(tBrowseRenamer renamer) { mRename = std::move(renamer); }
  // Ends when the tree has read the folders the last refresh waits for (tests).
  bool RefreshPending() const { return mTree->RefreshPending(); }

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void BuildTree();
  void TreeChanged();
  void FillBookmarkBox();
  void EnableItemTools(bool on);
  // The lower left corner of the heading, 3 right and 5 down, on the screen.
  QPoint BelowHeading() const;
  void ListShownFolder(const std::string& keep);
  std::string CurrentFile() const;

  iComposeWindow& mWindow;
  bool mUpdating = false;
  QToolButton* mRefresh = nullptr;
  TFolderRow* mRow = nullptr;
  QComboBox* mPath = nullptr;
  QToolButton* mPlus = nullptr;
  QToolButton* mMinus = nullptr;
  TFolderTree* mTree = nullptr;
  TQLNHeading* mHeading = nullptr;
  rToolItem* mTools[BROWSE_TOOL_COUNT] = {};
  QLabel* mTip = nullptr;
  std::unique_ptr<TThumbScene> mScene;
  TThumbControl* mFiles = nullptr;
  TThumbSizeMenu* mSizeMenu = nullptr;
  std::string mDroppedFile;
  TDelayed* mDropTimer = nullptr;
  std::function<QRect()> mCanvasRect;
  tBrowseNameAsker mAskName;
  tBrowseRenamer mRename;
};
