// The send log window: the entries of "send.log", newest first, with their time, result,
// link and file name; ticks, "Select All", "Unselect All", "Clear Selected", and a double
// click that opens an entry's link as a web or mail address (link_open), never as anything
// else. Removed entries are written back when the window hides.
//
//   send_log_show(composer);   // the composer's "Send Log" command
//
// UI thread only.
#pragma once

#include <QDialog>

#include <cstdint>
#include <memory>
#include <string>

class QAbstractTableModel;
class QKeyEvent;
class QLabel;
class QPushButton;
class QTreeView;
class TQLNHeading;
class cSendLog;

// Columns of the list.
enum eSendLogColumn : int32_t {
  SENDLOG_COL_KIND = 0,  // the tick and the channel's icon
  SENDLOG_COL_DATE = 1,
  SENDLOG_COL_STATUS = 2,
  SENDLOG_COL_LINK = 3,
  SENDLOG_COL_FILE = 4,
};

// Text colours of a row: ticked, else successful, else the rest.
inline constexpr uint32_t cnSendLogTicked = 0xFF0000FFu;
inline constexpr uint32_t cnSendLogSuccess = 0xFF008000u;
inline constexpr uint32_t cnSendLogOther = 0xFF000000u;

// A log date (days from 30 December 1899 with the time as fraction) in the locale's short
// date and long time format.
std::string send_log_date_text(double date);

class TFormSendLog : public QDialog {
public:
  // Takes the list.
  TFormSendLog(QWidget* owner, std::unique_ptr<cSendLog> list);
  ~TFormSendLog() override;

  cSendLog& List() { return *mList; }
  // Replaces the list and rebuilds the rows.
  void SetList(std::unique_ptr<cSendLog> list);
  bool Changed() const { return mChanged; }

  // The toolbar's three commands.
  void SelectAll();
  void UnselectAll();
  void ClearSelected();
  // The double click on a row: its link opened as a web or mail address, else the failure
  // box; nothing for a row without link.
  void OpenLink(int32_t row);

  QTreeView* View() { return mView; }
  QAbstractTableModel* Model();
  TQLNHeading* Heading() { return mHeading; }
  QPushButton* CloseButton() { return mClose; }

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  class cModel;
  // Rows again from the list; the first focused and selected.
  void Rebuild();

  std::unique_ptr<cSendLog> mList;
  std::unique_ptr<cModel> mModel;
  bool mChanged = false;
  TQLNHeading* mHeading = nullptr;
  QTreeView* mView = nullptr;
  QPushButton* mClose = nullptr;
};

// The composer's "Send Log": loads "send.log" (when there is one) behind the wait window;
// a file that does not read offers a new one (Yes deletes it, No ends here); then the log
// window, modally over the owner.
void send_log_show(QWidget* owner);
