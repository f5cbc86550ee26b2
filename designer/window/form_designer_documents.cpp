// TFormDesigner: the document commands bound to the File menu, the tool bar and the document
// tab, and what the commands (com_designer_documents.h) ask of the window.
#include <QAction>
#include <QItemSelectionModel>
#include <QTreeView>

#include <algorithm>

#include "controls/dialogs/qln_form_dlg.h"
#include "designer/canvas/com_design_edit_scene.h"
#include "designer/canvas/com_design_scenes.h"
#include "designer/window/com_element_tree_model.h"
#include "designer/window/form_designer.h"
#include "library/model/com_library_rules.h"
#include "library/model/com_window_rules.h"

void TFormDesigner::BindDocumentCommands() {
  BindCommand("actionNew", [this] { NewDocument(); });
  BindCommand("actionOpen", [this] { ::OpenDocument(*this); });
  BindCommand("actionSave", [this] { ::SaveDocument(*this); });
  BindCommand("menuSaveAs", [this] { ::SaveDocumentAs(*this, true); });
  BindCommand("actionRevert", [this] { ::RevertDocument(*this); });
  BindCommand("actionClose", [this] { ::CloseDocument(*this); });
}

int32_t TFormDesigner::Message(const rMessageBoxOptions& options) { return iPageHost::Message(options); }

bool TFormDesigner::ConfirmDiscard(const std::string& action) { return ::ConfirmDiscard(*this, action); }

void TFormDesigner::NewDocument() { ::NewDocument(*this); }

void TFormDesigner::ReopenDocument(const std::string& file) { ::ReopenDocument(*this, file, DOCUMENT_ASK); }

void TFormDesigner::ReopenAdd(const std::string& file) {
  // One place per file: its older one goes, however it was spelt.
  std::erase_if(mReopen, [&](const std::string& listed) { return same_folder(listed, file); });
  mReopen.insert(mReopen.begin(), file);
  if (mReopen.size() > size_t(cnReopenCount)) mReopen.resize(size_t(cnReopenCount));
  FillReopenMenu();
}

void TFormDesigner::ShowDesignCanvas(double width, double height) {
  if (mCanvas && !mDocument.Current()) {
    // The start page comes back as the window first showed it: laid out afresh for the
    // canvas (its logo under the card included) and fitted to it. A document shown one to
    // one turned auto-fit off on its way; the start page is fitted all the same.
    mCanvas->SetDesignSize(false, cnDesignDefaultWidth, mCanvas->StartPageHeight());
    mCanvas->InitialView(mCanvas->width(), mCanvas->height());
    ZoomFit();
  } else if (mCanvas) {
    // Fitted as at start, also when the size is the one shown zoomed or one to one before.
    mCanvas->SetDesignSize(true, width, height);
  }
  SetRotation(0, false);
  ShowRotation(0, false);
  ShowCanvasBackground();
  if (mDesignScene) mDesignScene->Invalidate(true, 0, 0);
  RedrawOverlay();
}

void TFormDesigner::FocusFirstTreeNode() {
  if (!mTreeModel || mTreeModel->rowCount() == 0) return;
  FocusNode(cElementTreeModel::Node(mTreeModel->index(0, 0)));
  if (mTree->isVisible()) mTree->setFocus();
}
