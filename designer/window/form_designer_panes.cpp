// TFormDesigner: the document tab and canvas panel, the "Browse Tools" and "Tools Editor"
// panes with their headings, thumbnails and panel heights, the document state, the canvas
// tools and the key preview.
#include "designer/window/form_designer.h"

#include <QAbstractItemModel>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QCursor>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

#include "capture/settings/com_installs.h"
#include "controls/dialogs/qln_dialog_keys.h"
#include "controls/scenes/qln_shell.h"
#include "controls/widgets/qln_heading.h"
#include "controls/widgets/qln_toolbar_control.h"
#include "designer/canvas/com_design_edit_scene.h"
#include "designer/canvas/com_design_scenes.h"
#include "designer/model/com_app_commons.h"
#include "designer/model/com_browse_filters.h"
#include "designer/model/com_designer_kinds.h"
#include "designer/pages/edit_obj_base.h"
#include "designer/pages/property_pages.h"
#include "designer/window/com_designer_browse.h"
#include "designer/window/com_designer_startup.h"
#include "framework/core/zef_base_lists.h"
#include "framework/core/zef_base_text.h"
#include "framework/system/zef_platform_file_dir.h"
#include "platform/zef_platform_qt.h"
#include "tools/browser/com_thumb_control.h"
#include "tools/browser/com_thumb_scene.h"

namespace {

// A pane split above a panel whose height the settings keep: the panel keeps the height
// it was given while the pane grows or shrinks, until the user drags the split.
class TPanelSplitter : public QSplitter {
public:
  explicit TPanelSplitter(QWidget* parent) : QSplitter(Qt::Vertical, parent) {
    setChildrenCollapsible(false);
    connect(this, &QSplitter::splitterMoved, this, [this](int, int) {
      mWanted = -1;
      Remember();
    });
  }
  void SetPanelHeight(int32_t height) {
    mWanted = std::max(0, height);
    mHeight = mWanted;
    Apply();
  }
  // The panel's height as shown, or as it was given while the split was never laid out.
  int32_t PanelHeight() const { return mHeight; }
  void Remember() {
    if (count() >= 2 && isVisible() && height() > 0) mHeight = widget(1)->height();
  }

protected:
  void resizeEvent(QResizeEvent* event) override {
    QSplitter::resizeEvent(event);
    Apply();
  }

private:
  void Apply() {
    if (mWanted < 0 || count() < 2 || height() <= 0) return;
    const int32_t room = height() - handleWidth();
    setSizes({std::max(0, room - mWanted), mWanted});
    Remember();
  }

  int32_t mWanted = -1;
  int32_t mHeight = 0;
};

TPanelSplitter* panel_splitter(QSplitter* splitter) { return static_cast<TPanelSplitter*>(splitter); }

// A pane's tree: a Tab stop only while it lists something (an empty tree has no current item
// to show the focus on), whichever model it is given later.
class TPaneTree : public QTreeView {
public:
  explicit TPaneTree(const char* name) {
    setObjectName(QString::fromLatin1(name));
    setHeaderHidden(true);
    UpdateTabStop();
  }
  void setModel(QAbstractItemModel* model) override {
    if (QAbstractItemModel* old = this->model()) disconnect(old, nullptr, this, nullptr);
    QTreeView::setModel(model);
    if (model) {
      for (auto changed : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model, changed, this, [this] { UpdateTabStop(); });
      connect(model, &QAbstractItemModel::modelReset, this, [this] { UpdateTabStop(); });
      connect(model, &QAbstractItemModel::layoutChanged, this, [this] { UpdateTabStop(); });
    }
    UpdateTabStop();
  }

protected:
  // The column is at least as wide as the pane (a row's highlight reaches across it) and
  // wider where a row needs it, with the horizontal bar then.
  bool viewportEvent(QEvent* event) override {
    if (event->type() == QEvent::Resize && header()->minimumSectionSize() != viewport()->width())
      header()->setMinimumSectionSize(viewport()->width());
    return QTreeView::viewportEvent(event);
  }

private:
  void UpdateTabStop() {
    const bool rows = model() && model()->rowCount(rootIndex()) > 0;
    setFocusPolicy(rows ? Qt::StrongFocus : Qt::NoFocus);
  }
};

// A column of widgets without margins.
QWidget* column_of(std::initializer_list<std::pair<QWidget*, int>> parts) {
  auto* holder = new QWidget();
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(1);
  for (const auto& [widget, stretch] : parts) column->addWidget(widget, stretch);
  return holder;
}

TQLNHeading* make_heading(const char* name, const char* caption) {
  auto* heading = new TQLNHeading();
  heading->setObjectName(QString::fromLatin1(name));
  heading->setFixedHeight(26);
  heading->SetFullHeight(true);
  heading->SetFontSize(8);
  heading->SetCaptionText(caption);
  return heading;
}

// The heading tools in their order: heading, picture and hint. Their commands come with
// the panes' own parts; until then the tools are disabled.
struct rHeadingTool {
  const char* heading;
  const char* image;
  const char* hint;
};
constexpr rHeadingTool cnHeadingTools[] = {
    {"headTree", "..\\edit_down.png", "Move Item Down"},
    {"headTree", "..\\edit_up.png", "Move Item Up"},
    {"headTree", "..\\edit_addlib.png", "Add to the Library"},
    {"headItem", "..\\edit_del.png", "Remove Item"},
    {"headItem", "..\\edit_add.png", "Add Item"},
    {"headItem", "..\\edit_modifs.png", "Item Modifiers"},
    {"headItem", "..\\edit_tocurves.png", "Convert To Curves (Path)"},
    {"headLib", "..\\edit_folder.png", "Set Library Folder"},
    {"headLib", "..\\edit_reload.png", "Reload Library Folders"},
    {"headLib", "..\\edit_add.png", "Add Library Items"},
    {"headLibGroup", "..\\edit_del.png", "Delete Item(s)"},
    {"headLibGroup", "..\\edit_rename.png", "Rename Item"},
    {"headLibGroup", "..\\edit_size.png", "Set Size of Thumbnails"},
    {"headBrowse", "..\\edit_del.png", "Remove File(s)"},
    {"headBrowse", "..\\edit_rename.png", "Rename File"},
    {"headBrowse", "..\\edit_size.png", "Set Size of Thumbnails"},
    {"headBrowse", "..\\edit_reload.png", "Reload Current Folder"},
    {"headBrowse", "..\\edit_filter.png", "Tools Type Filter"},
    {"headBrowse", "..\\edit_open.png", "Open Current File"},
};

}  // namespace

// ---- creation ----

void TFormDesigner::BuildCentral() {
  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(2, 2, 2, 2);
  column->setSpacing(2);
  // The panes' switch.
  auto* switches = new QWidget(central);
  switches->setObjectName("SpTBXToolbar2");
  auto* row = new QHBoxLayout(switches);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  auto selector = [&](const char* name, const char* caption, void (TFormDesigner::*click)()) {
    auto* button = new QToolButton(switches);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(qstring_from_text(caption));
    button->setAutoRaise(true);
    connect(button, &QToolButton::clicked, this, [this, click] {
      if (!mUpdating) (this->*click)();
    });
    row->addWidget(button);
    return button;
  };
  mSelectBrowse = selector("selectBrowse", " Browse Tools  ", &TFormDesigner::SelectBrowseClick);
  mSelectEditor = selector("selectEditor", " Tools Editor  ", &TFormDesigner::SelectEditorClick);
  row->addStretch(1);
  column->addWidget(switches);
  // The document's tab; its close button closes the document.
  mDocTabs = new QTabBar(central);
  mDocTabs->setObjectName("tabsDoc");
  mDocTabs->addTab(qstring_from_text("  Start Menu  "));
  mDocTabs->setDrawBase(false);
  mDocTabs->setExpanding(false);
  connect(mDocTabs, &QTabBar::tabCloseRequested, this, [this](int) {
    QAction* close_document = Command("actionClose");
    if (close_document && close_document->isEnabled()) close_document->trigger();
  });
  column->addWidget(mDocTabs);
  // The canvas's panel, which the canvas fills.
  mPanel1 = new QWidget(central);
  mPanel1->setObjectName("Panel1");
  auto* fill = new QVBoxLayout(mPanel1);
  fill->setContentsMargins(0, 0, 0, 0);
  mCanvasScene = std::make_unique<TDesignCanvasScene>();
  mDesignScene = std::make_unique<TDrawScene>(&mDocument);
  mDesignScene->SetWelcomePicture(gDesignerStartBackground);
  mCanvas = new TDrawControl(mPanel1, this);
  mCanvas->setObjectName("DrawControl");
  fill->addWidget(mCanvas);
  mEditScene = std::make_unique<TDesignEditScene>(mCanvas, &mEditContext);
  mCanvas->SetStartPage(gDesignerStartEntries,
                        {gDesignerLogoPaths[0], gDesignerLogoPaths[1], gDesignerLogoPaths[2]});
  mCanvas->TakeStartPageSize();
  mCanvas->SetScenes(mDesignScene.get(), mEditScene.get(), mCanvasScene.get());
  column->addWidget(mPanel1, 1);
  setCentralWidget(central);
}

void TFormDesigner::BuildPanes() {
  QMenu* panels = findChild<QMenu*>("menuPanels");
  auto dock = [&](const char* name, const char* title, const char* item_name, const char* item_caption,
                  QWidget* content) {
    auto* pane = new QDockWidget(qstring_from_text(title), this);
    pane->setObjectName(QString::fromLatin1(name));
    pane->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    pane->setWidget(content);
    addDockWidget(Qt::LeftDockWidgetArea, pane);
    QAction* item = pane->toggleViewAction();
    item->setObjectName(QString::fromLatin1(item_name));
    item->setText(qstring_from_text(item_caption));
    panels->addAction(item);
    connect(pane, &QDockWidget::visibilityChanged, this, [this, pane](bool shown) {
      // A pane whose tab is not chosen stays shown outside the window: its content hides,
      // so that Tab does not reach it and the switch tells which pane shows. The pane keeps
      // its content's minimum width meanwhile: the dock lays the panes it shares out at the
      // widest minimum of them, and without the hidden one's the Browse pane would come up at
      // its own, narrower than the editor and its heading's tools over its caption.
      if (QWidget* content = pane->widget()) {
        pane->setMinimumWidth(shown ? 0 : content->minimumSizeHint().width());
        content->setVisible(shown);
      }
      UpdatePanelSwitch();
      OrderTabStops();
    });
    // Tab follows a pane where it now stands, and inside it while it floats.
    connect(pane, &QDockWidget::topLevelChanged, this, [this](bool) { OrderTabStops(); });
    connect(pane, &QDockWidget::dockLocationChanged, this, [this](Qt::DockWidgetArea) { OrderTabStops(); });
    return pane;
  };
  mPanelBrowse = dock("PanelBrowse", " Browse Tools ", "menuPanelBrowse", "Browse Tools", BuildBrowsePane());
  // The editor's tabs in a holder: the tabs hide without a document, the holder while the
  // pane's tab is not chosen.
  mPanelEditor = dock("PanelEditor", " Tools Editor ", "menuPanelEditor", "Tools Editor", column_of({{BuildEditorPane(), 1}}));
  // The two panes take turns at the left.
  tabifyDockWidget(mPanelBrowse, mPanelEditor);
  BuildHeadingTools();
}

QWidget* TFormDesigner::BuildBrowsePane() {
  auto* split = new TPanelSplitter(nullptr);
  split->setObjectName("splitBrowse");
  mBrowse = new TDesignerBrowsePanel(*this, split);
  mBrowse->SetCanvasRect([this] { return QRect(mPanel1->mapToGlobal(QPoint(0, 0)), mPanel1->size()); });
  mFileThumbs = mBrowse->Files();
  mPanelSplitters[PANEL_FILES] = split;
  return mBrowse;
}

QWidget* TFormDesigner::BuildEditorPane() {
  mEditorTabs = new QTabWidget();
  mEditorTabs->setObjectName("tabsEditor");
  // As wide as a property page (286) and its box's frame.
  mEditorTabs->setMinimumWidth(300);

  // "Library": the library folders, and the thumbnails of the chosen one.
  auto* library_tree = new TPaneTree("vtLib");
  mLibThumbScene = std::make_unique<TThumbScene>();
  mLibThumbs = new TThumbControl(nullptr, mLibThumbScene.get());
  mLibThumbs->setObjectName("viewLib");
  mLibThumbs->setMinimumHeight(60);
  auto* library = new TPanelSplitter(nullptr);
  library->setObjectName("tabDocLibrary");
  library->addWidget(column_of({{make_heading("headLib", "Library"), 0}, {library_tree, 1}}));
  library->addWidget(column_of({{make_heading("headLibGroup", "Items"), 0}, {mLibThumbs, 1}}));
  library->setStretchFactor(0, 1);
  library->setStretchFactor(1, 0);
  mPanelSplitters[PANEL_LIBRARY] = library;
  mEditorTabs->addTab(library, qstring_from_text("Library"));

  // "Tree": the element tree, and the property page of its selected element.
  auto* elements = new TPaneTree("vtList");
  mTree = elements;
  auto* page_box = new QScrollArea();
  page_box->setObjectName("editPane");
  page_box->setWidgetResizable(true);
  page_box->setFrameShape(QFrame::NoFrame);
  // The page's fields take the focus; the box scrolls to them, whether Tab, a click or the
  // window's own routines moved it there.
  page_box->setFocusPolicy(Qt::NoFocus);
  connect(qApp, &QApplication::focusChanged, page_box, [page_box](QWidget*, QWidget* now) {
    if (now && page_box->widget() && page_box->widget()->isAncestorOf(now)) page_box->ensureWidgetVisible(now);
  });
  mEditPane = page_box;
  auto* page_panel = column_of({{make_heading("headItem", "Properties"), 0}, {page_box, 1}});
  page_panel->setObjectName("SpTBXPanel1");
  auto* tree = new TPanelSplitter(nullptr);
  tree->setObjectName("tabDocTree");
  tree->addWidget(column_of({{make_heading("headTree", "Elements"), 0}, {elements, 1}}));
  tree->addWidget(page_panel);
  tree->setStretchFactor(0, 1);
  tree->setStretchFactor(1, 0);
  mPanelSplitters[PANEL_ITEM] = tree;
  mEditorTabs->addTab(tree, qstring_from_text("Tree"));

  // The clock tabs no tool uses.
  for (const char* caption : {"Draw", "Personalization"}) {
    auto* unused = new QWidget();
    mEditorTabs->setTabVisible(mEditorTabs->addTab(unused, qstring_from_text(caption)), false);
  }
  mEditorTabs->setTabVisible(0, false);
  return mEditorTabs;
}

void TFormDesigner::BuildHeadingTools() {
  for (const rHeadingTool& row : cnHeadingTools) {
    TQLNHeading* heading = Heading(row.heading);
    if (!heading) continue;
    if (rToolItem* tool = heading->AddTool(row.image, row.hint, nullptr)) {
      heading->SetToolEnabled(tool, false);
      // Every tool by its heading too ("headLib/Set Library Folder"): hints repeat across headings.
      mHeadingTools[std::string(row.heading) + "/" + row.hint] = tool;
      // The heading tools the element tree binds, by their hints (unique on those headings).
      if (std::string_view(row.heading) == "headTree" || std::string_view(row.heading) == "headItem")
        mHeadingTools[row.hint] = tool;
    }
  }
}

TQLNHeading* TFormDesigner::Heading(const char* name) const {
  // The own controls have no meta-object of their own: found as widgets, then cast.
  return dynamic_cast<TQLNHeading*>(findChild<QWidget*>(QString::fromLatin1(name)));
}

// ---- panel heights ----

void TFormDesigner::ApplyPanelHeights() {
  for (int32_t i = 0; i < PANEL_HEIGHT_COUNT; ++i)
    panel_splitter(mPanelSplitters[size_t(i)])->SetPanelHeight(mPanelHeights[size_t(i)]);
}

void TFormDesigner::TakePanelHeights() {
  for (int32_t i = 0; i < PANEL_HEIGHT_COUNT; ++i) {
    TPanelSplitter* split = panel_splitter(mPanelSplitters[size_t(i)]);
    split->Remember();
    mPanelHeights[size_t(i)] = split->PanelHeight();
  }
}

int32_t TFormDesigner::PanelHeight(eDesignerPanel panel) const {
  if (panel >= PANEL_HEIGHT_COUNT) return -1;
  TPanelSplitter* split = panel_splitter(mPanelSplitters[panel]);
  split->Remember();
  return split->PanelHeight();
}

// ---- the browse pane ----

void TFormDesigner::ShowBrowseFolder() { mBrowse->Start(); }

void TFormDesigner::ReloadBrowseFolder() { mBrowse->ReloadBrowseFolder(); }

void TFormDesigner::BindBrowseTools() {
  const std::pair<const char*, std::function<void()>> tools[] = {
      {"headBrowse/Remove File(s)", [this] { mBrowse->RemoveFiles(); }},
      {"headBrowse/Rename File", [this] { mBrowse->RenameFile(); }},
      {"headBrowse/Set Size of Thumbnails", [this] { BrowseThumbSizeMenuClick(); }},
      {"headBrowse/Reload Current Folder", [this] { mBrowse->ReloadBrowseFolder(); }},
      {"headBrowse/Tools Type Filter", [this] { TypeFilterMenuClick(); }},
      {"headBrowse/Open Current File", [this] { mBrowse->OpenBrowsedFile(); }},
  };
  for (const auto& [key, handler] : tools)
    if (rToolItem* tool = HeadingTool(key)) tool->OnClick = [handler = handler](TQLNHeading*) { handler(); };
  // Reloading and filtering need no file.
  for (const char* key : {"headBrowse/Reload Current Folder", "headBrowse/Tools Type Filter"})
    if (rToolItem* tool = HeadingTool(key)) Heading("headBrowse")->SetToolEnabled(tool, true);
  mBrowse->SetNameAsker([this](const std::string& folder, std::string& name, const std::string& extension, int32_t x,
                               int32_t y) {
    return AskLibraryName(
        {.left = x, .top = y, .heading = "Rename File", .root = folder, .extension = extension, .rename = true}, name);
  });
}

void TFormDesigner::TypeFilterMenuClick() {
  const int32_t filter = Settings().curr_filt;
  mPopupAddLib->clear();
  for (int32_t position = 1; position <= int32_t(cnBrowseFilters.size()); ++position) {
    const bool all = position == int32_t(cnBrowseFilters.size());
    if (all) mPopupAddLib->addSeparator();
    QAction* item =
        mPopupAddLib->addAction(qstring_from_text(std::string(cnBrowseFilters[size_t(position - 1)].caption)));
    item->setData(position);
    item->setCheckable(true);
    // Any value outside the rows lists every kind: "All Tools" shows it.
    item->setChecked(all ? (filter < 1 || filter > 7) : filter == position);
  }
  const QPoint below = BelowHeading("headBrowse", 0, 0);
  const QSize size = mPopupAddLib->sizeHint();
  QAction* chosen = RunMenu(*mPopupAddLib, QPoint(QCursor::pos().x() - size.width() / 2, below.y()));
  if (chosen) TypeFilterItemClick(chosen->data().toInt());
}

void TFormDesigner::TypeFilterItemClick(int32_t position) {
  if (position < 1 || position > int32_t(cnBrowseFilters.size())) return;
  Settings().curr_filt = position == int32_t(cnBrowseFilters.size()) ? -1 : position;
  mBrowse->ReloadBrowseFolder();
}

// ---- the document state ----

void TFormDesigner::UpdateDocumentState(bool no_document) {
  const bool none = no_document || !mDocument.Current();
  for (const char* name : {"actionSave", "menuSaveAs", "actionClose"}) SetCommandEnabled(name, !none);
  if (none) {
    SetCommandEnabled("actionNew", false);
  } else {
    SetCommandEnabled("actionSave", mModified);
  }
  mDocTabs->setTabsClosable(!none);
  ShowDocumentCaption(none);
  mFileNameStatus->setText(qstring_from_file_name(mFileName));
  mEditorTabs->setVisible(!none);
  mEditorTabs->setTabVisible(0, false);
  ShowCanvasBackground();
  if (mCanvas) mCanvas->UpdateStatusHint();
}

void TFormDesigner::ShowDocumentCaption(bool none) {
  // The captions hold the file name: its bytes cross through the file-name codec.
  mDocTabs->setTabText(0, qstring_from_file_name(document_tab_caption(!none, mFileName, mKind, mSubtype, mModified)));
  setWindowTitle(qstring_from_file_name(document_window_title(!none, mFileName, mKind, mSubtype, mModified, gAppTitle)));
}

void TFormDesigner::SetModified(bool on) {
  mModified = on;
  ShowDocumentCaption(!mDocument.Current());
}

void TFormDesigner::UpdateRevertItems() {
  const bool offered = gAppCommons && gAppCommons->lastf_is && !mRevertName.empty();
  if (QAction* separator = findChild<QAction*>("sepRevert")) separator->setVisible(offered);
  QAction* revert = Command("actionRevert");
  revert->setVisible(offered);
  SetCommandEnabled("actionRevert", offered);
  UpdateReopenMenu();
}

void TFormDesigner::ClearPropertyPage() {
  {
    // Nobody reads the page once it starts to go.
    std::lock_guard hold(mEditContext.lock);
    mEditContext.page = nullptr;
  }
  auto* box = static_cast<QScrollArea*>(mEditPane);
  if (QWidget* page = box->takeWidget()) {
    // The page's owner is the element tree: a page it hands over is closed, so that what
    // is pending is applied first.
    std::unique_ptr<TEditObjBase> owned(dynamic_cast<TEditObjBase*>(page));
    if (owned) {
      property_page_close(owned);
    } else {
      delete page;
    }
  }
  box->verticalScrollBar()->setRange(0, 0);
  box->verticalScrollBar()->setValue(0);
}

void TFormDesigner::ResetSelection() {
  std::lock_guard hold(mEditContext.lock);
  mEditContext.Reset();
}

// ---- the panes' switch ----

void TFormDesigner::SelectBrowseClick() {
  panel_switch_show(*this, mPanelBrowse, mPanelEditor);
  if (mFileThumbs && mFileThumbs->isVisible()) mFileThumbs->setFocus();
  UpdatePanelSwitch();
}

void TFormDesigner::SelectEditorClick() {
  if (!mSelectEditor->isVisibleTo(this)) return;
  panel_switch_show(*this, mPanelEditor, mPanelBrowse);
  UpdatePanelSwitch();
}

void TFormDesigner::ShowBrowsePanel() {
  if (!mPanelBrowse->isHidden() || !mPanelEditor->isHidden()) SelectBrowseClick();
}

void TFormDesigner::ShowEditorTab(int32_t tab) {
  if (mPanelBrowse->isHidden() && mPanelEditor->isHidden()) return;
  SelectEditorClick();
  // The clock tabs (2, 3) stay hidden: no tool uses them.
  if (tab == 0 || tab == 1) mEditorTabs->setCurrentIndex(1);
}

void TFormDesigner::UpdatePanelSwitch() {
  const ePanelSwitch state = panel_switch_state(mPanelBrowse, mPanelEditor);
  for (auto [button, marked] : {std::pair{mSelectBrowse, state == SWITCH_BROWSE}, std::pair{mSelectEditor, state == SWITCH_EDITOR}}) {
    QFont font = button->font();
    font.setBold(marked);
    button->setFont(font);
    // By the palette, not a style sheet: the button keeps the style that draws its focus mark.
    QPalette colours = button->palette();
    colours.setColor(QPalette::ButtonText, marked ? QColor(0x1d, 0x4f, 0x9e) : palette().color(QPalette::ButtonText));
    button->setPalette(colours);
  }
}

// ---- the canvas tools ----

void TFormDesigner::SelectTool(int32_t tool, bool toggle) {
  mTool = toggle && tool == mTool ? DESIGN_TOOL_NONE : tool;
  if (mTool != DESIGN_TOOL_NONE) mLastTool = mTool;
  // The tool bar shows the tool the canvas has.
  mToolsBar->ReleaseGroup(1);
  if (rToolbarEntry* entry = ToolsEntry(mTool)) mToolsBar->SetEntryDown(entry, true);
  if (mCanvas) mCanvas->SetTool(uint8_t(mTool));
}

void TFormDesigner::SelectNoTool() { SelectTool(DESIGN_TOOL_NONE, false); }
void TFormDesigner::SelectEditTool(bool toggle) { SelectTool(DESIGN_TOOL_EDIT, toggle); }
void TFormDesigner::SelectPanTool(bool toggle) { SelectTool(DESIGN_TOOL_PAN, toggle); }
void TFormDesigner::SelectZoomTool(bool toggle) { SelectTool(DESIGN_TOOL_ZOOM, toggle); }

// ---- keys ----

bool TFormDesigner::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only keys meant for this window, once: the application hands each key to the focus
    // widget and then to its parents. The menu bar keeps its own keys while it has the
    // focus (Escape leaves it).
    if (widget && widget == QApplication::focusWidget() && widget->window() == this &&
        !qobject_cast<QMenuBar*>(widget) && PreviewKey(static_cast<QKeyEvent*>(event)))
      return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void TFormDesigner::OrderTabStops() {
  if (!mShownOnce) return;
  // The tabs of the panes taking turns are no stops: the panes' switch is, and with one pane
  // shown the platform parks their bar outside the window, where the focus would not show.
  for (QTabBar* tabs : findChildren<QTabBar*>(Qt::FindDirectChildrenOnly)) tabs->setFocusPolicy(Qt::NoFocus);
  window_tab_order(this);
  OrderFloatingPanes();
}

void TFormDesigner::OrderFloatingPanes() {
  // A floating pane is a window of its own: Tab goes round inside it.
  for (QDockWidget* pane : {mPanelBrowse, mPanelEditor})
    if (pane && pane->isFloating()) {
      window_tab_order(pane);
      window_show_focus_marks(pane);
    }
}

bool TFormDesigner::PreviewKey(QKeyEvent* event) {
  const int key = event->key();
  // Enter presses a focused button; otherwise it never presses a default button or closes
  // anything, but applies a spin edit and whatever field of the element's page has the focus.
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    QWidget* focus = QApplication::focusWidget();
    // The browse pane's folder box takes its Enter.
    if (mBrowse && mBrowse->PathBox()->isAncestorOf(focus)) return false;
    if (dialog_button_return(focus, event)) return true;
    // The start page's tile the keyboard is on.
    if (mCanvas && focus == mCanvas && mCanvas->RunKeyedTile()) return true;
    if (const TEditObjBase* page = PropertyPage(); page && page->isAncestorOf(focus)) return false;
    return !qobject_cast<QAbstractSpinBox*>(focus);
  }
  // The canvas, when it has the focus, is the panel's child.
  QWidget* focus = QApplication::focusWidget();
  const bool canvas_focused = focus && mPanel1->isAncestorOf(focus);
  const eDesignerFocus where = canvas_focused               ? eDesignerFocus::Canvas
                               : focus && focus == mTree ? eDesignerFocus::ElementTree
                                                          : eDesignerFocus::Elsewhere;
  const rDesignerKey route = designer_key_route(key, (event->modifiers() & Qt::KeypadModifier) != 0, where);
  switch (route.action) {
    case DKEY_REMOVE:
      // Shift+Delete and the like are the desktop's.
      if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
      RemoveItemClick();
      return true;
    case DKEY_ESCAPE:
      SelectTool(escape_tool(mTool, mEscapeTool), false);
      return true;
    case DKEY_CANVAS:
      // The arrows reach the canvas as the letters that step a path's points.
      if (mCanvas) mCanvas->KeyLetter(char(route.code));
      return true;
    case DKEY_PANE: {
      TThumbControl* view = nullptr;
      if (mLibThumbs && mLibThumbs->hasFocus()) view = mLibThumbs;
      else if (mFileThumbs && mFileThumbs->hasFocus()) view = mFileThumbs;
      if (!view) return false;
      view->KeyDown(route.code);
      return true;
    }
    case DKEY_HELP: {
      QAction* help = Command("menuHelp");
      if (help && help->isEnabled()) help->trigger();
      return true;
    }
    default:
      return false;
  }
}

void TFormDesigner::RedrawOverlay() {
  if (mEditScene) mEditScene->Invalidate(true, 0, 0);
}
