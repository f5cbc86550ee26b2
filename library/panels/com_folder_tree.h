// TFolderTree: the folder tree of the browse panels (the composer's "Browse Compositions",
// the designer's "Browse Tools"): every folder from "/", hidden ones too, read once and read
// again by Refresh, which keeps the scroll position and the folders open. A folder set by the
// program opens the folders above it and stays in view as their rows arrive, until the user
// takes the tree in hand (a press, the wheel, a key).
//
// The rows' pictures and types come from what each entry is (a folder, the root, a file),
// never from its contents: the model gives every entry of a folder it reads, files too, and
// telling their types by content read each one on the UI thread, seconds for a temporary
// folder of a thousand files on a busy machine, while no request was served.
//
//   auto* tree = new TFolderTree(parent);
//   tree->OnChanged = [&](const std::string& folder) { list(folder); };   // the user's choice too
//   tree->SetPath("/home/u/Documents");
//
// UI thread only.
#pragma once

#include <QDir>
#include <QString>
#include <QTreeView>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QFileSystemModel;
class QAbstractFileIconProvider;

// File names between the settings (bytes) and Qt.
QString folder_qpath(const std::string& folder);
std::string folder_path_text(const QString& path);
// A folder as the tree and the path boxes show it: no trailing "/" but for the root,
// trailing blanks cut.
std::string folder_shown(std::string_view folder);

class TFolderTree : public QTreeView {
public:
  explicit TFolderTree(QWidget* parent);
  ~TFolderTree() override;

  // The tree's current folder; "" when none is current.
  std::string Path() const;
  // Moves the tree to the folder (OnChanged follows); a folder the model does not know is
  // ignored. Its own folder again reports the change all the same.
  void SetPath(const std::string& folder);
  // The folders read again from "/", the open ones opened again and the scroll position
  // set back as their rows arrive.
  void Refresh();
  QFileSystemModel* Model() const { return mModel; }
  // A refresh still setting its scroll position back (tests wait for it).
  bool RefreshPending() const { return mRestoring; }

  // The current folder changed (by the user or SetPath); not while the tree rebuilds.
  std::function<void(const std::string& folder)> OnChanged;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // Tab into a tree without a current folder lets the view pick its first row: that is no
  // choice of the user's, and the folder shown stays.
  void focusInEvent(QFocusEvent* event) override;

private:
  void MakeModel(QDir::Filters filter);
  void KeepScroll();
  void FollowCurrent();

  // The model's pictures and types; it outlives every model (the model only refers to it).
  std::unique_ptr<QAbstractFileIconProvider> mIcons;
  QFileSystemModel* mModel = nullptr;
  bool mRebuilding = false;
  // The refresh: the folders still to be read and the scroll position to keep.
  std::vector<QString> mPendingLoads;
  int32_t mKeptScroll = 0;
  bool mRestoring = false;
  bool mFollowing = false;
};

class QComboBox;
class QToolButton;
class cCharStringsList;
class cCustomDraw;
class cMenuImages;

// The embedded pictures of a folder row's refresh, add and remove buttons.
struct rFolderRowPictures {
  const char* refresh = "..\\help_refresh.png";
  const char* plus = "..\\tool_plus.png";
  const char* minus = "..\\tool_minus.png";
};

// The tool row above a folder tree: a refresh button, the folder box `shellPath` (editable,
// the bookmarks as its items) and the bookmark buttons `itemBPlus` and `itemBMinus`. The box
// takes the row's width beside the buttons. Enter in the box, leaving it and choosing a
// bookmark from its list call OnExit; after Enter OnEnter follows (the panel's thumbnails
// take the focus).
class TFolderRow : public QWidget {
public:
  // The refresh button's name and hint ("SpTBXItem17" "Refresh", "itemRelo" ...), and the
  // embedded pictures of the refresh, add and remove buttons (a button without its picture
  // shows its text).
  TFolderRow(QWidget* parent, const char* refresh_name, const char* refresh_hint,
             const rFolderRowPictures& pictures = {});
  ~TFolderRow() override;

  // The box's text as a path, and set.
  std::string Text() const;
  void SetText(const std::string& folder);
  // The bookmarks as the box's items, its text kept.
  void FillBookmarks(const std::vector<std::string>& marks);

  QComboBox* Box() const { return mPath; }
  QToolButton* Refresh() const { return mRefresh; }
  QToolButton* Plus() const { return mPlus; }
  QToolButton* Minus() const { return mMinus; }

  std::function<void()> OnExit, OnEnter;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  std::unique_ptr<cMenuImages> mImages;
  std::unique_ptr<cCustomDraw> mDraw;
  QToolButton* mRefresh = nullptr;
  QComboBox* mPath = nullptr;
  QToolButton* mPlus = nullptr;
  QToolButton* mMinus = nullptr;
  bool mFilling = false;
};

// The bookmarks of a settings list, and the list set to them.
std::vector<std::string> bookmarks_read(const cCharStringsList* list);
void bookmarks_write(cCharStringsList& list, const std::vector<std::string>& marks);
// Leaving the folder box: a box naming another existing folder moves the tree (the box gets
// `shown` back when the tree cannot go there); one naming no folder gets `shown` back.
void folder_box_exit(TFolderRow& row, TFolderTree& tree, const std::string& shown);
