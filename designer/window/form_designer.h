// TFormDesigner: the tools designer's one main window, with the caption gAppTitle
// ("Pictavon Tools Designer 1.10") and the open document.
//
//   app_commons_unit_start();           // the settings record exists first
//   auto form = std::make_unique<TFormDesigner>();
//   form->show();                       // the placement form_main applied
//   ... form->close();                  // the settings written, then written again at hide
//
// The window reads the settings file when it is made and keeps the recently used documents
// and library folders it stores, so that every later save writes them back. It writes the
// settings when it hides (after taking its placement into form_main) and in its close
// query. A save that fails keeps the old file and the window closes all the same.
//
// UI thread only.
#pragma once

#include <QMainWindow>

#include <string>
#include <vector>

#include "designer/model/com_document_slot.h"

class QCloseEvent;
class QHideEvent;
class QShowEvent;

class TFormDesigner : public QMainWindow {
public:
  TFormDesigner();
  ~TFormDesigner() override;
  TFormDesigner(const TFormDesigner&) = delete;
  TFormDesigner& operator=(const TFormDesigner&) = delete;

  // The open document; empty while the start page shows.
  cDocumentSlot& Document() { return mDocument; }
  // The recently used documents and library folders, first on top, as the settings gave
  // them.
  const std::vector<std::string>& ReopenList() const { return mReopen; }
  const std::vector<std::string>& LibraryList() const { return mLibraries; }

  // Places the window (form_main) before it is first shown, then shows or hides it.
  void setVisible(bool visible) override;

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void FormCreate();
  void FormShow();
  void FormHide();
  // True when the window may close; writes the settings.
  bool FormCloseQuery();
  bool SaveSettings();

  cDocumentSlot mDocument;
  std::vector<std::string> mReopen;
  std::vector<std::string> mLibraries;
  bool mShownOnce = false;
};
