// TFormCompose: the current annotation tool pane ("Tool" page), its attribute editors and
// the current-tool menu.
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "capture/records/com_profiles.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_installs.h"
#include "composer/canvas/com_canvas_modes.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/canvas/com_tool_scene.h"
#include "composer/panels/com_library_pane.h"
#include "composer/panels/com_tool_hint.h"
#include "composer/panels/com_tool_pane.h"
#include "composer/window/form_compose.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/widgets/qln_menus.h"
#include "elements/files/com_skins_jobs.h"
#include "framework/system/zef_platform_file.h"
#include "framework/system/zef_platform_file_dir.h"
#include "library/panels/form_add_vlib.h"
#include "platform/zef_platform_qt.h"
#include "tools/browser/com_thumb_control.h"
#include "tools/editors/edit_attr_color.h"
#include "tools/editors/edit_attr_font.h"
#include "tools/editors/edit_attr_gradient.h"
#include "tools/editors/edit_attr_text.h"
#include "tools/editors/edit_attr_value.h"
#include "tools/kit/com_color_grid.h"
#include "views/com_tool_attrs.h"

namespace {

// The reset picture's key in the menu images: BuildToolPage adds the picture under it and then
// asks for the icon by the same number, so both uses must agree.
constexpr int32_t cnImageReset = 307;
// Item data role under which column 1 of the tool tree keeps the address of its rToolAttr, stored
// as a quintptr. RefreshToolProperties writes it and ToolTreeAttr reads it back.
constexpr int cnAttrRole = Qt::UserRole + 1;

// Holder of the replacement for the library name dialog. It is a function-local static, so one
// answer serves every composer window, and while it is empty ToolLibAddClick asks the user.
std::function<bool(const rLibraryNameOptions&, std::string&)>& name_answer() {
  static std::function<bool(const rLibraryNameOptions&, std::string&)> answer;
  return answer;
}

// Holder of the replacement lookup for tool menu codes, shared in the same way. While it is empty,
// MenuCurrentClick lets the tool hint parse the code.
std::function<const rToolProfile*(const std::string&)>& entry_lookup() {
  static std::function<const rToolProfile*(const std::string&)> lookup;
  return lookup;
}

// The colour palettes of the tool menu: code, caption and picture.
struct rToolPalette {
  // Prefix of the codes this palette sends; palette_code appends the picked colour to it.
  const char* code;
  const char* caption;
  int32_t image;
};
constexpr rToolPalette cnToolPalettes[4] = {
    {"bo:", "Border Color", 111},
    {"bg:", "Background Color", 112},
    {"tx:", "Text Color", 113},
    {"sd:", "Shadow Color", 114},
};

// A palette cell's code: the palette's code and the cell's red, green and blue.
std::string palette_code(const std::string& code, uint32_t color) {
  // The colour is read as 0xRRGGBB and its top byte is ignored: "bg:" with 0xFF8000 gives
  // "bg:255-128-0".
  return code + std::to_string((color >> 16) & 0xFF) + "-" + std::to_string((color >> 8) & 0xFF) + "-" +
         std::to_string(color & 0xFF);
}

// The default record of the settings the entry's kind replaces, deep-copied; the canvas
// mode it draws with, 0 for a kind without one.
int32_t take_tool_record(const rToolProfile& entry, rCaptureCommons& commons) {
  // Works for each record type by deducing it from the pointer. The settings object is created
  // only when there is none yet; otherwise the existing one is kept and overwritten through
  // Assign.
  auto take = [](auto* record, auto& target) {
    using R = std::remove_pointer_t<decltype(record)>;
    if (!target) target = std::make_unique<R>();
    target->Assign(record);
  };
  // A record is copied only when the entry really holds one of the type its kind calls for. If
  // Record returns null, the case breaks out to the final 0, the settings stay as they were and
  // the caller switches no mode.
  switch (entry.kind) {
    case PROFILE_ANNOT:
      if (auto* r = entry.Record<rTAnnotAttr>()) {
        take(r, commons.tool_annot);
        return CM_CALLOUT;
      }
      break;
    case PROFILE_TEXT:
      if (auto* r = entry.Record<rTTextAttr>()) {
        take(r, commons.tool_text);
        return CM_TEXT;
      }
      break;
    case PROFILE_SHAPE:
      if (auto* r = entry.Record<rTShapeAttr>()) {
        take(r, commons.tool_shape);
        return CM_SHAPE;
      }
      break;
    case PROFILE_LINE:
      if (auto* r = entry.Record<rTLineAttr>()) {
        take(r, commons.tool_line);
        return CM_LINE;
      }
      break;
    case PROFILE_MAGNIFIER:
      if (auto* r = entry.Record<rTMagnAttr>()) {
        take(r, commons.tool_magn);
        return CM_MAGNIFIER;
      }
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace

// Passing an empty function brings the dialog back, because ToolLibAddClick tests the holder
// before calling it. The answer receives the proposed name, may change it, and returns false to
// give up the save.
void TFormCompose::SetLibraryNameAnswer(std::function<bool(const rLibraryNameOptions&, std::string&)> answer) {
  name_answer() = std::move(answer);
}

// An empty function restores the parsing by the tool hint. The entry returned stays the property
// of the lookup: MenuCurrentClick only copies its record and keeps no pointer.
void TFormCompose::SetToolEntryLookup(std::function<const rToolProfile*(const std::string& code)> lookup) {
  entry_lookup() = std::move(lookup);
}

// ---- the page ----

void TFormCompose::BuildToolPage() {
  // Builds the page once, with the property part hidden and its buttons disabled. The menu images
  // and the tool scene are used here, so they have to exist before this call.
  mToolPane = new QWidget();
  auto* column = new QVBoxLayout(mToolPane);
  column->setContentsMargins(4, 4, 4, 4);
  mToolHeading = new QLabel(mToolPane);
  mToolHeading->setObjectName("headCTool");
  QFont bold = mToolHeading->font();
  bold.setBold(true);
  mToolHeading->setFont(bold);
  column->addWidget(mToolHeading);

  mToolGrip = new QSplitter(Qt::Vertical, mToolPane);
  mToolGrip->setObjectName("gripToolProp");
  mToolGrip->setChildrenCollapsible(false);
  auto* properties = new QWidget(mToolGrip);
  auto* properties_column = new QVBoxLayout(properties);
  properties_column->setContentsMargins(0, 0, 0, 0);
  properties_column->setSpacing(2);
  mToolPropHeading = new QWidget(properties);
  mToolPropHeading->setObjectName("headToolProp");
  auto* heading_row = new QHBoxLayout(mToolPropHeading);
  heading_row->setContentsMargins(0, 0, 0, 0);
  auto* heading_caption = new QLabel(qstring_from_text("Tool Properties"), mToolPropHeading);
  heading_caption->setFont(bold);
  heading_row->addWidget(heading_caption, 1);
  mMenuImages->Add(cnImageReset, "..\\edit_reset.png", 0);
  mToolReset = new QToolButton(mToolPropHeading);
  mToolReset->setObjectName("ResetToolProperties");
  mToolReset->setAutoRaise(true);
  mToolReset->setIcon(menu_icon(mMenuDraw.get(), cnImageReset));
  mToolReset->setToolTip(qstring_from_text("Reset Tool Properties"));
  mToolReset->setEnabled(false);
  heading_row->addWidget(mToolReset);
  properties_column->addWidget(mToolPropHeading);

  // Column 0 holds the check box of a switch, column 1 the caption together with the attribute's
  // address.
  mToolModel = new QStandardItemModel(0, 2, mToolPane);
  mToolModel->setHorizontalHeaderLabels({QString(), qstring_from_text("Property")});
  mToolTree = new QTreeView(properties);
  mToolTree->setObjectName("vtTool");
  mToolTree->setModel(mToolModel);
  mToolTree->setRootIsDecorated(false);
  mToolTree->setUniformRowHeights(true);
  mToolTree->setSelectionMode(QAbstractItemView::SingleSelection);
  // Whole rows have to be selected, because ToolTreeChange asks for selectedRows, which reports
  // only rows with every column selected.
  mToolTree->setSelectionBehavior(QAbstractItemView::SelectRows);
  mToolTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  mToolTree->header()->setStretchLastSection(true);
  mToolTree->header()->setSectionResizeMode(0, QHeaderView::Fixed);
  mToolTree->header()->setMinimumSectionSize(23);
  mToolTree->header()->resizeSection(0, 23);
  properties_column->addWidget(mToolTree, 1);

  mToolEditorPane = new QScrollArea(mToolGrip);
  mToolEditorPane->setObjectName("toolPane");
  mToolEditorPane->setWidgetResizable(true);
  mToolEditorPane->setFrameShape(QFrame::NoFrame);
  mToolEditorPane->setFocusPolicy(Qt::ClickFocus);
  mToolEditorPane->setMinimumHeight(150);
  mToolGrip->addWidget(properties);
  mToolGrip->addWidget(mToolEditorPane);
  // Only the tree gets a stretch factor, so extra height goes to the property list rather than to
  // the editor below it.
  mToolGrip->setStretchFactor(0, 1);
  column->addWidget(mToolGrip, 1);

  auto* view_tool = new QWidget(mToolPane);
  view_tool->setObjectName("viewTool");
  view_tool->setMinimumHeight(120);
  auto* view_fill = new QVBoxLayout(view_tool);
  view_fill->setContentsMargins(0, 0, 0, 0);
  mToolView = new TToolControl(view_tool, mToolScene.get());
  view_fill->addWidget(mToolView);
  column->addWidget(view_tool);

  auto* buttons = new QHBoxLayout();
  // Buttons start disabled and are enabled through EnableToolLibAdd and EnableToolDefault.
  // "Library" is the exception, enabled right after it is made, since browsing needs no current
  // tool.
  auto button = [&](const char* name, const char* caption) {
    auto* made = new QPushButton(qstring_from_text(caption), mToolPane);
    made->setObjectName(name);
    made->setEnabled(false);
    buttons->addWidget(made);
    return made;
  };
  mToolLibrary = button("btnToolLib", "Library");
  mToolLibrary->setEnabled(true);
  mToolLibAdd = button("btnToolLibAdd", "Add to Library");
  mToolDefault = button("btnToolDefault", "Default");
  column->addLayout(buttons);
  mKeepTool = new QCheckBox(qstring_from_text("Keep Tool Selected After Use"), mToolPane);
  mKeepTool->setObjectName("keepSelected");
  {
    const QSignalBlocker quiet(mKeepTool);
    mKeepTool->setChecked(gCaptureCommons && gCaptureCommons->keeptool);
  }
  column->addWidget(mKeepTool);

  connect(mToolReset, &QToolButton::clicked, this, [this] { ResetToolProperties(); });
  connect(mToolLibrary, &QPushButton::clicked, this, [this] { ToolLibraryClick(); });
  connect(mToolLibAdd, &QPushButton::clicked, this, [this] { ToolLibAddClick(); });
  connect(mToolDefault, &QPushButton::clicked, this, [this] { ToolDefaultClick(); });
  // The clicked signal comes from the user's action and not from setChecked. That matters because
  // KeepSelectedClick flips the setting on each call, so a call caused by code would turn it the
  // wrong way.
  connect(mKeepTool, &QCheckBox::clicked, this, [this] { KeepSelectedClick(); });
  // Rebuilding the tree also changes the selection, so the flag keeps the editor from being opened
  // for rows that are about to disappear.
  connect(mToolTree->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (!mFillingToolTree) ToolTreeChange();
  });
  // The signal covers any change of any item, not just a check box; ToolTreeChecked sorts out the
  // ones it needs.
  connect(mToolModel, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
    if (!mFillingToolTree) ToolTreeChecked(item);
  });
  // Both stay hidden until RefreshToolProperties finds a tool with at least one attribute.
  mToolPropHeading->hide();
  mToolGrip->hide();
}

// Finds a button by the object name given in BuildToolPage, such as "btnToolLib" or
// "ResetToolProperties". The result is null before the page is built or for an unknown name.
QAbstractButton* TFormCompose::ToolButton(const char* name) const {
  return mToolPane ? mToolPane->findChild<QAbstractButton*>(QString::fromLatin1(name)) : nullptr;
}

int32_t TFormCompose::CurrentToolKind() const {
  const int32_t k = mCanvas ? mCanvas->ToolSlot() : 0;
  // Kinds count from 1 and 0 means no tool, so a valid kind k belongs to gCanvasTools[k - 1]. A
  // slot outside the table is turned into 0, which lets callers index the table after a single
  // test.
  return k >= 1 && k <= cnCanvasToolCount ? k : 0;
}

std::string TFormCompose::ToolsLibraryFolder() const {
  return tools_library_folder(gCaptureCommons ? gCaptureCommons->path_tlib : std::string());
}

// ---- what the canvas asks of the page ----

void TFormCompose::HideToolPane() {
  if (mToolHeading) mToolHeading->setVisible(false);
  // The editor goes before the rows, as it is bound to an attribute that one of them points at.
  ClearToolPane();
  if (mToolModel) {
    // Removing a selected row raises selectionChanged; the flag stops that from reaching
    // ToolTreeChange.
    mFillingToolTree = true;
    mToolModel->removeRows(0, mToolModel->rowCount());
    mFillingToolTree = false;
  }
  if (mToolPropHeading) mToolPropHeading->hide();
  if (mToolGrip) mToolGrip->hide();
  EnableResetToolProperties(false);
}

void TFormCompose::EnableToolLibAdd(bool on) {
  if (mToolLibAdd) mToolLibAdd->setEnabled(on);
}

void TFormCompose::EnableToolDefault(bool on) {
  if (mToolDefault) mToolDefault->setEnabled(on);
}

void TFormCompose::EnableResetToolProperties(bool on) {
  if (mToolReset) mToolReset->setEnabled(on);
}

rToolAttr* TFormCompose::ToolTreeAttr(int32_t row) const {
  // The pointer is borrowed from the canvas's attribute list and is good only as long as that list
  // lives. That is why the rows have to be rebuilt when the list changes. A row out of range gives
  // null.
  if (!mToolModel || row < 0 || row >= mToolModel->rowCount()) return nullptr;
  const QStandardItem* item = mToolModel->item(row, 1);
  return item ? reinterpret_cast<rToolAttr*>(item->data(cnAttrRole).value<quintptr>()) : nullptr;
}

void TFormCompose::RefreshToolProperties() {
  if (!mToolModel || !mCanvas) return;
  cToolAttrs* attrs = mCanvas->ToolAttrs();
  // The row number is noted before the rows are removed, because the index becomes invalid with
  // them. It is restored by position, not by attribute: with row 3 remembered and a new list of
  // three rows (0 to 2), nothing is selected.
  const QModelIndex focused = mToolTree->currentIndex();
  const int32_t remembered = focused.isValid() ? focused.row() : -1;
  // The tree's items point at the attributes of the list that was there before.
  ClearToolPane();
  mFillingToolTree = true;
  mToolModel->removeRows(0, mToolModel->rowCount());
  const bool shown = attrs && attrs->FirstAttr();
  if (shown) {
    for (rToolAttr* attr = attrs->FirstAttr(); attr; attr = attrs->NextAttr(attr)) {
      auto* check = new QStandardItem();
      check->setEditable(false);
      // Only switches get a check box; other attributes leave column 0 empty and are changed in
      // their editor alone.
      if (attr->mIsSwitch) {
        check->setCheckable(true);
        check->setCheckState(attr->mState ? Qt::Checked : Qt::Unchecked);
      }
      auto* caption = new QStandardItem(qstring_from_text(attr->mCaption));
      caption->setEditable(false);
      caption->setForeground(QColor(0, 0, 0));
      caption->setData(QVariant::fromValue(quintptr(attr)), cnAttrRole);
      mToolModel->appendRow({check, caption});
    }
  }
  mFillingToolTree = false;
  mToolPropHeading->setVisible(shown);
  mToolGrip->setVisible(shown);
  if (shown && remembered >= 0 && remembered < mToolModel->rowCount()) {
    const QModelIndex at = mToolModel->index(remembered, 1);
    // The filling flag is already off here, so this selection runs ToolTreeChange and opens the
    // editor for the restored row.
    mToolTree->setCurrentIndex(at);
    mToolTree->scrollTo(at);
  }
  mCanvas->ShowToolChanged(false);
}

// ---- the attribute tree and the editor pane ----

void TFormCompose::ClearToolPane() {
  if (mToolEditorPane) {
    // takeWidget hands ownership back, so the editor must be deleted here. It is destroyed at
    // once, not later from the event loop, so this must not be called from within the editor's own
    // change callback.
    if (QWidget* editor = mToolEditorPane->takeWidget()) delete editor;
    mToolEditorPane->verticalScrollBar()->setValue(0);
  }
  mToolEditor = nullptr;
  mToolEditorBase = nullptr;
  // With the class reset, the next ToolTreeChange cannot mistake the emptied pane for an editor
  // that is still open.
  mToolEditorClass = ATTR_EDITOR_NONE;
}

void TFormCompose::ToolTreeChange() {
  // The index is taken in column 1, though ToolTreeAttr needs only the row. An empty selection
  // gives a null attribute and so ATTR_EDITOR_NONE.
  const QModelIndexList rows = mToolTree->selectionModel()->selectedRows(1);
  rToolAttr* attr = rows.isEmpty() ? nullptr : ToolTreeAttr(rows.first().row());
  const eAttrEditorClass wanted = attr ? attr_editor_class(attr->mKind) : ATTR_EDITOR_NONE;
  // The same attribute keeps its open editor.
  if (wanted != ATTR_EDITOR_NONE && wanted == mToolEditorClass && (!mToolEditorBase || mToolEditorBase->mNode == attr))
    return;
  // Another attribute of the same class also gets a new editor, since an editor is bound to one
  // attribute. When nothing is selected, the clearing is all that happens: no page is made and the
  // method leaves at the null test.
  ClearToolPane();
  mToolEditorClass = wanted;
  QWidget* editor = nullptr;
  TEditAttrBase* base = nullptr;
  // Keeps the same object under two types while its exact class is known: the widget for the
  // scroll area and the attribute base for binding.
  auto take = [&](auto* page) {
    editor = page;
    base = page;
  };
  switch (wanted) {
    case ATTR_EDITOR_COLOR:
      take(new TEditAttrColor(nullptr, mWebColors.get()));
      break;
    case ATTR_EDITOR_GRADIENT:
      take(new TEditAttrGradient(nullptr, gCaptureCommons));
      break;
    case ATTR_EDITOR_VALUE:
      take(new TEditAttrValue(nullptr));
      break;
    case ATTR_EDITOR_FONT:
      take(new TEditAttrFont(nullptr));
      break;
    case ATTR_EDITOR_ZOOM:
      take(new TEditAttrZoom(nullptr));
      break;
    case ATTR_EDITOR_TEXT:
      take(new TEditAttrText(nullptr));
      break;
    default:
      break;
  }
  if (!editor) return;
  editor->hide();
  editor->setAutoFillBackground(true);
  QPalette panel = editor->palette();
  // fromRgba takes the opacity from the top byte, so it is forced to 255: 0x00F0F0F0 becomes
  // 0xFFF0F0F0. Without it, a panel colour stored with a zero top byte would be transparent.
  panel.setColor(QPalette::Window, QColor::fromRgba(gUIColorPanel | 0xFF000000u));
  editor->setPalette(panel);
  // Bound before the pane shows it: showing reads the attribute's value.
  const int32_t k = CurrentToolKind();
  // Edits come back through ToolAttrChanged. The root is null when the canvas has no current tool.
  base->Bind(attr, attr, [this](rToolAttr* changed) { ToolAttrChanged(changed); }, k ? gCanvasTools[k - 1].root : nullptr);
  // The scroll area takes ownership here; until then the editor has no parent.
  mToolEditorPane->setWidget(editor);
  mToolEditorPane->verticalScrollBar()->setRange(0, editor->height());
  mToolEditor = editor;
  mToolEditorBase = base;
  editor->show();
}

void TFormCompose::ToolTreeChecked(QStandardItem* item) {
  // Only the check box column counts. Changes to captions and to rows without a switch end here.
  if (!item || item->column() != 0 || !item->isCheckable()) return;
  const Qt::CheckState state = item->checkState();
  if (state == Qt::PartiallyChecked) return;
  rToolAttr* attr = ToolTreeAttr(item->row());
  if (!attr || !attr->mIsSwitch) return;
  const int32_t k = CurrentToolKind();
  tool_attr_set_switch(*attr, k ? gCanvasTools[k - 1].root : nullptr, state == Qt::Checked);
  mCanvas->ShowToolChanged(true);
  RenderToolPreview();
  // The custom number's switch opens its text editor.
  if (attr->mKind == ATTR_CO_CUSTNUMB && state == Qt::Checked) {
    // The selection is cleared first so that selecting the row is always a change. If the row were
    // already selected, setCurrentIndex alone would raise no signal and the text editor might not
    // open.
    const QModelIndex at = mToolModel->index(item->row(), 1);
    mToolTree->selectionModel()->clearSelection();
    mToolTree->setCurrentIndex(at);
    mToolTree->setFocus();
    mToolTree->scrollTo(at);
  }
}

void TFormCompose::ToolAttrChanged(rToolAttr* attr) {
  if (!attr || !mCanvas) return;
  const int32_t k = CurrentToolKind();
  if (k) {
    rSkinSingleRoot* root = gCanvasTools[k - 1].root;
    // Scenes that draw the root wait while the attribute is written into it. The lock ends with
    // this block, so the preview below is rendered after it is released.
    cToolRootLock hold(root);
    tool_attr_refresh(*attr, root);
  }
  mCanvas->ShowToolChanged(true);
  RenderToolPreview();
}

// ---- the commands ----

void TFormCompose::ReloadToolKind(int32_t kind, bool save_attributes) {
  // The kind counts from 1; anything outside the table, or a missing canvas, is ignored.
  if (kind < 1 || kind > cnCanvasToolCount || !mCanvas) return;
  rCanvasToolRow& row = gCanvasTools[kind - 1];
  // The order runs from user to owner: first the editor bound to an attribute, then the canvas's
  // attribute list, then its tool, and only then the row's root pointer. SetMode follows once the
  // row holds neither a root nor a changed mark.
  ClearToolPane();
  mCanvas->DropToolAttrs(save_attributes);
  mCanvas->SetTool(row.mode, nullptr);
  row.root = nullptr;
  row.attrs_changed = false;
  mCanvas->SetMode(row.mode);
  UpdateHint();
  ShowToolPage();
}

void TFormCompose::ResetToolProperties() {
  const int32_t k = CurrentToolKind();
  if (!k) return;
  // The settings file goes before the reload, and false is passed so that the edits being
  // discarded are not saved on the way. The current tool itself is kept, unlike in
  // ToolDefaultClick.
  file_remove(canvas_tool_settings_file(gCanvasTools[k - 1], data_folder()));
  ReloadToolKind(k, false);
}

void TFormCompose::ToolDefaultClick() {
  const int32_t k = CurrentToolKind();
  if (!k) return;
  rCanvasToolRow& row = gCanvasTools[k - 1];
  // Goes further than ResetToolProperties: the file of the current tool and its recorded source
  // are dropped too, so the reload has neither the chosen tool nor its edits to return to.
  file_remove(canvas_tool_current_file(row, data_folder()));
  file_remove(canvas_tool_settings_file(row, data_folder()));
  row.tool_source.clear();
  ReloadToolKind(k, false);
}

void TFormCompose::ToolLibraryClick() {
  // The kind's root in the library tree; the composition browser is emptied only when the
  // tree moved to it.
  const int32_t k = CurrentToolKind();
  if (k >= 1 && mLibPane && mLibPane->SelectKindRoot(k)) ClearBrowseList();
  SelectPanel(PANEL_STYLES);
  if (mLibThumbs) mLibThumbs->setFocus();
}

void TFormCompose::ToolLibAddClick() {
  const int32_t k = CurrentToolKind();
  if (!k || !mCanvas) return;
  rCanvasToolRow& row = gCanvasTools[k - 1];
  rSkinSingleRoot* root = row.root;
  // Without a root there is nothing to save, so no name is asked for.
  if (!root) return;
  // The folder the library pane lists, so that the new item shows there.
  const std::string folder = ToolsLibraryFolder();
  if (!dir_exists(folder)) {
    MessageBox({.kind = 1,
                .title = "Library Not Found",
                .text = "Library directory path~)~<ct=green>" + folder +
                        "~>~(p)is not accessible. Please, configure proper directory path in Tools Library tab.",
                .buttons = DLG_BIT_OK,
                .width = 380,
                .height = 240,
                .default_result = DLG_RESULT_OK});
    return;
  }
  const std::string extension = canvas_tool_extension(row);
  const cToolAttrs* attrs = mCanvas->ToolAttrs();
  // The proposal starts from the source named in the attribute list, or from the row's own source
  // when there is no list.
  std::string name = tool_library_proposed_name(
      folder, tool_library_base_name(attrs ? attrs->mToolSource : row.tool_source, row.caption), extension);
  const QPoint corner = mToolPropHeading->mapToGlobal(QPoint(0, mToolPropHeading->height()));
  uint8_t add_to_sub = 0;
  const rLibraryNameOptions options{.left = corner.x(),
                                    .top = corner.y(),
                                    .heading = row.plural,
                                    .root = folder,
                                    .extension = extension,
                                    .add_to_sub = &add_to_sub};
  // The name goes in as the proposal and comes out as the choice. A refusal ends here, before
  // anything is written.
  const bool named = name_answer() ? name_answer()(options, name) : library_name_ask(this, options, name);
  if (!named) return;
  // The parts are joined as they are, so the folder must already end with its separator.
  const std::string target = folder + name + extension;

  // Owned here and declared before the job, which gets only the raw pointer; being destroyed in
  // reverse order, the job is gone before the bitmap is released. For kinds other than text it
  // stays null.
  std::unique_ptr<cBitmap, rBitmapRelease> thumbnail;
  if (row.mode == CM_TEXT) thumbnail.reset(mCanvas->RenderTextToolPreview(CM_TEXT, 160, 160));
  // The job writes a temporary file beside the target and renames it over the target once
  // complete: a failed or cancelled save leaves the folder as it was.
  cSaveSkin job(root, target, canvas_tool_header(row),
                rSaveSkinOptions{.write_all = true, .kind = row.kind, .thumbnail = thumbnail.get()});
  int32_t result = 0;
  {
    // The preview and canvas scenes that draw the root wait while the save job reads it.
    cToolRootLock hold(root);
    result = MessageBox({.kind = 4,
                         .title = "Wait please ...",
                         .text = "Saving Library Item ...~(p)~<ct=green>" + target + "~>",
                         .buttons = DLG_BIT_CANCEL,
                         .width = 390,
                         .height = 200,
                         .job = &job});
    // Called while the root is still locked, because the job reads the root until it has ended.
    job.Abort(false);
  }
  // Success is judged by the job's state and not by the button: a save that completed just as
  // Cancel was pressed still counts as saved.
  if (job.State() == JOB_DONE) {
    ToolLibraryClick();
    // The list is reloaded before the selection, since the new item can be found by name only once
    // it is listed.
    ReloadLibrary();
    if (mLibThumbs) mLibThumbs->SelectByName(target);
    return;
  }
  // A cancelled save needs no message; any other unfinished one is reported with the job's error
  // text.
  if (result == DLG_RESULT_CANCEL) return;
  std::string error;
  job.GetErrorText(errRunTime, error);
  MessageBox({.kind = 1,
              .title = "Save Failure",
              .text = "Cannot Save ~<ct=green>\"" + target + "\"~>~(p)" + error,
              .buttons = DLG_BIT_OK,
              .width = 400,
              .height = 230,
              .default_result = DLG_RESULT_OK});
}

void TFormCompose::KeepSelectedClick() {
  if (!gCaptureCommons || !mKeepTool) return;
  // The setting is flipped and the box is then set from it, so the record decides and the two
  // cannot drift apart: false before the click gives true and a ticked box. During an update the
  // setting is left alone and only the box is refreshed.
  if (!mUpdating) gCaptureCommons->keeptool = !gCaptureCommons->keeptool;
  // The earlier value is restored rather than false, so a call made within an outer update does
  // not end that update's guard.
  const bool was = mUpdating;
  mUpdating = true;
  {
    const QSignalBlocker quiet(mKeepTool);
    mKeepTool->setChecked(gCaptureCommons->keeptool);
  }
  mUpdating = was;
}

// ---- the tool menu ----

void TFormCompose::UseAnnotationTool() { UseCanvasMode(CM_CALLOUT); }
void TFormCompose::UseTextTool() { UseCanvasMode(CM_TEXT); }
void TFormCompose::UseShapeTool() { UseCanvasMode(CM_SHAPE); }
void TFormCompose::UseLineTool() { UseCanvasMode(CM_LINE); }
void TFormCompose::UseMagnifierTool() { UseCanvasMode(CM_MAGNIFIER); }

void TFormCompose::BuildToolMenu() {
  mToolMenu = new QMenu(this);
  mToolMenu->setObjectName("PopupTBX");
  menu_popup_track(mToolMenu);
  mToolHint = new TToolHint(this, 200, 200, 30);
  auto choice = [this](QMenu* menu, const char* name, const char* caption, const char* code, int32_t image) {
    // The lambda keeps the bare pointer, so the code must outlive the menu. The string literals
    // passed here do; text from a temporary string would not.
    QAction* item = AddCommand(menu, name, caption, [this, code] { MenuCurrentClick(code); }, image);
    item->setStatusTip(QString::fromLatin1(code));
    return item;
  };
  AddCommand(mToolMenu, "menuCTProps", "Current Tool Properties", [this] { MenuCurrentPropertiesClick(); }, 10)
      ->setStatusTip("xx:");
  choice(mToolMenu, "menuCurrent", "Current Tool", "ct:", 51);
  AddDisabled(mToolMenu, "menuPredefined", "Predefined", 91);
  AddDisabled(mToolMenu, "menuCustomProfiles", "Custom Profiles", 92);
  QMenu* colors = mToolMenu->addMenu(qstring_from_text("Color Variations"));
  for (const rToolPalette& row : cnToolPalettes) {
    QMenu* sub = colors->addMenu(qstring_from_text(row.caption));
    menu_action_picture(sub->menuAction(), mMenuDraw.get(), row.image);
    auto* holder = new QWidgetAction(sub);
    auto* grid = new cColorPaletteGrid(sub);
    holder->setDefaultWidget(grid);
    sub->addAction(holder);
    sub->addSeparator();
    QAction* web = sub->addAction(qstring_from_text("Use 216 Web Colors"));
    web->setCheckable(true);
    // A string of its own for the lambda and the palette list, since the code is later joined with
    // the picked colour.
    const std::string code = row.code;
    // A click in an embedded widget does not close its menu as a normal item does, so both menus
    // are closed by hand before the tool is put to use.
    grid->OnPick = [this, sub, code](uint32_t color) {
      sub->close();
      mToolMenu->close();
      MenuCurrentClick(palette_code(code, color));
    };
    connect(web, &QAction::triggered, this, [this] {
      if (gCaptureCommons) gCaptureCommons->use_webc = !gCaptureCommons->use_webc;
      RefillToolPalettes();
    });
    // All the palettes share one setting but each has its own check item. Ticking it in one
    // submenu leaves the others out of date, so each is set again just before it is shown.
    connect(sub, &QMenu::aboutToShow, this, [this, web] {
      web->setChecked(gCaptureCommons && gCaptureCommons->use_webc);
      RefillToolPalettes();
    });
    mToolPalettes.emplace_back(grid, code);
  }
  RefillToolPalettes();
  QMenu* shapes = mToolMenu->addMenu(qstring_from_text("Shape Variations"));
  struct rShapeItem {
    const char* name;
    const char* caption;
    const char* code;
  };
  constexpr rShapeItem cnShapes[6] = {
      {"menuShRect", "Rectangle", "sh:rect"},     {"menuShRRect", "Rounded Rectangle", "sh:rrect"},
      {"menuShCircle", "Circle", "sh:circle"},    {"menuShEllipse", "Ellipse", "sh:ellipse"},
      {"menuShPolygon", "Polygon", "sh:polygon"}, {"menuShStar", "Star", "sh:star"},
  };
  // Pictures follow the table's order, from 101 for the rectangle to 106 for the star, so
  // reordering the rows would mix up the pictures.
  for (int32_t i = 0; i < 6; ++i) choice(shapes, cnShapes[i].name, cnShapes[i].caption, cnShapes[i].code, 101 + i);
}

void TFormCompose::RefillToolPalettes() {
  // Without a settings record the grids are filled as if web colours were switched off.
  const bool web = gCaptureCommons && gCaptureCommons->use_webc;
  for (const auto& [grid, code] : mToolPalettes) grid->Fill(web, mWebColors.get(), 0xFF000000u);
}

void TFormCompose::MenuCurrentClick(const std::string& code) {
  if (!gCaptureCommons) return;
  const rToolProfile* entry = nullptr;
  // An exception must not travel out of a menu handler into Qt's event loop, so a code that fails
  // to parse is treated as one with no entry.
  try {
    entry = entry_lookup() ? entry_lookup()(code) : (mToolHint ? mToolHint->ParseKey(code) : nullptr);
  } catch (...) {
    entry = nullptr;
  }
  if (!entry || !entry->HoldsRecord()) return;
  // The record is copied into the settings before the mode is entered: a shape entry fills
  // tool_shape, gives CM_SHAPE, and that mode is then used. A result of 0 leaves the current mode
  // in place.
  if (const int32_t mode = take_tool_record(*entry, *gCaptureCommons)) UseCanvasMode(mode);
}

void TFormCompose::MenuCurrentPropertiesClick() {
  // The dialog follows the canvas's mode rather than its tool slot. Without a canvas, or in a mode
  // that is not one of the five tools, nothing opens.
  switch (mCanvas ? mCanvas->Mode() : 0) {
    case CM_CALLOUT: EditAnnotProperties(true); break;
    case CM_TEXT: EditTextProperties(true); break;
    case CM_SHAPE: EditShapeProperties(true); break;
    case CM_LINE: EditLineProperties(true); break;
    case CM_MAGNIFIER: EditMagnifierProperties(true); break;
    default: break;
  }
}
