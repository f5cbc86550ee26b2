// TLibraryPane: the body of the "Annotation Tools Library " dock panel. The heading
// `headLib` "Library Groups" with its three buttons over the folder tree `vtLib` (one root
// per tool kind, sub-folders below, com_library_tree.h), then the heading `headLibGroup`
// "Library Listing" with its three item buttons, the tip line and the thumbnails `viewLib`
// of the selected folder's tool files.
//
//   rLibraryPaneCalls calls{.folder = [&] { return ToolsLibraryFolder(); },
//                           .reload_kind = [&](int32_t kind, bool save) { ReloadToolKind(kind, save); }};
//   auto* pane = new TLibraryPane(dock, composer, scene, size_menu, std::move(calls));
//   pane->ReloadLibraryFolders();         // the seven roots, the first listed
//
// The library folder is the caller's (calls.folder), the recent folders the setting TLF (at
// most 15, newest first), the thumbnail size thkn_tlib / thsz_tlib. A double click makes
// the item the current tool of its kind 200 ms later (UseLibraryItem); a drop of an item on
// the canvas hands it to calls.import 100 ms later (ImportDroppedTool). Boxes go through
// iComposeWindow. A rename never replaces another item unasked: "Overwrite ?" first, then
// one replacing rename.
//
// UI thread only.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "composer/panels/com_browse_panel.h"

class QLabel;
class QMenu;
class QTreeView;
class TDelayed;
class TQLNHeading;
class TThumbControl;
class TThumbScene;
class TThumbSizeMenu;
class cCustomDraw;
class cLibraryTreeModel;
class cMenuImages;
class iComposeWindow;
struct rLibraryAddOptions;
struct rLibraryNode;
struct rThumbItem;
struct rToolItem;

// The heading buttons: three of headLib, then three of headLibGroup.
enum eLibraryTool : uint8_t {
  LIB_TOOL_FOLDER = 0,
  LIB_TOOL_RELOAD,
  LIB_TOOL_ADD,
  LIB_TOOL_DELETE,
  LIB_TOOL_RENAME,
  LIB_TOOL_SIZE,
  LIB_TOOL_COUNT,
};

// The most recent library folders kept.
inline constexpr int32_t cnLibraryRecentCount = 15;

// What the pane asks of the composer; tests put their own in.
struct rLibraryPaneCalls {
  // The folder the pane lists (with or without "/").
  std::function<std::string()> folder;
  // Reloads the current tool of kind 1 ... 7, its attributes saved first when asked.
  std::function<void(int32_t kind, bool save_attributes)> reload_kind;
  // The canvas's current tool kind (0 none, 1 ... 7).
  std::function<int32_t()> current_kind;
  // Places a dropped tool file in the composition.
  std::function<void(const std::string& file)> import;
  // The canvas's rectangle on the screen, for the drop.
  std::function<QRect()> canvas_rect;
  // The folder dialog: the chosen folder, "" when cancelled.
  std::function<std::string(const std::string& title, const std::string& start)> browse_folder;
  // "Add Library Items": true on OK with the files to add.
  std::function<bool(const rLibraryAddOptions& options, std::vector<std::string>& files)> add_items;
  // The name dialog in rename mode, and the rename itself.
  tBrowseNameAsker ask_name;
  tBrowseRenamer rename;
};

class TLibraryPane : public QWidget {
public:
  // scene: the thumbnails' scene, the caller's, outliving the pane's thumbnail control.
  // size_menu: the composer's shared size menu; null: the pane makes one of its own.
  TLibraryPane(QWidget* parent, iComposeWindow& window, TThumbScene* scene, TThumbSizeMenu* size_menu,
               rLibraryPaneCalls calls);
  ~TLibraryPane() override;

  // ---- the tree and the listing ----
  // Drops every node, makes the seven roots over the library folder again, selects and
  // focuses the first.
  void ReloadLibraryFolders();
  // Lists the tool files directly in the selected node's folder; the three item buttons
  // follow the count.
  void ListSelectedFolder();
  // Selects, focuses and lists the root of kind 1 ... 7 unless it is the focused node already;
  // false when there is no such root or it was focused (nothing changed).
  bool SelectKindRoot(int32_t kind);
  // The selected node; null for none.
  const rLibraryNode* SelectedNode() const;

  // ---- the folder menu ----
  void ShowLibraryFolderMenu();
  void BrowseLibraryFolder();
  void UseDefaultToolsPath();
  void UseUserToolsPath();
  void UseRecentFolder(const std::string& folder);
  void OpenLibraryFolder();
  // Refills the recent entries of "Change Library Folder" from TLF.
  void FillRecentMenu();

  // ---- the item commands ----
  void AddLibraryItems();
  void DeleteLibraryItems();
  void RenameLibraryItem();
  void ShowLibThumbSizeMenu();
  void SetThumbKind(uint8_t size_class, std::optional<int32_t> size);

  // ---- double click and drop ----
  void LibItemDblClick();
  // Makes the current item the current tool of the selected node's kind: a copy as the
  // kind's ".current" file, its ".settings" dropped, the kind reloaded. False when nothing
  // was done.
  bool UseLibraryItem();
  void LibItemDragDrop(int32_t x, int32_t y, rThumbItem* item, uint8_t phase, uint8_t& accept);
  void ImportDroppedTool();
  const std::string& DroppedFile() const { return mDroppedFile; }
  bool DropPending() const { return mDropTimer != nullptr; }
  bool UsePending() const { return mUseTimer != nullptr; }

  // ---- what the composer and tests reach ----
  QTreeView* Tree() const { return mTree; }
  cLibraryTreeModel* Model() const { return mModel; }
  TQLNHeading* GroupsHeading() const { return mHeadLib; }
  TQLNHeading* ListingHeading() const { return mHeadGroup; }
  bool ToolEnabled(eLibraryTool tool) const;
  TThumbControl* Thumbs() const { return mThumbs; }
  QMenu* FolderMenu() const { return mFolderMenu; }
  QMenu* RecentMenu() const { return mRecentMenu; }
  TThumbSizeMenu* SizeMenu() const { return mSizeMenu; }
  // The library folder now, ending with "/".
  std::string LibraryFolder() const;
  rLibraryPaneCalls& Calls() { return mCalls; }

private:
  void BuildMenu();
  void EnableItemTools(bool on);
  // The lower left corner of headLibGroup, 3 right and 5 down, on the screen.
  QPoint BelowListingHeading() const;
  void ListAgain(const std::string& current);
  std::string CurrentFile() const;
  void SetLibraryPath(const std::string& path);

  iComposeWindow& mWindow;
  rLibraryPaneCalls mCalls;
  // The tree's images: the seven kinds' tools, then a folder.
  std::unique_ptr<cMenuImages> mImages;
  std::unique_ptr<cCustomDraw> mDraw;
  TQLNHeading* mHeadLib = nullptr;
  TQLNHeading* mHeadGroup = nullptr;
  rToolItem* mTools[LIB_TOOL_COUNT] = {};
  QTreeView* mTree = nullptr;
  cLibraryTreeModel* mModel = nullptr;
  QLabel* mTip = nullptr;
  TThumbControl* mThumbs = nullptr;
  TThumbSizeMenu* mSizeMenu = nullptr;
  QMenu* mFolderMenu = nullptr;
  QMenu* mRecentMenu = nullptr;
  std::vector<class QAction*> mRecentItems;
  bool mReloading = false;
  std::string mDroppedFile;
  TDelayed* mDropTimer = nullptr;
  TDelayed* mUseTimer = nullptr;
};
