/*
 * Keeps a table of numbered entries in step with the element that owns them, and lets the user
 * select, add, move, delete and clear them. Selecting a row in the view calls OnRowChanged, which
 * leads to ShowRow, where the page switches its current entry and fields. Edits go the other way:
 * the element is changed under the root lock, the rows are read again, and selecting a row then
 * refreshes the page. Rows count from 1 and 0 means none. MakeList has to run before the other
 * page methods, because they use mList unchecked.
 */
#include "designer/pages/edit_obj_list.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "controls/dialogs/qln_form_dlg.h"
#include "controls/jobs/qln_commons_delayed.h"
#include "controls/widgets/qln_menus.h"
#include "platform/zef_platform_qt.h"
#include "views/com_tool_attrs.h"

// ---- the rules ----

rEntryListTools entry_list_tools(int32_t row, int32_t count) {
  // Rows outside 1 to count, including the blank one after the last entry, leave only Clear All to
  // be decided, by whether there are entries. Row 3 of 3 can go up but not down.
  rEntryListTools tools;
  if (row >= 1 && row <= count) {
    tools.up = row > 1;
    tools.down = !(row == count && row != 1);
    tools.remove = true;
    tools.clear = true;
  } else {
    tools.clear = count > 0;
  }
  return tools;
}

// Gives the 1-based place the new entry will take, pushing the entry already there down. With 5
// entries, focus on row 3 gives 3, focus on the blank row 6 gives 6, the same as appending, and no
// focus gives 1.
int32_t entry_insert_position(bool append, int32_t focused_row, int32_t count) {
  if (append) return count + 1;
  if (focused_row < 1) return 1;
  return std::min(focused_row, count + 1);
}

// Picks the entry above the deleted one, or the new first entry if the first was deleted. Deleting
// row 3 with 4 left gives 2, deleting row 1 gives 1, and an emptied list gives 0.
int32_t entry_row_after_delete(int32_t deleted_row, int32_t count_left) {
  if (count_left <= 0) return 0;
  return std::clamp(deleted_row - 1, 1, count_left);
}

// Starts the count again even if one is under way, so a run of requests ends in a single redraw,
// mTicks ticks after the last of them.
void cRowRedraw::Request() {
  mCount = 0;
  SetRunning(true);
}

void cRowRedraw::Cancel() {
  mCount = -1;
  SetRunning(false);
}

// Returns true once per request, on the tick that completes the count. With mTicks at 3, the first
// two ticks return false and the third returns true and stops the clock. A count of -1 means
// nothing is waiting.
bool cRowRedraw::Tick() {
  if (mCount < 0) return false;
  if (++mCount < mTicks) return false;
  mCount = -1;
  SetRunning(false);
  return true;
}

// Calls the clock only when the state changes. A Request() during a running count therefore resets
// the count without restarting the timer.
void cRowRedraw::SetRunning(bool run) {
  if (run == mRunning) return;
  mRunning = run;
  if (mClock) mClock(run);
}

// ---- the model ----

namespace {

constexpr int cnColumns = 3;
// The last width is only a starting value, because the header stretches its last section.
constexpr int cnColumnWidths[cnColumns] = {30, 100, 154};
const char* const cnHeaders[cnColumns] = {"#", "Type", "Parameters"};

}  // namespace

// A reset makes the view drop its current index without signalling a row change, so callers have
// to select a row or refresh the page themselves. The marked row may be one past the last entry,
// since that blank row exists too.
void cPageEntryListModel::SetRows(std::vector<rRow> rows) {
  beginResetModel();
  mRows = std::move(rows);
  if (mCurrent > int32_t(mRows.size()) + 1) mCurrent = 0;
  endResetModel();
}

// Changes the texts in place without a model reset, so the selection and scroll position survive.
void cPageEntryListModel::SetRow(int32_t row, rRow texts) {
  if (row < 1 || row > EntryCount()) return;
  mRows[size_t(row - 1)] = std::move(texts);
  Q_EMIT dataChanged(index(row - 1, 0), index(row - 1, cnColumns - 1));
}

void cPageEntryListModel::SetCurrentRow(int32_t row) {
  if (row == mCurrent) return;
  const int32_t old = mCurrent;
  mCurrent = row;
  // Both the row losing the mark and the one gaining it need repainting, as data() colours the
  // marked row's text. Row 0 has nothing to repaint and is skipped.
  for (int32_t changed : {old, row})
    if (changed >= 1 && changed <= rowCount()) Q_EMIT dataChanged(index(changed - 1, 0), index(changed - 1, cnColumns - 1));
}

// The blank row after the last entry gets its number but no texts: with 5 entries, row 6 shows
// just "6".
std::string cPageEntryListModel::Text(int32_t row, int32_t column) const {
  if (row < 1 || row > rowCount() || column < 0 || column >= cnColumns) return {};
  if (column == 0) return std::to_string(row);
  if (row > EntryCount()) return {};
  const rRow& texts = mRows[size_t(row - 1)];
  return column == 1 ? texts.type : texts.parameters;
}

int cPageEntryListModel::rowCount(const QModelIndex& parent) const {
  // A list with entries has one extra row at the end, which gives "Insert Before This" a target
  // behind the last entry. An empty list has no rows at all. Use EntryCount() when real entries
  // are meant.
  if (parent.isValid() || mRows.empty()) return 0;
  return int(mRows.size()) + 1;
}

int cPageEntryListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : cnColumns; }

QVariant cPageEntryListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  switch (role) {
    case Qt::DisplayRole:
      return page_qstring(Text(index.row() + 1, index.column()));
    case Qt::TextAlignmentRole:
      return index.column() == 0 ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    case Qt::ForegroundRole:
      return index.row() + 1 == mCurrent ? QVariant(QColor(Qt::white)) : QVariant();
    default:
      return {};
  }
}

QVariant cPageEntryListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= cnColumns) return {};
  if (role == Qt::DisplayRole) return QString::fromLatin1(cnHeaders[section]);
  if (role == Qt::TextAlignmentRole && section == 0) return int(Qt::AlignRight | Qt::AlignVCenter);
  return {};
}

// ---- the widget ----

// The list: a right click, or the menu key, opens the insert menu for its row.
class TPageEntryList::TEntryView : public QTreeView {
public:
  TEntryView(TPageEntryList* owner, QWidget* parent) : QTreeView(parent), mOwner(owner) {}

protected:
  void contextMenuEvent(QContextMenuEvent* event) override {
    if (event->reason() == QContextMenuEvent::Mouse) {
      const QModelIndex under = indexAt(event->pos());
      // A click below the rows passes 0, which clears the selection, so a following insert goes to
      // the top.
      mOwner->PopupInsertMenu(under.isValid() ? under.row() + 1 : 0, event->globalPos());
      return;
    }
    // From the keyboard: at the focused row.
    const QModelIndex current = currentIndex();
    const QRect place = current.isValid() ? visualRect(current) : QRect(0, 0, 0, 0);
    mOwner->PopupInsertMenu(current.isValid() ? current.row() + 1 : 0,
                            viewport()->mapToGlobal(place.bottomLeft() + QPoint(20, 0)));
  }

private:
  TPageEntryList* mOwner;
};

QToolButton* page_tool_button(QWidget* parent, std::string_view system_name, std::string_view text,
                              std::string_view hint) {
  auto* button = new QToolButton(parent);
  button->setObjectName(qstring_from_text(system_name));
  button->setText(qstring_from_text(text));
  button->setToolTip(qstring_from_text(hint));
  button->setAutoRaise(true);
  // Lets a click take the keyboard focus too, where a QToolButton by default accepts it only
  // through Tab.
  button->setFocusPolicy(Qt::StrongFocus);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // As narrow as its caption allows: the toolbar holds seven items in a pane 286 wide.
  if (!text.empty()) button->setFixedWidth(button->fontMetrics().horizontalAdvance(button->text()) + 10);
  return button;
}

namespace {

QToolButton* arrow_button(QWidget* parent, const char* name, QStyle::StandardPixmap arrow, const char* hint) {
  QToolButton* button = page_tool_button(parent, name, "", hint);
  button->setIcon(parent->style()->standardIcon(arrow));
  button->setIconSize(QSize(16, 16));
  button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  return button;
}

void add_items(QMenu* menu, const std::vector<TPageEntryList::rMenuItem>& items,
               const std::function<void(int32_t id)>& chosen) {
  for (const TPageEntryList::rMenuItem& item : items) {
    // An empty caption stands for a separator, and its id is ignored.
    if (item.caption.empty()) {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(qstring_from_text(item.caption));
    // Captures copies, because the item list and the callback reference need not outlive this call
    // while the menu does.
    QObject::connect(action, &QAction::triggered, menu, [chosen, id = item.id] { chosen(id); });
  }
}

}  // namespace

TPageEntryList::TPageEntryList(QWidget* parent, std::string_view empty_text, const std::vector<rMenuItem>& items)
    : QWidget(parent) {
  setObjectName("panelBack");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  mStack = new QStackedWidget(this);
  mView = new TEntryView(this, mStack);
  mView->setObjectName("vtList");
  // Has to come before the connection to selectionModel() below, since setModel() gives the view a
  // new selection model.
  mView->setModel(&mModel);
  mView->setRootIsDecorated(false);
  mView->setItemsExpandable(false);
  mView->setUniformRowHeights(true);
  mView->setAllColumnsShowFocus(true);
  mView->setSelectionBehavior(QAbstractItemView::SelectRows);
  mView->setSelectionMode(QAbstractItemView::SingleSelection);
  mView->header()->setStretchLastSection(true);
  mView->header()->setSectionsMovable(false);
  for (int column_index = 0; column_index < cnColumns; ++column_index)
    mView->header()->resizeSection(column_index, cnColumnWidths[column_index]);
  // The selection looks the same whether or not the list has the focus.
  QPalette colours = mView->palette();
  for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
    colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
  mView->setPalette(colours);
  QObject::connect(mView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                   [this](const QModelIndex& current) {
                     if (OnRowChanged) OnRowChanged(current.isValid() ? current.row() + 1 : 0);
                   });
  mStack->addWidget(mView);

  mEmpty = new QWidget(mStack);
  mEmpty->setObjectName("panelEmpty");
  auto* empty_column = new QVBoxLayout(mEmpty);
  empty_column->addStretch(1);
  for (const std::string& line : {std::string(empty_text), std::string("Use the \"Add\" button below to populate this list.")}) {
    auto* label = new QLabel(qstring_from_text(line), mEmpty);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    empty_column->addWidget(label);
  }
  empty_column->addStretch(1);
  mStack->addWidget(mEmpty);
  mStack->setCurrentWidget(mEmpty);
  column->addWidget(mStack, 1);

  mToolBar = new QWidget(this);
  mToolBar->setObjectName("toolBar");
  mToolLayout = new QHBoxLayout(mToolBar);
  mToolLayout->setContentsMargins(0, 2, 0, 2);
  mToolLayout->setSpacing(0);
  mUp = arrow_button(mToolBar, "toolUp", QStyle::SP_ArrowUp, "Move Path Entry Up");
  mDown = arrow_button(mToolBar, "toolDown", QStyle::SP_ArrowDown, "Move Path Entry Down");
  mAdd = page_tool_button(mToolBar, "toolAdd", "Add", "Add Path Entry");
  mDel = page_tool_button(mToolBar, "toolDel", "Delete", "Delete Current Path Entry");
  mClear = page_tool_button(mToolBar, "toolClear", "Clear All", "Clear All Path Entries");
  for (QToolButton* button : {mUp, mDown, mAdd, mDel, mClear}) mToolLayout->addWidget(button);
  mToolLayout->addStretch(1);
  column->addWidget(mToolBar);

  mAddMenu = new QMenu(this);
  mAddMenu->setObjectName("addMenu");
  add_items(mAddMenu, items, [this](int32_t id) {
    // The second argument tells the two menus apart: true appends, false inserts before the
    // focused row.
    if (OnMenuItem) OnMenuItem(id, true);
  });
  mInsMenu = new QMenu(this);
  mInsMenu->setObjectName("insMenu");
  QMenu* before = mInsMenu->addMenu("Insert Before This");
  add_items(before, items, [this](int32_t id) {
    if (OnMenuItem) OnMenuItem(id, false);
  });
  menu_popup_track(mAddMenu);
  menu_popup_track(mInsMenu);
  QObject::connect(mAdd, &QToolButton::clicked, this, [this] { PopupAddMenu(); });
  ApplyTools(entry_list_tools(0, 0));
}

TPageEntryList::~TPageEntryList() = default;

void TPageEntryList::AddToolWidget(QWidget* widget) {
  // Before the stretch that keeps the tools at the left.
  mToolLayout->insertWidget(mToolLayout->count() - 1, widget);
}

void TPageEntryList::SetRows(std::vector<cPageEntryListModel::rRow> rows) {
  // The old mark belongs to the old rows, so it goes first. The view loses its current row in the
  // reset as well, and the caller selects one afterwards.
  mModel.SetCurrentRow(0);
  mModel.SetRows(std::move(rows));
  mStack->setCurrentWidget(mModel.EntryCount() > 0 ? static_cast<QWidget*>(mView) : mEmpty);
}

void TPageEntryList::SetRow(int32_t row, cPageEntryListModel::rRow texts) { mModel.SetRow(row, std::move(texts)); }

// Can return EntryCount() + 1 when the blank last row has the focus, so callers that need a real
// entry must check the upper bound.
int32_t TPageEntryList::FocusedRow() const {
  const QModelIndex current = mView->currentIndex();
  return current.isValid() ? current.row() + 1 : 0;
}

// Moving to a different row triggers OnRowChanged, and so ShowRow; choosing the row that is
// already current does not. A row out of range clears both selection and current index, which
// reports row 0.
void TPageEntryList::SelectRow(int32_t row) {
  if (row < 1 || row > mModel.rowCount()) {
    mView->selectionModel()->clear();
    return;
  }
  const QModelIndex index = mModel.index(row - 1, 0);
  mView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  mView->scrollTo(index);
}

void TPageEntryList::ApplyTools(const rEntryListTools& tools) {
  mUp->setEnabled(tools.up);
  mDown->setEnabled(tools.down);
  mAdd->setEnabled(tools.add);
  mDel->setEnabled(tools.remove);
  mClear->setEnabled(tools.clear);
}

void TPageEntryList::PopupAddMenu() {
  const QPoint bottom_left = mToolBar->mapToGlobal(QPoint(0, mToolBar->height()));
  const QPoint pointer = QCursor::pos();
  const QRect bar(mToolBar->mapToGlobal(QPoint(0, 0)), mToolBar->size());
  // After a mouse click the menu opens near the pointer, 15 to its left. If the button was
  // triggered from the keyboard with the pointer elsewhere, it opens at the left edge of the Add
  // button.
  const int x = bar.contains(pointer) ? pointer.x() - 15 : mAdd->mapToGlobal(QPoint(0, 0)).x();
  mAddMenu->popup(QPoint(x, bottom_left.y()));
}

void TPageEntryList::PopupInsertMenu(int32_t row, const QPoint& screen_point) {
  if (mModel.EntryCount() == 0) return;
  // The menu's callback carries no row, so the selection has to record it before the menu opens;
  // InsertRow reads it back through FocusedRow().
  SelectRow(row);
  mInsMenu->popup(screen_point);
}

// ---- the page base ----

TEditObjListBase::TEditObjListBase(iPageHost& host, ePageClass page_class, int32_t redraw_ticks)
    : TEditObjBase(host, page_class), mRedraw(redraw_ticks) {
  mRedrawTimer = new QTimer(this);
  mRedrawTimer->setInterval(cRowRedraw::cnTickMs);
  QObject::connect(mRedrawTimer, &QTimer::timeout, this, [this] { RedrawTick(); });
  // The page redraws redraw_ticks timer ticks after the last request. The timer runs only while
  // mRedraw is counting.
  mRedraw.SetClock([this](bool run) {
    if (run)
      mRedrawTimer->start();
    else
      mRedrawTimer->stop();
  });
}

TEditObjListBase::~TEditObjListBase() {
  // The delayed call captures this page, so it must not fire once the page is gone.
  if (mPendingBuild) mPendingBuild->Cancel();
  mRedraw.SetClock(nullptr);
  mRedrawTimer->stop();
}

TPageEntryList& TEditObjListBase::MakeList(std::string_view empty_text,
                                           const std::vector<TPageEntryList::rMenuItem>& items) {
  mList = new TPageEntryList(this, empty_text, items);
  // Only the selection and the two arrows are connected here. DeleteFocusedRow() and ClearRows()
  // take the wording of their question from the caller.
  mList->OnRowChanged = [this](int32_t row) { ShowRow(row); };
  QObject::connect(mList->ToolUp(), &QToolButton::clicked, this, [this] { MoveUp(); });
  QObject::connect(mList->ToolDown(), &QToolButton::clicked, this, [this] { MoveDown(); });
  return *mList;
}

void TEditObjListBase::RedrawTick() {
  if (mRedraw.Tick()) NotifyRedraw();
}

// Detaches the page from its current entry before the rows disappear. Emptying the model does not
// report a row change, so ShowCurrent() is called directly.
void TEditObjListBase::ForgetEntries() {
  if (mPendingBuild) mPendingBuild->Cancel();
  {
    cToolRootLock lock(Root());
    CurrentChanged(0);
  }
  // The rows go, not the list: the empty panel would say the new element had no entries.
  mList->Model().SetCurrentRow(0);
  mList->Model().SetRows({});
  cPageUpdating updating(UpdatingCount());
  ShowCurrent();
}

void TEditObjListBase::ScheduleListing() {
  // Cancelling the earlier request makes several calls in a row end in one rebuild.
  if (mPendingBuild) mPendingBuild->Cancel();
  mPendingBuild = TDelayed::Create(50, [this](cBase*) { RebuildList(); }, &mPendingBuild);
}

// A set mPendingBuild means the rows do not yet match the element. Building them now keeps row
// numbers meaningful for whoever asks next.
void TEditObjListBase::EnsureListed() {
  if (mPendingBuild) RebuildList();
}

std::vector<cPageEntryListModel::rRow> TEditObjListBase::EntryRows() {
  std::vector<cPageEntryListModel::rRow> rows;
  // Held across the count and all the texts, so both describe the same state of the element.
  cToolRootLock lock(Root());
  const int32_t count = EntryCountNow();
  rows.reserve(size_t(std::max(count, 0)));
  for (int32_t index = 1; index <= count; ++index) rows.push_back(EntryTexts(index));
  return rows;
}

void TEditObjListBase::RepaintRow(int32_t index) {
  if (index < 1 || index > mList->EntryCount()) return;
  cToolRootLock lock(Root());
  mList->SetRow(index, EntryTexts(index));
}

// Selecting row 1 runs ShowRow, which fills the fields and sets the tools. An empty list has no
// row to select, so that branch does both itself. The lock is released before EntryRows() takes
// its own.
void TEditObjListBase::RebuildList() {
  if (mPendingBuild) mPendingBuild->Cancel();
  if (!HasElement()) return;
  {
    cToolRootLock lock(Root());
    CurrentChanged(0);
  }
  mList->SetRows(EntryRows());
  if (mList->EntryCount() > 0) {
    mList->SelectRow(1);
  } else {
    cPageUpdating updating(UpdatingCount());
    ShowCurrent();
    mList->ApplyTools(entry_list_tools(0, 0));
  }
  Listed();
}

// The order matters: pending input is applied while the previous entry is still current, then the
// current entry changes, and only then are the fields refilled. The blank last row counts as index
// 0, so it shows no entry.
void TEditObjListBase::ShowRow(int32_t row) {
  if (!HasElement()) return;
  // What was typed belongs to the entry shown so far; a field hidden or refilled while the
  // page switches to another entry applies nothing.
  for (const auto& field : ValueFields()) field->ApplyPending();
  cPageUpdating updating(UpdatingCount());
  const int32_t index = row >= 1 && row <= mList->EntryCount() ? row : 0;
  {
    cToolRootLock lock(Root());
    CurrentChanged(index);
  }
  mList->Model().SetCurrentRow(index);
  mList->ApplyTools(entry_list_tools(index, mList->EntryCount()));
  ShowCurrent();
  mRedraw.Request();
}

// Returns the 1-based row of the new entry, or 0 if there is no element or InsertEntry() refuses.
int32_t TEditObjListBase::InsertRow(uint8_t kind, bool append) {
  if (!HasElement()) return 0;
  // A rebuild still due would leave FocusedRow() pointing into outdated rows, so it has to happen
  // before the position is worked out.
  EnsureListed();
  const int32_t index = entry_insert_position(append, mList->FocusedRow(), EntryCountNow());
  {
    cToolRootLock lock(Root());
    if (!InsertEntry(index, kind)) return 0;
  }
  // The reset clears the view's current row, so selecting the index counts as a change even if
  // that row was focused before. Inserting at focused row 3 therefore still runs ShowRow(3) for
  // the new entry.
  mList->SetRows(EntryRows());
  mList->SelectRow(index);
  Listed();
  ListChanged();
  NotifyChanged();
  return index;
}

void TEditObjListBase::MoveUp() { Move(-1); }

void TEditObjListBase::MoveDown() { Move(1); }

// Swaps the focused entry with its neighbour, then selects the neighbour's row so that the moved
// entry stays current. A step past either end, or from the blank last row, does nothing.
void TEditObjListBase::Move(int32_t step) {
  const int32_t row = mList->FocusedRow();
  const int32_t other = row + step;
  const int32_t count = mList->EntryCount();
  if (!HasElement() || row < 1 || row > count || other < 1 || other > count) return;
  {
    cToolRootLock lock(Root());
    SwapEntries(row, other);
  }
  RepaintRow(row);
  RepaintRow(other);
  mList->SelectRow(other);
  ListChanged();
  NotifyChanged();
}

void TEditObjListBase::DeleteFocusedRow(bool ask, std::string_view question) {
  const int32_t row = mList->FocusedRow();
  if (!HasElement() || row < 1 || row > mList->EntryCount()) return;
  if (ask) {
    // Copies the texts under the lock and releases it before the question is shown, so the lock is
    // not held while the user decides.
    cPageEntryListModel::rRow texts;
    {
      cToolRootLock lock(Root());
      texts = EntryTexts(row);
    }
    if (!Confirm("Delete Entry ?",
                 std::string(question) + "~(p)~<ct=Green>" + texts.type + " : " + texts.parameters + "~>", 380, 230))
      return;
  }
  int32_t left = 0;
  {
    cToolRootLock lock(Root());
    // The page lets go of its current entry before that entry is deleted.
    CurrentChanged(0);
    DeleteEntryAt(row);
    left = EntryCountNow();
  }
  // Deleting row 3 of 5 leaves 4 and selects row 2. When nothing is left, RebuildList() switches
  // to the empty panel and resets the tools; it calls Listed() itself.
  if (left > 0) {
    mList->SetRows(EntryRows());
    mList->SelectRow(entry_row_after_delete(row, left));
    Listed();
  } else {
    RebuildList();
  }
  ListChanged();
  NotifyChanged();
}

void TEditObjListBase::ClearRows(bool ask, std::string_view question) {
  // An empty list returns before the question is asked.
  if (!HasElement() || EntryCountNow() == 0) return;
  if (ask && !Confirm("Clear All ?", std::string(question), 360, 210)) return;
  {
    cToolRootLock lock(Root());
    CurrentChanged(0);
    ClearEntries();
  }
  RebuildList();
  ListChanged();
  NotifyChanged();
}
