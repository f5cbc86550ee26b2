/*
 * Shows log entries as a checkable table and writes removals back to disk when the window hides.
 * send_log_show loads the file into a list and hands it to the window, which owns it; the nested
 * model keeps no copy of the rows and reads them from that list on each call. Ticks live in the
 * entries themselves, so the toolbar commands set them through the model's setData, which also
 * tells the view to repaint. Swapping the list goes through SetList, so the model is reset before
 * the view next asks for rows. Clearing entries only sets a flag, and hideEvent acts on it.
 */
#include "online/send/form_send_log.h"

#include <QAbstractTableModel>
#include <QBrush>
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QTime>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "capture/settings/com_capture_commons.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/dialogs/qln_dialog_keys.h"
#include "controls/dialogs/qln_form_info.h"
#include "controls/dialogs/qln_form_wait.h"
#include "controls/dialogs/qln_link_open.h"
#include "controls/scenes/qln_commons.h"
#include "controls/scenes/qln_commons_teml.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/scenes/qln_shell.h"
#include "controls/widgets/qln_heading.h"
#include "framework/core/zef_base_lists.h"
#include "framework/core/zef_base_translate.h"
#include "framework/system/zef_platform_file.h"
#include "online/send/com_send_log.h"
#include "online/send/form_send_windows.h"
#include "platform/zef_platform_qt.h"

namespace {

QColor send_log_color(uint32_t argb) { return QColor::fromRgba(argb); }

// The embedded icon of a kind; a null icon when the program carries none.
QIcon send_kind_qicon(uint8_t kind) {
  const rResource* resource = resource_find(send_kind_icon(kind));
  QPixmap pixmap;
  if (!resource || !pixmap.loadFromData(static_cast<const uchar*>(resource->data), uint(resource->size))) return {};
  return QIcon(pixmap);
}

// Null while there is no settings object, so both event handlers test the pointer before they read
// or store a placement.
rFormConfig* send_log_placement() { return gCaptureCommons ? &gCaptureCommons->form_slog : nullptr; }

}  // namespace

// Splits the number at its floor: the whole part counts days, the rest is the time of that day.
// For example 45000.75 gives 15 March 2023, and 0.75 of 86400000 ms is 64800000 ms, which is
// 18:00. A date that is not finite or lies too far out gives an empty text, so its cell stays
// blank.
std::string send_log_date_text(double date) {
  // Beyond a few thousand years a day count is not a date the locale can write.
  if (!std::isfinite(date) || std::fabs(date) > 3.0e6) return {};
  const double days = std::floor(date);
  int32_t ms = int32_t(std::lround((date - days) * 86400000.0));
  // A fraction less than half a millisecond short of midnight rounds up to 86400000, which is no
  // valid time of day and would print as nothing. It is held at the last millisecond of the same
  // day instead of moving on to the next.
  if (ms >= 86400000) ms = 86399999;
  const QDate day = QDate(1899, 12, 30).addDays(qint64(days));
  const QLocale locale;
  return text_from_qstring(locale.toString(day, QLocale::ShortFormat) + QLatin1Char(' ') +
                           locale.toString(QTime::fromMSecsSinceStartOfDay(ms), QLocale::LongFormat));
}

// ---- the rows ----

class TFormSendLog::cModel : public QAbstractTableModel {
public:
  explicit cModel(TFormSendLog* window) : mWindow(window) {
    // The icons are decoded once here, because the view asks for decorations again whenever it
    // paints a row.
    for (uint8_t kind = 0; kind < cnSendKindCount; ++kind) mIcons[kind] = send_kind_qicon(kind);
  }

  // A valid parent is a row, and rows have no children: answering 0 for it keeps the table flat in
  // a tree view, which would otherwise look for nested rows.
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : mWindow->List().Count(); }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 5; }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const cnTitles[] = {"", "Date & Time", "Status", "Link", "Filename"};
    return section >= 0 && section < 5 ? QVariant(qstring_from_text(ui_text(cnTitles[section]))) : QVariant();
  }

  // The checkable flag on the first column is what lets the view's delegate turn a click on the
  // box into a setData call.
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == SENDLOG_COL_KIND) flags |= Qt::ItemIsUserCheckable;
    return flags;
  }

  QVariant data(const QModelIndex& index, int role) const override {
    const rSendLogEntry* entry = Entry(index);
    if (!entry) return {};
    switch (role) {
      case Qt::DisplayRole:
        switch (index.column()) {
          case SENDLOG_COL_DATE: return qstring_from_text(send_log_date_text(entry->date));
          case SENDLOG_COL_STATUS: return qstring_from_text(entry->message);
          case SENDLOG_COL_LINK: return qstring_from_text(entry->link);
          case SENDLOG_COL_FILE: return qstring_from_file_name(entry->file_name);
          default: return {};
        }
      case Qt::ToolTipRole:
        // Messages and links are often wider than their columns.
        switch (index.column()) {
          case SENDLOG_COL_STATUS: return qstring_from_text(entry->message);
          case SENDLOG_COL_LINK: return qstring_from_text(entry->link);
          default: return {};
        }
      case Qt::CheckStateRole:
        if (index.column() != SENDLOG_COL_KIND) return {};
        return entry->checked ? Qt::Checked : Qt::Unchecked;
      case Qt::DecorationRole:
        // The kind comes from the entry and indexes a fixed array, so it is compared with the
        // array's size before the lookup. An unknown kind shows no icon but keeps its tick box.
        if (index.column() != SENDLOG_COL_KIND || entry->kind >= cnSendKindCount || mIcons[entry->kind].isNull())
          return {};
        return mIcons[entry->kind];
      case Qt::ForegroundRole:
        // The tick is tested before the result, so a ticked entry has the ticked colour whether
        // its send succeeded or not, and gets its own colour back when unticked.
        return QBrush(send_log_color(entry->checked   ? cnSendLogTicked
                                     : entry->success ? cnSendLogSuccess
                                                      : cnSendLogOther));
      default: return {};
    }
  }

  // Accepts a check state for the first column and refuses everything else. A value other than
  // Qt::Checked unticks the entry. The tick does not set mChanged, so ticking alone never causes
  // the file to be written.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    rSendLogEntry* entry = Entry(index);
    if (!entry || role != Qt::CheckStateRole || index.column() != SENDLOG_COL_KIND) return false;
    entry->checked = value.toInt() == Qt::Checked;
    // The row's colour follows its tick.
    Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), 4));
    return true;
  }

  // Changes no data itself: the pair makes attached views drop their indexes, selection and row
  // count and read the list afresh. It has to run after each swap of the list, since indexes made
  // for the old list may point past the end of the new one.
  void Reset() {
    beginResetModel();
    endResetModel();
  }

private:
  // Checks the row against the list as it is now, so an index left over from a longer list yields
  // null and not a read past the end. The pointer is good only until the list is swapped or
  // resized.
  rSendLogEntry* Entry(const QModelIndex& index) const {
    auto& entries = mWindow->List().Entries();
    return index.isValid() && index.row() >= 0 && size_t(index.row()) < entries.size() ? &entries[size_t(index.row())]
                                                                                      : nullptr;
  }

  TFormSendLog* mWindow;
  QIcon mIcons[cnSendKindCount];
};

// ---- the window ----

TFormSendLog::TFormSendLog(QWidget* owner, std::unique_ptr<cSendLog> list)
    : QDialog(owner), mList(list ? std::move(list) : std::make_unique<cSendLog>()) {
  setWindowFlag(Qt::Tool, true);
  setWindowTitle(qstring_from_text(gAppTitle));
  resize(543, 392);
  setMinimumSize(410, 220);
  const rInfoWindowFrame frame = info_window_frame(*this);
  mHeading = frame.heading;
  mHeading->SetColorHeading(CT_YELLOW);
  mHeading->SetColorButton(CLR_ORANGE);
  mHeading->SetIcon("..\\menu_snedit1.png");
  mHeading->SetCaptionText(ui_text("Send Log"));

  auto* tools = new QHBoxLayout();
  tools->setContentsMargins(0, 0, 0, 4);
  auto* select_all = new QPushButton(qstring_from_text(ui_text("Select All")), frame.panel);
  select_all->setObjectName(QStringLiteral("toolSelTab"));
  auto* unselect_all = new QPushButton(qstring_from_text(ui_text("Unselect All")), frame.panel);
  unselect_all->setObjectName(QStringLiteral("toolUnselTab"));
  auto* clear = new QPushButton(qstring_from_text(ui_text("Clear Selected")), frame.panel);
  clear->setObjectName(QStringLiteral("SpTBXItem1"));
  for (QPushButton* button : {select_all, unselect_all, clear}) {
    // In a dialog, push buttons are auto-default unless told otherwise, and Return would then
    // press one of them.
    button->setAutoDefault(false);
    tools->addWidget(button);
  }
  tools->addStretch(1);
  frame.panel_layout->addLayout(tools);

  // The model reaches the entries through List(), so mList must be set first; the initialiser
  // guarantees that by putting an empty list in place of a null one.
  mModel = std::make_unique<cModel>(this);
  mView = new QTreeView(frame.panel);
  mView->setObjectName(QStringLiteral("vtList"));
  mView->setRootIsDecorated(false);
  // Lets the view measure one row and use its height for the others, which matters for a long log.
  mView->setUniformRowHeights(true);
  mView->setAllColumnsShowFocus(true);
  mView->setSelectionBehavior(QAbstractItemView::SelectRows);
  mView->setSelectionMode(QAbstractItemView::SingleSelection);
  mView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  mView->setMouseTracking(true);
  mView->setModel(mModel.get());
  mView->setStyleSheet(QStringLiteral("QTreeView::item { height: 22px; }"));
  QHeaderView* header = mView->header();
  header->setStretchLastSection(false);
  header->setMinimumSectionSize(40);
  header->resizeSection(SENDLOG_COL_KIND, 42);
  header->resizeSection(SENDLOG_COL_DATE, 130);
  header->resizeSection(SENDLOG_COL_STATUS, 85);
  header->resizeSection(SENDLOG_COL_LINK, 140);
  header->resizeSection(SENDLOG_COL_FILE, 100);
  // Status takes whatever width the other columns leave, and the 85 set above no longer counts.
  // With 42, 130, 140 and 100 for the others, a view 500 pixels wide leaves it 500 - 412 = 88.
  header->setSectionResizeMode(SENDLOG_COL_STATUS, QHeaderView::Stretch);
  frame.panel_layout->addWidget(mView, 1);

  auto* note = new QLabel(qstring_from_text(ui_text("Note: Double Click on entries with link to open in browser.")), this);
  mClose = new QPushButton(qstring_from_text(ui_text("Close")), this);
  mClose->setObjectName(QStringLiteral("textCancel"));
  mClose->setAutoDefault(false);
  frame.bottom->addWidget(note, 1);
  frame.bottom->addWidget(mClose);

  connect(select_all, &QPushButton::clicked, this, [this] { SelectAll(); });
  connect(unselect_all, &QPushButton::clicked, this, [this] { UnselectAll(); });
  connect(clear, &QPushButton::clicked, this, [this] { ClearSelected(); });
  connect(mClose, &QPushButton::clicked, this, [this] { reject(); });
  connect(mView, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.isValid()) OpenLink(index.row());
  });
}

TFormSendLog::~TFormSendLog() {
  // The view goes with the window's children, after the model it shows.
  mView->setModel(nullptr);
}

QAbstractTableModel* TFormSendLog::Model() { return mModel.get(); }

// A null list becomes an empty one, so that List() can dereference without a test. The old list is
// destroyed here, and references to its entries end with it.
void TFormSendLog::SetList(std::unique_ptr<cSendLog> list) {
  mList = list ? std::move(list) : std::make_unique<cSendLog>();
  Rebuild();
}

// The reset comes first, so that measuring and selecting work on the new rows. An empty list stops
// after it, because there is no row 0 to scroll to or select.
void TFormSendLog::Rebuild() {
  mModel->Reset();
  if (mList->Count() == 0) return;
  // The locale's long time can be wider than the column's 130 pixels: a date is never cut.
  mView->resizeColumnToContents(SENDLOG_COL_DATE);
  // The measured width counts only when it is larger: 118 pixels become 130 again, while 164 stay
  // 164.
  mView->header()->resizeSection(SENDLOG_COL_DATE, std::max(130, mView->header()->sectionSize(SENDLOG_COL_DATE)));
  const QModelIndex first = mModel->index(0, 0);
  mView->scrollTo(first);
  mView->setCurrentIndex(first);
}

// Goes through setData instead of writing the entries directly, so each changed row is repainted.
// Rows that are already ticked are skipped and cause no signal.
void TFormSendLog::SelectAll() {
  for (int32_t row = 0; row < mList->Count(); ++row)
    if (!mList->Entries()[size_t(row)].checked) mModel->setData(mModel->index(row, 0), Qt::Checked, Qt::CheckStateRole);
}

void TFormSendLog::UnselectAll() {
  for (int32_t row = 0; row < mList->Count(); ++row)
    if (mList->Entries()[size_t(row)].checked)
      mModel->setData(mModel->index(row, 0), Qt::Unchecked, Qt::CheckStateRole);
}

void TFormSendLog::ClearSelected() {
  if (send_log_checked_count(*mList) == 0) {
    message_box({.kind = 2,
                 .title = ui_text("Nothing Selected"),
                 .text = ui_text("First please, check which entries to clear ..."),
                 .buttons = DLG_BIT_OK,
                 .width = 320,
                 .height = 190,
                 .owner_form = this,
                 .position = PLACE_CENTER});
    return;
  }
  const int32_t answer = message_box({.kind = 3,
                                      .title = ui_text("Clear Log ?"),
                                      .text = ui_text("~<ct=Green>Do You wish to remove selected entries ?~>~(p)"),
                                      .buttons = DLG_BIT_YES | DLG_BIT_NO,
                                      .width = 380,
                                      .height = 190,
                                      .owner_form = this,
                                      .position = PLACE_CENTER});
  if (answer != DLG_RESULT_YES) return;
  // The entries that stay are copied in order into a new list, and SetList then swaps it in and
  // resets the model. Erasing in place would change the row count behind the view's back.
  auto kept = std::make_unique<cSendLog>();
  for (const rSendLogEntry& entry : mList->Entries())
    if (!entry.checked) kept->Entries().push_back(entry);
  SetList(std::move(kept));
  mChanged = true;
}

void TFormSendLog::OpenLink(int32_t row) {
  if (row < 0 || row >= mList->Count()) return;
  const std::string link = mList->Entries()[size_t(row)].link;
  if (link.empty()) return;
  // Only web and mail addresses open: the link came from a reply of a web service.
  if (!link_open(link)) show_web_open_failure(nullptr, link, this, PLACE_CENTER);
}

void TFormSendLog::keyPressEvent(QKeyEvent* event) {
  // The shared key handling goes first, and true means the key is used up. Other keys reach
  // QDialog, where Escape closes the window.
  if (send_window_key(*this, event, nullptr, nullptr)) return;
  QDialog::keyPressEvent(event);
}

void TFormSendLog::showEvent(QShowEvent* event) {
  mHeading->SetGradientColors(true, gUIColorHeading1, gUIColorHeading2, false);
  widget_set_background(this, gUIColorPanel);
  // An unset placement is not applied, so the window keeps the size given in the constructor.
  if (rFormConfig* placement = send_log_placement(); placement && !placement->IsUnset())
    placement->ApplyTo(this, false);
  Rebuild();
  mView->setFocus(Qt::OtherFocusReason);
  QDialog::showEvent(event);
  window_show_focus_marks(this);
}

// Runs for every way of closing the window, so neither the placement nor a removal depends on the
// Close button.
void TFormSendLog::hideEvent(QHideEvent* event) {
  if (rFormConfig* placement = send_log_placement()) placement->CaptureFrom(this);
  if (mChanged) {
    const std::string name = send_log_file_name();
    if (mList->Count() > 0) {
      send_log_save(*mList, name);
    } else {
      // With no entries left the file is deleted, and the next send_log_show finds none and starts
      // with an empty list.
      file_remove(name);
    }
    // Cleared so that another hide writes again only after another removal.
    mChanged = false;
  }
  QDialog::hideEvent(event);
}

void send_log_show(QWidget* owner) {
  auto list = std::make_unique<cSendLog>();
  const std::string name = send_log_file_name();
  if (file_exists(name)) {
    std::unique_ptr<TFormWait> wait = wait_window_show("    Loading Send Log Entries ... ", owner);
    const bool loaded = list->Load(name);
    // The wait window has to go before the question below, or it would stay up while the user
    // answers.
    wait.reset();
    if (!loaded) {
      const int32_t answer = message_box(
          {.kind = 3,
           .title = ui_text("Log Failure"),
           .text = ui_text("Send Log file seems to be corrupted.~(p)~<ct=Green>Do You wish to create a new Log file ?~>~(p)"),
           .buttons = DLG_BIT_YES | DLG_BIT_NO,
           .width = 370,
           .height = 210,
           .owner_form = owner,
           .position = PLACE_CENTER});
      // Any answer but Yes leaves the file as it is and opens no log window.
      if (answer != DLG_RESULT_YES) return;
      file_remove(name);
    }
  }
  TFormSendLog window(owner, std::move(list));
  window.exec();
}
