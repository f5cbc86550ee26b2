// The entry list of the pages that edit an element made of a list of entries: the path page
// (its commands) and the matrix page (its operations). Both show the entries in a list of
// three columns, "#", "Type" and "Parameters", with one blank row after the last entry
// (the place before which "Insert Before This" appends), the empty-list panel in its place
// when there are no entries, and a toolbar below it: Up, Down, Add, Delete and Clear All,
// then the page's own items. The rules the two pages share (which tools a row allows,
// where a new entry goes, which row follows a deleted one, when the canvas redraws) are
// plain functions and classes here, tested without widgets; the list commands both pages
// run are their base, TEditObjListBase, over the hooks each page gives.
//
// Rows are counted from 1 as the entries are: row n shows entry n, and row count + 1 is
// the blank row.
//
//   TPageEntryList* list = new TPageEntryList(this, "List of Path entries is currently empty ...",
//                                             {{"Move To", 0}, {"Line To", 1}, {"", -1}, {"SVG Path", 100}});
//   list->OnRowChanged = [this](int32_t row) { ShowRow(row); };
//   list->OnMenuItem = [this](int32_t id, bool append) { Add(id, append); };
//   list->SetRows(texts);     // the list with row 1 selected, or the empty panel
//
// UI thread only.
#pragma once

#include <QAbstractTableModel>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "designer/pages/edit_obj_base.h"

class QCheckBox;
class QHBoxLayout;
class QMenu;
class QStackedWidget;
class QTimer;
class QToolButton;
class QTreeView;
class TDelayed;

// ---- the rules ----

// What the tools allow with the row selected (0: none).
struct rEntryListTools {
  bool up = false;
  bool down = false;
  bool add = true;
  bool remove = false;
  bool clear = false;

  bool operator==(const rEntryListTools&) const = default;
};
// An entry's row (1 to count): Add, Delete and Clear All; Up unless it is row 1; Down
// unless it is the last entry's row and not row 1 (on row 1 Down stays enabled, and with a
// single entry then does nothing). The blank row or none: Add alone, and Clear All while
// there are entries.
rEntryListTools entry_list_tools(int32_t row, int32_t count);
// Where a new entry goes (its index from 1): at the end (count + 1) when appending; else
// before the focused row, 1 without one, and the blank row appends.
int32_t entry_insert_position(bool append, int32_t focused_row, int32_t count);
// The row selected after the entry of that row was deleted, count_left entries remaining:
// the row above it, or row 1 (the entry that took the first's place) when the first was
// deleted; 0 when none remain.
int32_t entry_row_after_delete(int32_t deleted_row, int32_t count_left);

// The canvas redraw a page asks for when its selected entry changes: due at the given tick
// of its 50 ms clock after the last request (the path page 1, the matrix page 5: 250 ms),
// so a burst of changes redraws once. The clock runs only while a request waits: the page
// starts and stops its timer when told, and calls Tick at each timeout; tests step Tick.
class cRowRedraw {
public:
  static constexpr int32_t cnTickMs = 50;

  explicit cRowRedraw(int32_t ticks) : mTicks(ticks) {}

  // A new request: the count starts again.
  void Request();
  // Forgets a waiting request.
  void Cancel();
  // One tick: true (once) when the request is due.
  bool Tick();
  bool Pending() const { return mCount >= 0; }
  void SetClock(std::function<void(bool run)> clock) { mClock = std::move(clock); }

private:
  void SetRunning(bool run);

  int32_t mTicks;
  int32_t mCount = -1;  // ticks since the request; -1: none waits
  bool mRunning = false;
  std::function<void(bool run)> mClock;
};

// ---- the model ----

// The rows of the list: the texts of each entry, the blank row after them (none without
// entries), and the current row, whose text is white (the selection shows under it).
class cPageEntryListModel : public QAbstractTableModel {
public:
  struct rRow {
    std::string type;
    std::string parameters;
  };

  cPageEntryListModel() = default;

  // The entries' texts (bytes in the system code page); rows: count + 1, or 0.
  void SetRows(std::vector<rRow> rows);
  // The texts of an entry's row.
  void SetRow(int32_t row, rRow texts);
  // The current row (0: none), painted white.
  void SetCurrentRow(int32_t row);
  int32_t CurrentRow() const { return mCurrent; }
  int32_t EntryCount() const { return int32_t(mRows.size()); }
  // The text of a cell as shown ("#" column: the row number, also on the blank row).
  std::string Text(int32_t row, int32_t column) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
  std::vector<rRow> mRows;
  int32_t mCurrent = 0;
};

// ---- the widget ----

// The list panel of a page ("panelBack"): the list "vtList" over the model, the empty
// panel "panelEmpty" in its place while there are no entries, and the toolbar "toolBar"
// with "toolUp", "toolDown", "toolAdd", "toolDel" and "toolClear", to which the page adds
// its own items. "Add" opens the add menu under the toolbar; a right click on the list
// (or the menu key), while it has entries, selects the row under the mouse and opens the
// insert menu with its sub-menu "Insert Before This". Both menus hold the page's items.
class TPageEntryList : public QWidget {
public:
  // An item of the add and insert menus: its caption and the page's id; an empty caption
  // is a separator.
  struct rMenuItem {
    std::string caption;
    int32_t id = -1;
  };

  TPageEntryList(QWidget* parent, std::string_view empty_text, const std::vector<rMenuItem>& items);
  ~TPageEntryList() override;

  QTreeView* View() const { return mView; }
  cPageEntryListModel& Model() { return mModel; }
  QWidget* EmptyPanel() const { return mEmpty; }
  QWidget* ToolBar() const { return mToolBar; }
  QToolButton* ToolUp() const { return mUp; }
  QToolButton* ToolDown() const { return mDown; }
  QToolButton* ToolAdd() const { return mAdd; }
  QToolButton* ToolDel() const { return mDel; }
  QToolButton* ToolClear() const { return mClear; }
  QMenu* AddMenu() const { return mAddMenu; }
  QMenu* InsMenu() const { return mInsMenu; }
  // A page's own item after the five tools.
  void AddToolWidget(QWidget* widget);

  // The entries' rows: the list with its blank row when there are any, else the empty
  // panel. No row is selected afterwards.
  void SetRows(std::vector<cPageEntryListModel::rRow> rows);
  void SetRow(int32_t row, cPageEntryListModel::rRow texts);
  int32_t EntryCount() const { return mModel.EntryCount(); }
  // The focused row (the list's current one), 0 for none.
  int32_t FocusedRow() const;
  // Makes the row focused and selected and scrolls it into view (0: none); the change
  // reaches OnRowChanged as a user's would.
  void SelectRow(int32_t row);
  void ApplyTools(const rEntryListTools& tools);

  // The focused row changed (0: none).
  std::function<void(int32_t row)> OnRowChanged;
  // An item of the add menu (append) or of the insert menu (before the focused row).
  std::function<void(int32_t id, bool append)> OnMenuItem;

  // Opens the add menu as "Add" does: under the toolbar, at the pointer when it is over the
  // toolbar (15 pixels to its left), else under the button.
  void PopupAddMenu();
  // Opens the insert menu for the row (0: none) at the screen point, as a right click
  // does; nothing while the list has no entries.
  void PopupInsertMenu(int32_t row, const QPoint& screen_point);

private:
  class TEntryView;

  QStackedWidget* mStack = nullptr;
  QTreeView* mView = nullptr;
  cPageEntryListModel mModel;
  QWidget* mEmpty = nullptr;
  QWidget* mToolBar = nullptr;
  QHBoxLayout* mToolLayout = nullptr;
  QToolButton* mUp = nullptr;
  QToolButton* mDown = nullptr;
  QToolButton* mAdd = nullptr;
  QToolButton* mDel = nullptr;
  QToolButton* mClear = nullptr;
  QMenu* mAddMenu = nullptr;
  QMenu* mInsMenu = nullptr;
};

// A tool button of the page's toolbar: text or a standard icon, a hint, reachable by Tab.
QToolButton* page_tool_button(QWidget* parent, std::string_view system_name, std::string_view text,
                              std::string_view hint);

// ---- the page base ----

// The base of the pages whose element is a list of entries (the path page's commands, the
// matrix page's operations): the list panel, its first listing 50 ms after the page shows,
// the selected row's entry as the current one, the canvas redraw on a selection change,
// and the list commands over the entries by their index from 1 (insert, move, delete,
// clear). A page gives the hooks below; every hook marked "locked" runs under the root's
// lock, and CurrentChanged is the only place the current entry changes.
class TEditObjListBase : public TEditObjBase {
public:
  TPageEntryList& EntryList() const { return *mList; }
  // Whether the first listing still waits for its 50 ms.
  bool BuildPending() const { return mPendingBuild != nullptr; }
  cRowRedraw& Redraw() { return mRedraw; }
  // One tick of the redraw's 50 ms clock: the canvas redrawn (OnRedraw) when it is due.
  void RedrawTick();

  // Lists the entries: no current entry, the list with row 1 selected, or the empty panel
  // with only "Add" enabled.
  void RebuildList();
  // The current entry trades places with the one above (below); the selection follows it.
  // Nothing at the ends or without a current entry.
  void MoveUp();
  void MoveDown();

protected:
  // redraw_ticks: the ticks of 50 ms from a selection change to the canvas redraw.
  TEditObjListBase(iPageHost& host, ePageClass page_class, int32_t redraw_ticks);
  ~TEditObjListBase() override;

  // The list panel on the page, with the page's add and insert menu items.
  TPageEntryList& MakeList(std::string_view empty_text, const std::vector<TPageEntryList::rMenuItem>& items);
  // No current entry and no rows (the fields hidden): what a page shows of the element it
  // was attached to before, until its new element is listed.
  void ForgetEntries();
  // The first listing, 50 ms from now; at once when something needs the list before.
  void ScheduleListing();
  void EnsureListed();

  // ---- the hooks ----
  // Whether the page has its element (else every command does nothing).
  virtual bool HasElement() const = 0;
  // How many entries the element has.
  virtual int32_t EntryCountNow() const = 0;
  // The texts of the entry at the index (locked).
  virtual cPageEntryListModel::rRow EntryTexts(int32_t index) = 0;
  // The entry at the index (0: none) becomes the current one (locked).
  virtual void CurrentChanged(int32_t index) = 0;
  // Shows the current entry's fields, or hides them without one (the page is updating).
  virtual void ShowCurrent() = 0;
  // A new entry of the kind before the index (the count + 1 appends); false when none
  // could be made (locked).
  virtual bool InsertEntry(int32_t index, uint8_t kind) = 0;
  // The two entries trade contents (locked).
  virtual void SwapEntries(int32_t a, int32_t b) = 0;
  // The entry at the index, or every entry, freed (locked).
  virtual void DeleteEntryAt(int32_t index) = 0;
  virtual void ClearEntries() = 0;
  // After the list of entries changed (and before the notification): what depends on it.
  virtual void ListChanged() = 0;
  // After a listing; nothing.
  virtual void Listed() {}

  // The entries' texts in order (takes the lock).
  std::vector<cPageEntryListModel::rRow> EntryRows();
  // The row of the index repainted from its entry (takes the lock).
  void RepaintRow(int32_t index);
  // A new entry at the end (append) or before the focused row, selected; the index, 0
  // when none was made.
  int32_t InsertRow(uint8_t kind, bool append);
  // The focused row's entry deleted; with ask, only after question (then the entry's
  // texts) is answered Yes.
  void DeleteFocusedRow(bool ask, std::string_view question);
  // Every entry deleted; with ask, only after question is answered Yes.
  void ClearRows(bool ask, std::string_view question);

private:
  void ShowRow(int32_t row);
  void Move(int32_t step);

  TPageEntryList* mList = nullptr;
  TDelayed* mPendingBuild = nullptr;
  cRowRedraw mRedraw;
  QTimer* mRedrawTimer = nullptr;
};
