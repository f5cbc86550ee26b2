/*
 * Builds and drives the help-centre window: tabs over a list of items, a preview pane below it,
 * and a tool bar that checks, downloads and refreshes. The constructor reads the list and fills
 * the tabs, and showEvent picks the tab that ShowTab then displays. The table model keeps no rows
 * of its own but reads the tab in mCurrentRefs, so a change of that pointer needs a model reset.
 * UpdateCounts comes before FocusRow wherever checks may have changed, since FocusRow decides the
 * buttons from the count stored there. While mFilling is set, the window's own changes to its
 * widgets are not taken for the user's.
 */
#include "online/help/form_help.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QBrush>
#include <QCheckBox>
#include <QColor>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

#include "capture/settings/com_installs.h"
#include "controls/dialogs/qln_dialog_keys.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/dialogs/qln_form_info.h"
#include "controls/scenes/qln_commons.h"
#include "controls/scenes/qln_commons_teml.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/scenes/qln_shell.h"
#include "controls/widgets/qln_button.h"
#include "controls/widgets/qln_heading.h"
#include "controls/widgets/qln_menus.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_lists.h"
#include "framework/core/zef_base_text.h"
#include "framework/core/zef_base_translate.h"
#include "framework/raster/zef_colors.h"
#include "framework/render/paint/zef_renderer_files.h"
#include "framework/system/zef_platform_file.h"
#include "online/help/com_help_jobs.h"
#include "online/help/com_help_support.h"
#include "online/help/com_help_view.h"
#include "online/send/com_send_frame.h"
#include "platform/zef_platform_qt.h"

// Set by the constructor and cleared on hiding or destruction, each time only if it still points
// to that same window.
TFormHelp* gHelpWindow = nullptr;
// The tab and rows to return to, written in hideEvent and read in showEvent, so they outlive the
// window object. The two row numbers are -1 when no list tab was current.
int32_t gHelpLastTab = -1;
int32_t gHelpTopNode = -1;
int32_t gHelpFocusedNode = -1;
// Height of the pane plus the splitter handle. With the handle at 5, the starting 185 gives a pane
// of 180.
int32_t gHelpPreviewHeight = 185;
// Turns 1 at the first automatic check and is not reset here, so later windows of the same program
// run skip that check.
int32_t gHelpAutoChecked = 0;

namespace {

// The images of the tool bar's commands, by their numbers.
struct rHelpToolImage {
  // The number under which the constructor adds the image and by which the tool bar commands ask
  // for it.
  int32_t id;
  const char* file;
};
constexpr rHelpToolImage cnHelpToolImages[] = {
    {1, "..\\tool_plus.png"},    {2, "..\\tool_minus.png"},    {3, "..\\tool_download.png"},
    {4, "..\\tool_open.png"},    {5, "..\\tool_preview.png"},  {10, "..\\down_alladd.png"},
    {11, "..\\down_alldel.png"}, {12, "..\\down_hdd.png"},     {13, "..\\down_tabadd.png"},
    {14, "..\\down_tabdel.png"},
};

// Gives a null icon for an empty name, a resource that is not found or data that does not decode;
// the model tests for that before it hands an icon to the view.
QIcon help_embedded_icon(const std::string& name) {
  const rResource* resource = name.empty() ? nullptr : resource_find(name);
  QPixmap pixmap;
  if (!resource || !pixmap.loadFromData(static_cast<const uchar*>(resource->data), uint(resource->size))) return {};
  return QIcon(pixmap);
}

QString q(const std::string& text) { return qstring_from_text(text); }

}  // namespace

// Darkens the heading colour by taking 0.2 off its lightness, stopping at 0: 0.5 becomes 0.3 and
// 0.1 becomes 0. The top byte is carried over unchanged; for 0xFF336699 the parts converted are
// red 0x33, green 0x66 and blue 0x99.
uint32_t help_scroll_bar_color(uint32_t heading) {
  rHLS hls = rgb_to_hsl({uint8_t(heading >> 16), uint8_t(heading >> 8), uint8_t(heading)});
  hls.lightness = std::max(0.0f, hls.lightness - 0.2f);
  const rRGB rgb = hsl_to_rgb(hls);
  return (heading & 0xFF000000u) | (uint32_t(rgb.red) << 16) | (uint32_t(rgb.green) << 8) | rgb.blue;
}

// ---- the rows: asked for only as they show ----

class TFormHelp::cModel : public QAbstractTableModel {
public:
  explicit cModel(TFormHelp* window) : mWindow(window) {
    // Decoded once here, so painting a row only looks its icon up by kind. Kinds from HELP_BREAK
    // upward have no slot in the array.
    for (uint8_t kind = 0; kind < HELP_BREAK; ++kind) mIcons[kind] = help_embedded_icon(help_kind_icon(kind));
  }

  // The entry behind a row of the current tab, or null when a text tab is shown or the row is out
  // of range. An invalid index has row -1, so callers need no check of their own.
  rHelpEntry* Entry(int32_t row) const {
    const rHelpTab* tab = mWindow->mCurrentRefs;
    return tab && row >= 0 && size_t(row) < tab->refs.size() ? tab->refs[size_t(row)] : nullptr;
  }

  int rowCount(const QModelIndex& parent) const override {
    // A valid parent has no children, which keeps the tree view a flat table.
    return parent.isValid() || !mWindow->mCurrentRefs ? 0 : int(mWindow->mCurrentRefs->refs.size());
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 5; }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::TextAlignmentRole) return int(Alignment(section));
    if (role != Qt::DisplayRole) return {};
    static const char* const cnTitles[] = {"", "Title", "Status", "Size", "Type"};
    return section >= 0 && section < 5 ? QVariant(q(ui_text(cnTitles[section]))) : QVariant();
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const rHelpEntry* entry = Entry(index.row());
    // Qt toggles a check box on a click only when the cell carries this flag, so rows that cannot
    // be downloaded stay fixed.
    if (entry && index.column() == HELP_COL_CHECK && help_row_checkable(*entry)) flags |= Qt::ItemIsUserCheckable;
    return flags;
  }

  QVariant data(const QModelIndex& index, int role) const override {
    const rHelpEntry* entry = Entry(index.row());
    if (!entry) return {};
    switch (role) {
      case Qt::DisplayRole:
        switch (index.column()) {
          case HELP_COL_TITLE: return q(entry->title);
          case HELP_COL_STATUS: return q(help_row_status(*entry));
          case HELP_COL_SIZE: return q(help_row_size(*entry));
          case HELP_COL_TYPE: return q(help_row_type(*entry));
          default: return {};
        }
      case Qt::ToolTipRole: return index.column() == HELP_COL_TITLE ? QVariant(q(entry->title)) : QVariant();
      case Qt::CheckStateRole:
        // An empty value means no box is drawn at all, whereas Qt::Unchecked would draw an empty
        // one.
        if (index.column() != HELP_COL_CHECK || !help_row_checkable(*entry)) return {};
        return entry->checked ? Qt::Checked : Qt::Unchecked;
      case Qt::DecorationRole:
        // The kind is tested before it indexes mIcons, because the array ends just below
        // HELP_BREAK.
        if (index.column() != HELP_COL_TITLE || entry->kind >= HELP_BREAK || mIcons[entry->kind].isNull()) return {};
        return mIcons[entry->kind];
      case Qt::FontRole: {
        QFont font = mWindow->mView->font();
        font.setBold(help_row_look(*entry).bold);
        return font;
      }
      // fromRgba keeps the alpha byte of the colour; the plain QColor constructor would ignore it.
      case Qt::ForegroundRole: return QBrush(QColor::fromRgba(help_row_look(*entry).color));
      case Qt::TextAlignmentRole: return int(Alignment(index.column()));
      default: return {};
    }
  }

  // Both a click on a check box and SetRowChecked arrive here. The value is stored in the entry
  // itself, then the counts are renewed and the focused row is looked at again, in that order,
  // because checking the first item can change what Download may do.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    rHelpEntry* entry = Entry(index.row());
    if (!entry || role != Qt::CheckStateRole || index.column() != HELP_COL_CHECK || !help_row_checkable(*entry))
      return false;
    entry->checked = value.toInt() == Qt::Checked;
    Q_EMIT dataChanged(index, index);
    if (!mWindow->mFilling) {
      mWindow->UpdateCounts();
      mWindow->FocusRow(mWindow->FocusedRow());
    }
    return true;
  }

  // Makes the view forget its current row, so ShowTab saves the position of the old tab before it
  // calls this and restores that of the new one after.
  void Reset() {
    beginResetModel();
    endResetModel();
  }
  // Announces new contents for the same rows, leaving focus and scroll position alone. An empty
  // table is skipped because its last row would be -1.
  void Changed() {
    if (rowCount({}) > 0) Q_EMIT dataChanged(index(0, 0), index(rowCount({}) - 1, 4));
  }

private:
  static Qt::Alignment Alignment(int column) {
    switch (column) {
      case HELP_COL_CHECK:
      case HELP_COL_STATUS: return Qt::AlignCenter;
      case HELP_COL_SIZE: return Qt::AlignRight | Qt::AlignVCenter;
      default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
  }

  // Not owned; the model belongs to this window and reads mCurrentRefs, mView and mFilling through
  // it.
  TFormHelp* mWindow;
  QIcon mIcons[HELP_BREAK];
};

// ---- creation ----

TFormHelp::TFormHelp(QWidget* owner, rHelpWindowOptions options)
    : QDialog(owner), mOptions(std::move(options)), mUpdateAvailable(mOptions.update_available) {
  // A window of its own, with its own taskbar entry while it shows.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  setObjectName(QStringLiteral("FormHelp"));
  setWindowTitle(q(gAppTitle));
  resize(593, 448);
  setMinimumSize(420, 380);
  // A folder given in the options wins over the program's own. Item paths and preview images are
  // both looked up below it.
  mData = mOptions.data_folder.empty() ? data_folder() : mOptions.data_folder;
  gHelpWindow = this;

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  mHeading = new TQLNHeading(this);
  mHeading->setObjectName(QStringLiteral("QLNHeading1"));
  mHeading->setFixedHeight(32);
  mHeading->SetColorHeading(CT_BLUEGRAY);
  mHeading->SetColorButton(CLR_BLUE);
  mHeading->SetButtonTipType(BTT_WINDOW);
  mHeading->ButtonTip = ui_text("Get Help about this Window");
  mHeading->SetAHelpFile("quellon-doc-about-help-centre.chm");
  mHeading->SetFontFace("Verdana");
  mHeading->SetFontSize(11);
  mHeading->SetFontStyle(1);
  mHeading->SetIcon("..\\menu_help2.png");
  mHeading->SetCaptionText(ui_text("Help, Samples & Support Centre (Live Help)"));
  root->addWidget(mHeading);

  mTabs = new QTabBar(this);
  mTabs->setObjectName(QStringLiteral("tabsTop"));
  mTabs->setExpanding(false);
  mTabs->setDrawBase(true);
  root->addWidget(mTabs);

  // The list.
  mList = std::make_unique<rHelpFile>(mOptions.list_file, mOptions.program);
  {
    // The list file is preferred once it exists; until then the installed list is read. With
    // neither, the source is empty and counts as a failed read.
    const std::string& source = file_exists(mOptions.list_file) ? mOptions.list_file : mOptions.installed_list;
    std::string bytes;
    bool read = !source.empty() && file_read_whole(source, bytes, int64_t(64) << 20);
    if (read) {
      cMemoryFlow flow = cMemoryFlow::CreateOnMemory(bytes.data(), int64_t(bytes.size()));
      read = flow.Open() && mList->Read(&flow);
    }
    if (read) {
      // Hands the caller the highest id of the list just read; Refresh later passes the same
      // setting on as its list_id.
      if (mOptions.settings.list_id) *mOptions.settings.list_id = mList->HighestId();
      help_status_read(*mList, mOptions.status_file);
      mList->BuildTabs();
      // Sets the local state that check boxes, row looks, counts and commands depend on, so it has
      // to run before a tab is shown.
      help_resolve_local_paths(*mList, mData);
    } else {
      // Drops whatever a failed read left behind. The window still opens, and for this case the
      // methods that show tabs test mList->tabs first.
      mList->Reset();
    }
  }

  mSplitter = new QSplitter(Qt::Vertical, this);
  mSplitter->setObjectName(QStringLiteral("panelBack"));
  mSplitter->setChildrenCollapsible(false);
  mSplitter->setHandleWidth(5);
  mModel = std::make_unique<cModel>(this);
  mView = new QTreeView(mSplitter);
  mView->setObjectName(QStringLiteral("vtList"));
  QFont font(QStringLiteral("Tahoma"));
  font.setPointSize(8);
  mView->setFont(font);
  mView->setRootIsDecorated(false);
  // Lets the view measure one row and apply the height to the rest, instead of asking the model
  // about each row.
  mView->setUniformRowHeights(true);
  mView->setAllColumnsShowFocus(true);
  mView->setSelectionBehavior(QAbstractItemView::SelectRows);
  mView->setSelectionMode(QAbstractItemView::SingleSelection);
  mView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  mView->setMouseTracking(true);
  mView->setModel(mModel.get());
  mView->setStyleSheet(QStringLiteral("QTreeView::item { height: 22px; }"));
  mView->viewport()->setCursor(Qt::PointingHandCursor);
  QHeaderView* header = mView->header();
  header->setSectionsMovable(true);
  // Otherwise the last column would take the spare width; here it goes to the Title column, which
  // is set to stretch below.
  header->setStretchLastSection(false);
  header->setMinimumSectionSize(23);
  header->resizeSection(HELP_COL_CHECK, 23);
  header->resizeSection(HELP_COL_TITLE, 273);
  // Wide enough for "Update Available" in the fallback face of Tahoma.
  header->resizeSection(HELP_COL_STATUS, 118);
  header->resizeSection(HELP_COL_SIZE, 60);
  header->resizeSection(HELP_COL_TYPE, 135);
  header->setSectionResizeMode(HELP_COL_TITLE, QHeaderView::Stretch);
  mView->hide();
  mView->installEventFilter(this);
  widget_set_background(mView->viewport(), gUIColorPanel);

  // The window owns the scene and its links, while the pane gets plain pointers to them. That is
  // why the destructor deletes the pane before these members go.
  mScene = std::make_unique<TInfoScene>(nullptr, 16);
  mLinks = std::make_unique<TInfoSceneHRefs>(mScene.get(), nullptr);
  mPane = new TInfoControl(mSplitter);
  mPane->setObjectName(QStringLiteral("preview"));
  mPane->SetScenes(mScene.get(), mLinks.get());
  mPane->SetBackgroundColor(gUIColorPanel);
  mPane->SetScrollBarColor(help_scroll_bar_color(gUIColorHeading2));
  mPane->hide();
  mSplitter->addWidget(mView);
  mSplitter->addWidget(mPane);
  // When the window is resized the list takes the change and the pane keeps its height.
  mSplitter->setStretchFactor(0, 1);
  mSplitter->setStretchFactor(1, 0);
  root->addWidget(mSplitter, 1);

  // The tool bar "Help Functions".
  mImages = std::make_unique<cMenuImages>();
  for (const rHelpToolImage& image : cnHelpToolImages) mImages->Add(image.id, image.file, 0);
  mPainter = std::make_unique<cCustomDraw>(mImages.get());
  mToolbar = new QToolBar(ui_text("Help Functions").c_str(), this);
  mToolbar->setObjectName(QStringLiteral("SpTBXToolbar1"));
  mToolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  mToolbar->setIconSize(QSize(16, 16));
  // Adds one command to the bar. A null caption leaves a button with only its icon, so the hint is
  // then the one text that explains it.
  auto command = [this](const char* caption, const char* hint, int32_t image, auto handler) {
    QAction* action = mToolbar->addAction(menu_icon(mPainter.get(), image), caption ? q(ui_text(caption)) : QString());
    action->setToolTip(q(ui_text(hint)));
    connect(action, &QAction::triggered, this, handler);
    return action;
  };
  mPreview = command("Preview", "Preview Current Item (F3)", 5, [this] { Preview(); });
  mDownload = command("Download", "Download Current or All Checked Items", 12, [this] { Download(); });
  mSelTab = command(nullptr, "Check All on Current Tab", 13, [this] { CheckTab(true); });
  mUnselTab = command(nullptr, "Uncheck All on Current Tab", 14, [this] { CheckTab(false); });
  mSelAll = command(nullptr, "Check All Downloadable Items on All Tabs", 10, [this] { CheckAll(true); });
  mUnselAll = command(nullptr, "Uncheck All Downloadable Items on All Tabs", 11, [this] { CheckAll(false); });
  mCounts = new QLabel(q(ui_text("Nothing to Download")), mToolbar);
  mCounts->setObjectName(QStringLiteral("toolCounts"));
  mCounts->setContentsMargins(6, 0, 6, 0);
  mToolbar->addWidget(mCounts);
  // An empty widget that takes up the free width and so pushes the update command and its check
  // box to the right edge.
  auto* spring = new QWidget(mToolbar);
  spring->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  mToolbar->addWidget(spring);
  mRefresh = mToolbar->addAction(q(ui_text("Check for Updates")));
  mRefresh->setObjectName(QStringLiteral("toolRefresh"));
  connect(mRefresh, &QAction::triggered, this, [this] { Refresh(); });
  mAutoCheck = new QCheckBox(q(ui_text("Auto Check")), mToolbar);
  mAutoCheck->setObjectName(QStringLiteral("toolAutoCheck"));
  mToolbar->addWidget(mAutoCheck);
  // The tool bar's commands are Tab stops too: the keyboard reaches every one.
  for (QToolButton* button : mToolbar->findChildren<QToolButton*>()) button->setFocusPolicy(Qt::TabFocus);
  root->addWidget(mToolbar);

  auto* bottom = new QWidget(this);
  bottom->setObjectName(QStringLiteral("panelBottom"));
  bottom->setFixedHeight(39);
  auto* row = new QHBoxLayout(bottom);
  row->setContentsMargins(8, 7, 8, 7);
  mShowStart = new QCheckBox(q(ui_text("Show this window at program startup")), bottom);
  mShowStart->setObjectName(QStringLiteral("showStart"));
  mOpen = new QPushButton(q(ui_text("Open")), bottom);
  mOpen->setObjectName(QStringLiteral("helpOpen"));
  mClose = new QPushButton(q(ui_text("Close")), bottom);
  mClose->setObjectName(QStringLiteral("helpCancel"));
  for (QPushButton* button : {mOpen, mClose}) {
    // Push buttons in a QDialog are auto-default, so Enter elsewhere in the window could click one
    // of them. Enter is handled in keyPressEvent instead.
    button->setAutoDefault(false);
    button->setMinimumSize(75, 25);
  }
  row->addWidget(mShowStart, 1);
  row->addWidget(mOpen);
  row->addWidget(mClose);
  root->addWidget(bottom);

  // Double click and Enter open an item through this timer, so the list has finished with the
  // event before Open may close the window. Starting it again while it runs only restarts the 100
  // ms, so a quick repeat opens once.
  mDoOpen = new QTimer(this);
  mDoOpen->setSingleShot(true);
  mDoOpen->setInterval(100);
  connect(mDoOpen, &QTimer::timeout, this, [this] { Open(); });

  connect(mTabs, &QTabBar::currentChanged, this, [this](int index) { ShowTab(index); });
  connect(mView, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.isValid()) mDoOpen->start();
  });
  // Connected after setModel, because the view gets a new selection model with each model it is
  // given.
  connect(mView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            if (!mFilling) FocusRow(current.isValid() ? current.row() : -1);
          });
  connect(mOpen, &QPushButton::clicked, this, [this] { Open(); });
  connect(mClose, &QPushButton::clicked, this, [this] { reject(); });
  connect(mShowStart, &QCheckBox::toggled, this, [this](bool on) {
    // A null setting has nowhere to be stored, and showEvent hides its box. The mFilling test
    // keeps showEvent's own setChecked from being reported as a change by the user.
    if (mFilling || !mOptions.settings.show_at_start) return;
    *mOptions.settings.show_at_start = on;
    if (mOptions.changed) mOptions.changed(this);
  });
  connect(mAutoCheck, &QCheckBox::toggled, this, [this](bool on) {
    // Also runs when Refresh unticks the box through uncheck_auto_check, so the stored setting
    // follows and the caller is told.
    if (mFilling || !mOptions.settings.auto_check) return;
    *mOptions.settings.auto_check = on;
    if (mOptions.changed) mOptions.changed(this);
  });

  // Runs last, when the tab bar's signal is already connected. The first tab becomes current here,
  // but mFilling holds ShowTab back and the contents wait for showEvent.
  FillTabSet();
}

TFormHelp::~TFormHelp() {
  if (gHelpWindow == this) gHelpWindow = nullptr;
  // The model is a member and is freed before the base class deletes the child widgets, so the
  // view has to let go of it first.
  mView->setModel(nullptr);
  // The pane goes with the window's children; it must not draw the scenes freed after it.
  delete mPane;
  mPane = nullptr;
}

QAbstractTableModel* TFormHelp::Model() { return mModel.get(); }

rHelpEntry* TFormHelp::FocusedEntry() const { return mModel->Entry(FocusedRow()); }

int32_t TFormHelp::FocusedRow() const {
  const QModelIndex current = mView->currentIndex();
  return current.isValid() ? current.row() : -1;
}

// Takes the row under a point just inside the top left corner of the list, which is the first one
// in sight even if partly scrolled out; -1 when no row is there.
int32_t TFormHelp::TopRow() const {
  const QModelIndex top = mView->indexAt(QPoint(1, 1));
  return top.isValid() ? top.row() : -1;
}

void TFormHelp::FillTabSet() {
  if (!mList->tabs) return;
  // Adding and removing tabs changes the current index, which would call ShowTab for a half-filled
  // bar.
  mFilling = true;
  while (mTabs->count() > 0) mTabs->removeTab(0);
  mShown = help_shown_tabs(*mList);
  for (rHelpTab* tab : mShown) {
    mTabs->addTab(q(tab->name));
    tab->tab_item = tab;
  }
  mFilling = false;
}

// ---- showing and hiding ----

void TFormHelp::showEvent(QShowEvent* event) {
  mHeading->SetGradientColors(true, gUIColorHeading1, gUIColorHeading2, false);
  widget_set_background(this, gUIColorPanel);
  mFilling = true;
  mShowStart->setVisible(mOptions.settings.show_at_start != nullptr);
  if (mOptions.settings.show_at_start) mShowStart->setChecked(*mOptions.settings.show_at_start);
  mAutoCheck->setVisible(mOptions.settings.auto_check != nullptr);
  if (mOptions.settings.auto_check) mAutoCheck->setChecked(*mOptions.settings.auto_check);
  mFilling = false;

  // With open_on_new the window starts on the tab for new items, or on the first tab if that one
  // is not shown. Otherwise it returns to the last tab, and to its rows if it is a list. When the
  // last tab is no longer found, index 0 with rows of -1 remains.
  int32_t index = 0;
  int32_t top = -1, focused = -1;
  if (mOptions.open_on_new) {
    const rHelpTab* tab = mList->tabs ? mList->tabs->FindByName(help_tab_new()) : nullptr;
    index = tab && tab->visible_index >= 0 ? tab->visible_index : 0;
  } else if (rHelpTab* tab = mList->tabs ? mList->tabs->FindByIndex(gHelpLastTab) : nullptr) {
    index = gHelpLastTab;
    if (!help_tab_is_text(*tab)) {
      top = gHelpTopNode;
      focused = gHelpFocusedNode;
    }
  }
  if (rHelpTab* tab = mList->tabs ? mList->tabs->FindByIndex(index) : nullptr) {
    // ShowTab takes its rows from the tab, so the remembered ones must be placed there before it
    // runs.
    tab->top_node = top;
    tab->focused_node = focused;
  }
  mCurrentTab = -1;
  // The tab bar sends no signal when the index stays the same. On a first opening at tab 0, which
  // is already current after FillTabSet, ShowTab must therefore be called directly.
  if (mTabs->currentIndex() == index) {
    ShowTab(index);
  } else {
    mTabs->setCurrentIndex(index);
  }
  // ShowTab returns before counting when the list gave no tab, so the counts text and check
  // commands are set here as well.
  UpdateCounts();
  UpdateRefreshHint();
  if (mOptions.placement && !mOptions.placement->IsUnset()) mOptions.placement->ApplyTo(this, false);
  QDialog::showEvent(event);
  // The list or the pane the tab shows: given the focus once the window shows, which took
  // a focus given before.
  window_keyboard_on_show(this, mView->isHidden() ? static_cast<QWidget*>(mPane) : mView);
  // The flag is raised before the timer starts, so a second show cannot queue another check. The
  // delay lets the window appear first, and the timer's tie to this window cancels the call if the
  // window is destroyed meanwhile.
  if (mOptions.settings.auto_check && *mOptions.settings.auto_check && gHelpAutoChecked == 0) {
    gHelpAutoChecked = 1;
    mQuiet = true;
    QTimer::singleShot(50, this, [this] { Refresh(); });
  }
}

void TFormHelp::hideEvent(QHideEvent* event) {
  if (mOptions.placement) mOptions.placement->CaptureFrom(this);
  // Saved on hiding rather than on a particular button, so Open, Close, Escape and the title bar
  // all keep the items' state.
  help_status_write(*mList, mOptions.status_file);
  gHelpLastTab = mCurrentTab;
  gHelpTopNode = -1;
  gHelpFocusedNode = -1;
  if (mCurrentRefs) {
    gHelpTopNode = TopRow();
    gHelpFocusedNode = FocusedRow();
  }
  // Only a pane that shares the window with the list has a height worth keeping; on a text tab it
  // fills the whole splitter.
  if (mPane->isVisible() && mView->isVisible()) gHelpPreviewHeight = mPane->height() + mSplitter->handleWidth();
  if (gHelpWindow == this) gHelpWindow = nullptr;
  QDialog::hideEvent(event);
}

// ---- tabs ----

void TFormHelp::ShowTab(int32_t index) {
  if (mFilling) return;
  // Leaving a list tab: its rows are stored in the tab while the view still shows them, since the
  // reset below loses them.
  if (mCurrentRefs) {
    mCurrentRefs->top_node = TopRow();
    mCurrentRefs->focused_node = FocusedRow();
    if (mPane->isVisible()) gHelpPreviewHeight = mPane->height() + mSplitter->handleWidth();
    mView->hide();
  }
  mPane->hide();
  mCurrentTab = index;
  // With no current references the model reports no rows, which is what a text tab or an unknown
  // index needs.
  mCurrentRefs = nullptr;
  rHelpTab* tab = mList->tabs ? mList->tabs->FindByIndex(index) : nullptr;
  if (!tab) {
    mModel->Reset();
    return;
  }
  if (!help_tab_is_text(*tab)) {
    mCurrentRefs = tab;
    // Counted before the rows are filled, because FocusRow below relies on the number of checked
    // items.
    UpdateCounts();
    mFilling = true;
    mModel->Reset();
    mFilling = false;
    mView->show();
    const int32_t rows = int32_t(tab->refs.size());
    // Saved rows may come from a longer list, so they are tested against this one. With 25 rows, a
    // saved top of 40 is not scrolled to, and a saved focus of 40 or -1 becomes row 0.
    if (tab->top_node >= 0 && tab->top_node < rows)
      mView->scrollTo(mModel->index(tab->top_node, HELP_COL_TITLE), QAbstractItemView::PositionAtTop);
    const int32_t focus = tab->focused_node >= 0 && tab->focused_node < rows ? tab->focused_node : 0;
    if (rows > 0) {
      const QModelIndex current = mModel->index(focus, HELP_COL_TITLE);
      mView->setCurrentIndex(current);
      if (tab->top_node < 0) mView->scrollTo(current);
    }
    // Called directly as well, since in an empty list no row becomes current and no signal would
    // switch the commands off.
    FocusRow(rows > 0 ? focus : -1);
    mView->setFocus(Qt::OtherFocusReason);
    return;
  }
  // "Welcome" or "Support": the pane fills the window with the text.
  mModel->Reset();
  // The tab is known to be a text tab here, so a name other than the welcome one means the support
  // text.
  const bool welcome = upper_trimmed(tab->name) == upper_trimmed(help_tab_welcome());
  mPane->show();
  ShowPreview(welcome ? mList->welcome : mOptions.support_text, nullptr);
  mPane->setFocus(Qt::OtherFocusReason);
  // FocusRow does not run for a text tab, so Preview and Download have to be disabled and Open
  // hidden here.
  for (QAction* action : {mPreview, mSelTab, mUnselTab, mSelAll, mUnselAll, mDownload}) action->setEnabled(false);
  mOpen->hide();
  UpdateCounts();
}

// ---- the focused row ----

void TFormHelp::FocusRow(int32_t row) {
  // Loads the preview image if it is on disk, sets Preview, Download and Open for the entry, then
  // shows or hides the pane. A row of -1 gives no entry, which still goes through
  // help_focus_commands so that the buttons are turned off.
  rHelpEntry* entry = mModel->Entry(row);
  std::unique_ptr<cImage> image;
  if (entry && !entry->plink.empty()) {
    const std::string file = help_preview_local_path(mData, entry->plink);
    // A file that exists but cannot be decoded leaves the image null and counts as not loaded, in
    // line with Preview, which then fetches it again.
    if (!file.empty() && file_exists(file)) image = image_load_file(file);
  }
  const rHelpCommands commands = help_focus_commands(entry, mCheckedCount, image != nullptr);
  mPreview->setEnabled(commands.preview);
  mDownload->setEnabled(commands.download);
  mOpen->setVisible(commands.open);
  if (!entry) return;
  // A comment or an image alone is enough to open the pane; an entry with neither gives the space
  // back to the list.
  if (!entry->comment.empty() || image) {
    ShowPane(true);
    ShowPreview(entry->comment, std::move(image));
  } else {
    ShowPane(false);
  }
}

void TFormHelp::ShowPane(bool shown) {
  // Moving between two rows that both have a preview leaves the splitter where the user put it.
  if (shown == mPane->isVisible()) return;
  if (!shown) {
    gHelpPreviewHeight = mPane->height() + mSplitter->handleWidth();
    mPane->hide();
    return;
  }
  mPane->show();
  const int32_t total = mSplitter->height();
  // The remembered height includes the handle, so it is taken off again. With 185 remembered, a
  // handle of 5 and 300 in total, the pane gets 180 and the list 115. The pane gets at least 40
  // and the list at least 1.
  const int32_t pane = std::max(40, gHelpPreviewHeight - mSplitter->handleWidth());
  mSplitter->setSizes({std::max(1, total - pane - mSplitter->handleWidth()), pane});
}

void TFormHelp::ShowPreview(const std::string& text, std::unique_ptr<cImage> image) {
  // A pane that has not been laid out yet can be too narrow: 40 gives -10, so the splitter's width
  // is used instead, and 0 if that is too small as well.
  int32_t width = mPane->width() - 50;
  if (width < 1) width = mSplitter->width() - 50;
  if (width < 1) width = 0;
  mScene->SetContent(text + "~(p) ", width, std::move(image), 10, 250, true, 0xFF808080u);
  mPane->AddContentLayers();
  mPane->update();
}

// ---- counts ----

void TFormHelp::UpdateCounts() {
  const rHelpCounts counts = help_counts(*mList, mCurrentRefs);
  // Kept for FocusRow and for Download, which uses it to choose between the focused item and the
  // checked ones.
  mCheckedCount = counts.checked;
  // The number and size of the checked items as text, used in Download's question and in its
  // progress message.
  mDownloadText = counts.download_text;
  mCounts->setText(q(counts.counts_text));
  mSelTab->setEnabled(counts.tab_commands);
  mUnselTab->setEnabled(counts.tab_commands);
  mSelAll->setEnabled(counts.all_commands);
  mUnselAll->setEnabled(counts.all_commands);
}

void TFormHelp::RowsChanged() {
  mModel->Changed();
  mView->viewport()->update();
}

// ---- check commands ----

void TFormHelp::SetRowChecked(int32_t row, bool on) {
  // Goes through the model, so it obeys the same rules as a click: a row without a check box or
  // out of range is left alone, and counts and commands follow.
  mModel->setData(mModel->index(row, HELP_COL_CHECK), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

void TFormHelp::CheckTab(bool on) {
  if (!mCurrentRefs) return;
  // Sets the entries directly instead of through setData, so counts and focused row are renewed
  // once at the end and not for each row.
  for (rHelpEntry* entry : mCurrentRefs->refs)
    if (help_row_checkable(*entry)) entry->checked = on;
  RowsChanged();
  UpdateCounts();
  FocusRow(FocusedRow());
}

void TFormHelp::CheckAll(bool on) {
  if (!mCurrentRefs) return;
  CheckTab(on);
  // Reaches the entries of the other tabs too. The list numbers its entries from 1, so the loop
  // ends with Count() itself.
  for (int32_t i = 1; i <= mList->entries->Count(); ++i) {
    rHelpEntry& entry = *mList->entries->At(i);
    if (entry.local_state == HELP_LOCAL_DOWNLOADABLE) entry.checked = on;
  }
  RowsChanged();
  UpdateCounts();
  FocusRow(FocusedRow());
}

// ---- going on line ----

bool TFormHelp::AskOnline(const std::string& text) {
  bool* dont_ask = mOptions.settings.dont_ask;
  if (dont_ask && *dont_ask) return true;
  bool dont_show = false;
  // Cancel is the preset answer, and any answer but Yes counts as a refusal. The host name passes
  // through send_markup_literal because the text around it is markup.
  const int32_t answer = message_box({.kind = 3,
                                      .title = ui_text("Allow Internet Connection ?"),
                                      .text = text + ui_text("~<ct=Green>Download from ~<b>") +
                                              send_markup_literal(help_site_host(mOptions.site)) + "~> " +
                                              ui_text("now ?~> "),
                                      .buttons = DLG_BIT_YES | DLG_BIT_CANCEL,
                                      .width = 420,
                                      .height = 220,
                                      .owner_form = this,
                                      .position = PLACE_CENTER,
                                      .default_result = DLG_RESULT_CANCEL,
                                      .dont_show = &dont_show});
  if (dont_ask) *dont_ask = dont_show;
  return answer == DLG_RESULT_YES;
}

// Fetches the focused entry's image into its local path, after asking. If the file is there and
// loads, FocusRow has already shown it and nothing is fetched. After a download FocusRow runs
// again, which now finds the file, opens the pane and sets the commands anew.
void TFormHelp::Preview() {
  rHelpEntry* entry = FocusedEntry();
  if (!entry || entry->plink.empty()) return;
  const std::string file = help_preview_local_path(mData, entry->plink);
  if (file.empty()) return;
  if (file_exists(file) && image_load_file(file)) return;
  if (!AskOnline(ui_text("You must be connected to the Internet to download the preview image. Once downloaded,~) "
                         "it will stay cached on your harddrive.~(p) ")))
    return;
  auto job =
      make_worker<cDownloadFileFromLink>(mOptions.site, entry->plink, "", ui_text("Preview of ") + entry->title, file);
  if (help_job_run(*job, {.owner = this, .message = ui_text("Wait please, downloading the preview image ... ~(p) ")}))
    FocusRow(FocusedRow());
}

// With nothing checked it fetches the focused item, otherwise the checked ones. Both ways meet at
// the end, where paths, rows, counts and commands are renewed; a refusal or a failed single
// download leaves before that.
void TFormHelp::Download() {
  rHelpEntry* entry = FocusedEntry();
  bool refresh = false;
  if (mCheckedCount == 0) {
    if (!entry || !help_entry_fetchable(*entry)) return;
    if (!AskOnline(ui_text("You must be connected to the Internet to download the current item. Once downloaded,~) "
                           "it will stay cached on your harddrive.~(p) ")))
      return;
    auto job = make_worker<cDownloadFileFromLink>(mOptions.site, entry->dlink, entry->plink, entry->title,
                                                  entry->local_path);
    // The job writes a temporary file that replaces the item only once whole: a failure
    // leaves the revision the user had, so nothing is deleted here.
    if (help_job_run(*job, {.owner = this, .message = ui_text("Wait please, downloading the current item ... ~(p) ")})) {
      // The comparison must come before drev is raised. Going from drev 2 to rev 3 clears the
      // views, so the new revision shows as unopened; fetching revision 3 again keeps them.
      if (entry->drev < entry->rev) entry->views = 0;
      entry->drev = entry->rev;
      refresh = true;
    }
  } else {
    if (!AskOnline(ui_text("You must be connected to the Internet to download ") + mDownloadText +
                   ui_text(". Once downloaded,~) items will stay cached on your harddrive.~(p) ")))
      return;
    auto job = make_worker<cDownloadFilesByList>(mOptions.site, mList->entries.get());
    // The result is not used: some files may have arrived even if the job did not finish, so the
    // rows are refreshed either way.
    help_job_run(*job, {.owner = this,
                        .message = ui_text("Wait please, downloading ") + mDownloadText + " ... ~(p) ",
                        .width = 430,
                        .height = 220});
    refresh = true;
  }
  if (!refresh) return;
  // Sets the local states afresh and unchecks what is no longer downloadable, so it must precede
  // the new counts, and these the focused row.
  help_after_download(*mList, mData);
  RowsChanged();
  UpdateCounts();
  FocusRow(FocusedRow());
}

void TFormHelp::Open() {
  rHelpEntry* entry = FocusedEntry();
  if (!entry || !mOptions.open) return;
  const bool closes = help_open_params(*entry, *mOptions.open);
  // Opening counts a view, which can end the row's bold look, so the rows are redrawn even when
  // the window stays open.
  RowsChanged();
  if (closes) accept();
}

void TFormHelp::Refresh() {
  // The job gets copies of the current values; whether an update is available is read back from
  // the same structure afterwards.
  rHelpRefresh refresh{.window = this,
                       .update_available = mUpdateAvailable,
                       .list_id = mOptions.settings.list_id ? *mOptions.settings.list_id : 0,
                       .quiet = mQuiet,
                       .proxy_address = mOptions.proxy_address,
                       .dont_ask = mOptions.settings.dont_ask,
                       .auto_check = mOptions.settings.auto_check && *mOptions.settings.auto_check,
                       .uncheck_auto_check = [this] { mAutoCheck->setChecked(false); }};
  const eHelpRefreshEnd end = help_refresh_run(refresh);
  // Quiet holds for one run only, so a later press of the button is treated as the user's own
  // request.
  mQuiet = false;
  SetUpdateAvailable(refresh.update_available);
  // Closes with 3, which the caller can tell from QDialog's 1 for accepted and 0 for rejected. The
  // same number goes into the open parameters when there are any.
  if (end == HELP_REFRESH_MERGE) {
    if (mOptions.open) mOptions.open->result = 3;
    done(3);
  }
}

void TFormHelp::SetUpdateAvailable(bool available) {
  mUpdateAvailable = available;
  UpdateRefreshHint();
}

void TFormHelp::UpdateRefreshHint() {
  // Run at each show and after each refresh, so icon and hint agree with mUpdateAvailable.
  mRefresh->setIcon(help_embedded_icon(mUpdateAvailable ? "..\\help_refresh_new.png" : "..\\help_refresh.png"));
  mRefresh->setToolTip(q(ui_text(mUpdateAvailable ? "There is an Update of Help Centre items content available"
                                                  : "Check if there is a new content for this Help Centre on internet")));
}

// ---- keys ----

bool TFormHelp::eventFilter(QObject* watched, QEvent* event) {
  // Enter in the list acts like a double click. Returning true stops the key here, so neither the
  // view nor keyPressEvent sees it.
  if (watched == mView && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      mDoOpen->start();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TFormHelp::keyPressEvent(QKeyEvent* event) {
  // Gets the keys that the focused widget did not use. Escape closes as Close does, and Enter is
  // kept from QDialog, which would look for a default button to click.
  switch (event->key()) {
    case Qt::Key_Escape: reject(); return;
    case Qt::Key_F3: Preview(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // A focused button takes Enter; elsewhere it is swallowed.
      dialog_button_return(focusWidget(), event);
      return;
    default: QDialog::keyPressEvent(event);
  }
}
