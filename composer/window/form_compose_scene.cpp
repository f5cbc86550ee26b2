// TFormCompose: the scene settings panel ("Scene Rendering Options"). Three tab rows over a
// page stack whose own tabs are hidden; each page sits in a scroll box. The settings record
// is the only state: SyncControls fills every page from it under the update guard, and each
// handler writes one value through the scene field routines (com_scene_fields.h), which
// clamp, test for a change, queue the request and sync the profile box.
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "capture/records/com_composition_attr.h"
#include "capture/records/com_profiles.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_installs.h"
#include "capture/settings/com_resize_preview.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/commands/com_compose_captures.h"
#include "composer/commands/com_compose_status.h"
#include "composer/model/com_capture.h"
#include "composer/model/com_composition_profiles.h"
#include "composer/options/com_option_window.h"
#include "composer/options/com_scene_panel_rules.h"
#include "composer/options/com_scene_resize.h"
#include "composer/options/com_scene_switches.h"
#include "composer/options/form_background.h"
#include "composer/window/form_compose.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/dialogs/qln_form_wait.h"
#include "controls/scenes/qln_commons.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/widgets/qln_button.h"
#include "controls/widgets/qln_checkbox.h"
#include "controls/widgets/qln_color_button.h"
#include "controls/widgets/qln_label.h"
#include "library/model/com_image_commands.h"
#include "platform/zef_platform_qt.h"
#include "platform/zef_platform_spin_gauge.h"
#include "tools/common/com_profile_box.h"
#include "tools/common/com_validate_edit.h"
#include "tools/common/com_validate_rules.h"
#include "tools/dialogs/form_tool_magn.h"
#include "tools/kit/com_color_popup.h"
#include "tools/kit/com_dialog_widgets.h"
#include "tools/kit/com_tool_dialog_frame.h"

namespace {

// The panel's own change rules for the background: image values render only while their
// own switch is on.
const rBackgroundEditor kPanelBackground{cnRenderSampling, true};

// Indexed by the eSceneSwitch value, as are the quick captions and the page table below. Adding or
// moving a switch means changing the three together.
constexpr const char* cnSwitchCaptions[cnSceneSwitches] = {"Use Rotation", "Use Margin ",  "Use Background",
                                                          "Use Border",   "Use Reflection", "Use Watermark",
                                                          "Resize Output Image"};
constexpr const char* cnQuickCaptions[cnSceneSwitches] = {"Rotation",   "Margin",    "Background",         "Border",
                                                         "Reflection", "Watermark", "Resize Output Image"};
// The page each switch's own box stands on.
constexpr int32_t cnSwitchPage[cnSceneSwitches] = {1, 3, 2, 4, 1, 5, 6};
// These follow the page order, which differs from the switch order: Background is page 2 and
// Margin page 3 here, while their switches are 2 and 1.
constexpr const char* cnPageNames[cnScenePages] = {"ScrollQuick",  "ScrollRotation",  "ScrollBackground", "ScrollMargin",
                                                   "ScrollBorder", "ScrollWatermark", "ScrollResizing"};
// The fixed layouts stay inside this width: the widest check boxes start at x 8 and are 226 wide,
// so they end at 234.
constexpr int32_t cnPageWidth = 236;
constexpr int32_t cnPanelWidth = 330;
// The page of each tab row's first item.
constexpr int32_t cnRowFirstPage[3] = {0, 2, 5};
constexpr int32_t cnRowHeight = 26;

QString text_of(const std::string& text) { return QString::fromStdString(text); }

// A page's scroll box and the panel its controls stand on (fixed geometry, scrolled).
struct rPage {
  QScrollArea* scroll = nullptr;
  QWidget* body = nullptr;
};

}  // namespace

// What the switch, rotation and scene-size routines ask of the window.
class cSceneSwitchTarget : public iSceneSwitchCalls {
public:
  explicit cSceneSwitchTarget(TFormCompose& window) : mWindow(window) {}
  bool ApplySceneRotation() override { return mWindow.ApplySceneRotation(); }
  void RequestRefit(bool now, int32_t delay_ms) override { mWindow.RequestRefit(now, delay_ms); }
  // Qualified for the same reason as any free function hidden by a member of that name: the
  // unqualified call would find this method.
  void UpdateOutputSize() override { ::UpdateOutputSize(&mWindow); }
  void ClearRevertState() override { mWindow.ClearRevertState(); }
  void RequestFixedSceneSize(bool now, int32_t delay_ms) override { mWindow.RequestFixedSceneSize(now, delay_ms); }
  void RebuildScene() override {
    // The canvas may not exist yet; the scene is invalidated in either case.
    if (mWindow.mCanvas) mWindow.mCanvas->RebuildScene();
    mWindow.InvalidateScene();
  }
  bool OutputView() const override { return mWindow.mOutputView; }

private:
  TFormCompose& mWindow;
};

// The widgets are plain pointers, owned by their Qt parents. What the panel itself owns sits in
// the unique_ptr members: the profile box, its working record, the colour pop-up and the event
// filter.
struct TFormCompose::rScenePanel {
  QWidget* holder = nullptr;
  std::array<QTabBar*, 3> rows{};
  std::array<rPage, cnScenePages> pages{};
  // The switches: the sheet's own box and the QuickSet box.
  std::array<TQLNCheckBox*, cnSceneSwitches> own{}, quick{};
  // QuickSet: the profile box and the scene size.
  QComboBox* profiles = nullptr;
  QPushButton* profileAdd = nullptr;
  QPushButton* profileDel = nullptr;
  std::unique_ptr<cProfileBox> box;
  // A working record: the current settings are put into profile form here before they are compared
  // with, or stored as, a profile. Its content is overwritten on each use.
  std::unique_ptr<rComposition> profileForm;
  QPushButton* clearAll = nullptr;
  TQLNCheckBox* scszAuto = nullptr;
  TQLNLabel *scszWLabel = nullptr, *scszHLabel = nullptr;
  TSpinEditGauge *scszWidth = nullptr, *scszHeight = nullptr;
  // Rotation and reflection.
  TSpinEditGauge* rotation = nullptr;
  TQLNButton* rotaReset = nullptr;
  TSpinEditGauge *reflGap = nullptr, *reflSpan = nullptr;
  TQLNButton* reflReset = nullptr;
  // Margin.
  TSpinEditGauge *margX = nullptr, *margY = nullptr;
  TQLNCheckBox *margDiffY = nullptr, *margFixedAR = nullptr;
  std::array<TQLNCheckBox*, 4> margAR{};
  TValidateEdit* margARVal = nullptr;
  TQLNLabel* margAR1 = nullptr;
  TQLNButton* margReset = nullptr;
  // Border.
  TSpinEditGauge *bordWidth = nullptr, *bordRound = nullptr;
  TQLNColorButton* bordColor = nullptr;
  TQLNCheckBox* bordRndUse = nullptr;
  TQLNButton* bordReset = nullptr;
  // Background.
  TQLNCheckBox *backSolid = nullptr, *backFillOnly = nullptr, *backImage = nullptr, *backEmbed = nullptr;
  TQLNColorButton* backSolClr = nullptr;
  QLineEdit* backImgFN = nullptr;
  TQLNButton* backBrowse = nullptr;
  std::array<TQLNCheckBox*, 6> backFill{};
  TQLNCheckBox *backUseScal = nullptr, *backUseTrnsp = nullptr, *backLOffset = nullptr;
  TSpinEditGauge *backScale = nullptr, *backTransp = nullptr, *backOffsX = nullptr, *backOffsY = nullptr;
  TQLNButton* backReset = nullptr;
  // Watermark (shown from the settings).
  TQLNCheckBox *wmrkOverOut = nullptr, *wmrkOverComp = nullptr, *wmrkTextUse = nullptr, *wmrkImgUse = nullptr;
  TQLNCheckBox *wmrkEmbed = nullptr, *wmrkUseTrnsp = nullptr, *wmrkUseScal = nullptr, *wmrkDiffY = nullptr;
  QLineEdit *wmrkText = nullptr, *wmrkImgFN = nullptr;
  TQLNButton* wmrkFont = nullptr;
  TQLNColorButton* wmrkTextClr = nullptr;
  TSpinEditGauge *wmrkTransp = nullptr, *wmrkScale = nullptr, *wmrkPaddX = nullptr, *wmrkPaddY = nullptr;
  std::array<TQLNCheckBox*, 15> wmrkCell{};
  // Resize (shown from the settings).
  TQLNCheckBox *reszLarger = nullptr, *reszPred = nullptr, *reszCustom = nullptr, *reszScaleUse = nullptr;
  TQLNCheckBox *reszCWUse = nullptr, *reszCHUse = nullptr, *reszOutBUse = nullptr;
  TQLNCheckBox *reszToOutput = nullptr, *reszRender = nullptr;
  QComboBox *reszPreset = nullptr, *reszAlignX = nullptr, *reszAlignY = nullptr, *reszFilter = nullptr;
  TSpinEditGauge *reszCWidth = nullptr, *reszCHeight = nullptr, *reszScale = nullptr, *reszOutBorder = nullptr;
  std::array<TQLNLabel*, 2> reszPx{};
  TQLNColorButton* reszOutBClr = nullptr;
  // The seven switches "Clear All" turned off, while "Revert" may give them back.
  rCompositionSwitches kept;
  // The QuickSet page's frame (the dimensions label goes below its scroll box).
  QWidget* quickFrame = nullptr;
  // The colour pop-up shared by the colour buttons.
  std::unique_ptr<cColorPopup> popup;
  // Clicks on free page area and wheel turns over the pages.
  std::unique_ptr<QObject> pageFilter;
};

// Defined here because rScenePanel is complete only in this file; the header can hold the pointer
// without knowing the struct.
void TFormCompose::rScenePanelFree::operator()(rScenePanel* panel) const { delete panel; }

namespace {

// When set, this answers the name question of SceneProfileAdd in place of the dialog. It returns
// false for a cancelled question.
std::function<bool(int32_t& position, std::string& name)> gProfileNameAnswer;

// Gives a clicked page the focus (an edited value is committed) and moves it by a wheel
// turn; the turn goes on to the panel behind.
class cScenePageFilter : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    QScrollArea* scroll = nullptr;
    // Climbs from the watched widget to the nearest scroll area. The filter sits on the viewports,
    // whose parent is the scroll area, so the search normally ends one step up.
    for (QWidget* w = widget; w && !scroll; w = w->parentWidget()) scroll = qobject_cast<QScrollArea*>(w);
    if (!scroll) return false;
    if (event->type() == QEvent::MouseButtonPress) {
      // Taking the focus away from an edit makes it commit its value. The press itself is not used
      // up, so false is returned.
      scroll->setFocus(Qt::MouseFocusReason);
      return false;
    }
    if (event->type() == QEvent::Wheel) {
      auto* wheel = static_cast<QWheelEvent*>(event);
      QScrollBar* bar = scroll->verticalScrollBar();
      // Subtracted because a turn away from the user has a positive angle and must lower the bar's
      // value, which moves the page up. The bar keeps the value inside its range.
      bar->setValue(bar->value() - scene_wheel_pixels(wheel->angleDelta().y()));
      // Not used up: the panel behind sees the turn too; the box does not scroll again.
      wheel->ignore();
      // True stops the scroll area from handling the turn as well, which would move the page
      // twice.
      return true;
    }
    return false;
  }
};

// The panel starts wide enough for a page beside its scroll bar.
class cScenePanelHolder : public QWidget {
public:
  using QWidget::QWidget;
  QSize sizeHint() const override {
    QSize hint = QWidget::sizeHint();
    // Raises the width to 330 at least and keeps a wider hint. This is just the starting size: the
    // user can still make the panel narrower.
    hint.setWidth(std::max(hint.width(), cnPanelWidth));
    return hint;
  }
};

TQLNButton* reset_button(QWidget* parent, int32_t x, int32_t y) { return dialog_button(parent, "Reset", x, y, 80, 26); }

// The object name matters beyond styling: BindResizePage finds its controls by it, so a name
// changed here has to be changed there too.
TQLNCheckBox* named_check(QWidget* parent, const char* name, const char* caption, int32_t x, int32_t y, int32_t width,
                          bool radio = false) {
  TQLNCheckBox* box = dialog_check(parent, caption, x, y, width, radio);
  box->setObjectName(name);
  return box;
}

TSpinEditGauge* named_spin(QWidget* parent, const char* name, int32_t x, int32_t y, const rSpinForm& form) {
  TSpinEditGauge* spin = dialog_spin(parent, x, y, form);
  spin->setObjectName(name);
  return spin;
}

TQLNLabel* named_label(QWidget* parent, const char* caption, int32_t x, int32_t y, int32_t width) {
  return option_window_label(parent, caption, x, y, width);
}

}  // namespace

// An empty function brings the dialog back.
void TFormCompose::SetProfileNameAnswer(std::function<bool(int32_t& position, std::string& name)> answer) {
  gProfileNameAnswer = std::move(answer);
}

// ---- building ----

void TFormCompose::BuildScenePanel() {
  // Some handlers capture p by reference, so the panel object has to stay in place for as long as
  // its widgets can send signals.
  mScenePanel.reset(new rScenePanel());
  rScenePanel& p = *mScenePanel;
  p.pageFilter = std::make_unique<cScenePageFilter>();
  p.holder = new cScenePanelHolder(mPanels[PANEL_SCENE]);
  auto* column = new QVBoxLayout(p.holder);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The double && shows as one ampersand, since Qt takes a single & in a tab's text as a shortcut
  // mark. The items stand in page order, which cnRowFirstPage relies on.
  const std::array<std::vector<const char*>, 3> row_items = {
      std::vector<const char*>{"Scene", "Rotation && Reflection"},
      std::vector<const char*>{"Background", "Margin", "Border"},
      std::vector<const char*>{"Watermark", "Resizing"}};
  for (int32_t r = 0; r < 3; ++r) {
    auto* row = new QTabBar(p.holder);
    row->setObjectName(QString("Tabs%1").arg(r == 0 ? "1st" : r == 1 ? "2nd" : "3rd"));
    row->setExpanding(false);
    // Only the last row draws its base line, so the three rows look like one block above the page.
    row->setDrawBase(r == 2);
    // A narrow panel scrolls its rows instead of growing.
    row->setUsesScrollButtons(true);
    for (const char* item : row_items[size_t(r)]) row->addTab(qstring_from_text(item));
    // A tab bar always marks a tab: a hidden last one stands for none.
    row->setTabVisible(row->addTab(QString()), false);
    // A click on an item (also on the one marked) shows its page.
    connect(row, &QTabBar::tabBarClicked, this, [this, r](int index) {
      // The signal gives -1 for a click beside the tabs, which is ignored. Otherwise the page is
      // the row's first page plus the index: "Border" is item 2 of the second row, so 2 + 2 = 4.
      if (index >= 0) ShowScenePage(cnRowFirstPage[r] + index);
    });
    p.rows[size_t(r)] = row;
    column->addWidget(row);
  }
  // The stack has its own tab bar hidden and is switched through ShowScenePage; the three rows
  // above stand in for the bar.
  mSceneTabs = new QTabWidget(p.holder);
  mSceneTabs->setObjectName("TabsScene");
  mSceneTabs->tabBar()->hide();
  mSceneTabs->setDocumentMode(true);
  column->addWidget(mSceneTabs, 1);
  constexpr const char* page_captions[cnScenePages] = {"QuickSet", "Rotation", "Background", "Margin",
                                                       "Border",   "Watermark", "Resize"};
  for (int32_t i = 0; i < cnScenePages; ++i) {
    rPage& page = p.pages[size_t(i)];
    // Made without a parent; it gets one when it is added to the tabs or to the QuickSet frame
    // below.
    page.scroll = new QScrollArea();
    page.scroll->setObjectName(cnPageNames[i]);
    // Lets the page itself hold the focus, which cScenePageFilter needs when it takes the focus
    // from an edit on a click.
    page.scroll->setFocusPolicy(Qt::ClickFocus);
    page.scroll->setFrameShape(QFrame::NoFrame);
    page.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    page.body = new QWidget();
    page.body->setMinimumWidth(cnPageWidth);
    // One plain ground under the controls, which paint their own white.
    page.body->setAutoFillBackground(true);
    QPalette ground = page.body->palette();
    ground.setColor(QPalette::Window, Qt::white);
    page.body->setPalette(ground);
    page.scroll->setWidget(page.body);
    // The body grows with the panel but keeps its minimum sizes, so a small panel scrolls instead
    // of squeezing the controls.
    page.scroll->setWidgetResizable(true);
    // On the viewport and not on the scroll area, because that is where clicks on free page area
    // and wheel turns arrive.
    page.scroll->viewport()->installEventFilter(p.pageFilter.get());
    if (i == 0) {
      // The object pages put the dimensions label on the first page, below the scroll box.
      p.quickFrame = new QWidget();
      // The scroll box gets the stretch, so a label added later by PlaceSceneDimensions keeps its
      // own height at the bottom.
      auto* frame_column = new QVBoxLayout(p.quickFrame);
      frame_column->setContentsMargins(0, 0, 0, 0);
      frame_column->addWidget(page.scroll, 1);
      mSceneTabs->addTab(p.quickFrame, qstring_from_text(page_captions[i]));
    } else {
      mSceneTabs->addTab(page.scroll, qstring_from_text(page_captions[i]));
    }
  }
  // Whoever shows a page (the window's start, the panel switch) marks its row.
  connect(mSceneTabs, &QTabWidget::currentChanged, this, [this](int page) { MarkSceneRows(page); });
  MarkSceneRows(mSceneTabs->currentIndex());  // the first page shows without a change
  mSceneTabs->setMinimumWidth(150);
  mPanels[PANEL_SCENE]->setWidget(p.holder);

  auto body = [&p](int32_t page) { return p.pages[size_t(page)].body; };
  // ---- QuickSet ----
  QWidget* quick = body(0);
  // Runs down the page: 6, then 66 after the profile row, 248 after seven switches of 26, 292
  // after "Clear All" and 400 after the scene size. With 80 more the page's minimum height is 480.
  int32_t y = 6;
  named_label(quick, "Scene Profiles", 8, y, 200);
  p.profiles = new QComboBox(quick);
  p.profiles->setObjectName("SceneProfiles");
  p.profiles->setGeometry(8, y + 22, 150, 26);
  p.profileAdd = new QPushButton("+", quick);
  p.profileAdd->setObjectName("SceneProfAdd");
  p.profileAdd->setGeometry(164, y + 22, 30, 26);
  p.profileDel = new QPushButton("-", quick);
  p.profileDel->setObjectName("SceneProfDel");
  p.profileDel->setGeometry(198, y + 22, 30, 26);
  y += 60;
  for (int32_t i = 0; i < cnSceneSwitches; ++i) {
    p.quick[size_t(i)] = named_check(quick, ("qick" + std::to_string(i)).c_str(), cnQuickCaptions[i], 8, y, 220);
    y += cnRowHeight;
  }
  p.clearAll = new QPushButton(qstring_from_text("Clear All"), quick);
  p.clearAll->setObjectName("qickClearAll");
  p.clearAll->setGeometry(8, y + 4, 110, 28);
  y += 44;
  named_label(quick, " Scene Size (px) ", 8, y, 220);
  // This box decides whether the two edits below count: while the size is computed, SyncSceneSize
  // empties and disables them.
  p.scszAuto = named_check(quick, "scszAuto", "Autocompute Scene Size ", 8, y + 22, 220);
  p.scszWLabel = named_label(quick, "Width", 8, y + 50, 110);
  p.scszHLabel = named_label(quick, "Height", 122, y + 50, 110);
  p.scszWidth = named_spin(quick, "scszWidth", 8, y + 72, {"", true, 0, 1, 1, 32000});
  p.scszHeight = named_spin(quick, "scszHeight", 122, y + 72, {"", true, 0, 1, 1, 32000});
  y += 108;
  // The dimensions label (the object pages fill it) closes the page.
  quick->setMinimumHeight(y + 80);

  // ---- Rotation && Reflection ----
  QWidget* rot = body(1);
  // Two switches share this page, rotation and reflection, so both have an entry for page 1 in
  // cnSwitchPage.
  p.own[SWITCH_ROTATION] = named_check(rot, "useRotation", cnSwitchCaptions[SWITCH_ROTATION], 8, 6, 220);
  named_label(rot, "Rotation Angle", 8, 34, 200);
  p.rotation = named_spin(rot, "RotationSpin1", 8, 56, {"", true, 1, 1, -360, 360});
  p.rotaReset = reset_button(rot, 124, 57);
  p.own[SWITCH_REFLECTION] = named_check(rot, "useReflection", cnSwitchCaptions[SWITCH_REFLECTION], 8, 100, 220);
  named_label(rot, "Reflection Gap (px)", 8, 128, 200);
  p.reflGap = named_spin(rot, "reflGap", 8, 150, {"", true, 1, 0.5, -99, 999});
  named_label(rot, "Reflection Span (%)", 8, 184, 200);
  p.reflSpan = named_spin(rot, "reflSpan", 8, 206, {"", true, 0, 1, 0, 100});
  p.reflReset = reset_button(rot, 124, 207);
  rot->setMinimumHeight(244);

  // ---- Background ----
  QWidget* back = body(2);
  p.own[SWITCH_BACKGROUND] = named_check(back, "useBackground", cnSwitchCaptions[SWITCH_BACKGROUND], 8, 6, 220);
  p.backSolid = named_check(back, "backSolid", "Solid Color or Gradient", 8, 34, 220);
  p.backSolClr = dialog_color_button(back, "Color", 26, 60);
  p.backSolClr->setObjectName("backSolClr");
  p.backSolClr->SetButtonAlpha(true);
  p.backFillOnly = named_check(back, "backFillOnly", "Fill only area inside of Scene Border", 8, 94, 226);
  p.backImage = named_check(back, "backImage", "Image", 8, 122, 220);
  p.backImgFN = new QLineEdit(back);
  p.backImgFN->setObjectName("backImgFN");
  p.backImgFN->setGeometry(26, 148, 164, 26);
  p.backBrowse = dialog_button(back, "...", 194, 148, 34, 26);
  p.backEmbed = named_check(back, "backEmbed", "Embed Background Image", 26, 178, 206);
  named_label(back, " Filling ", 26, 204, 200);
  // The position in this list is the placement value itself: the click handler stores the index
  // and SyncBackgroundPanel checks the box with the same index. A new order would change what
  // stored settings mean.
  const char* fills[6] = {"Stretch", "Fill", "Tile", "Tile Reflect", "Center", "Center Fill"};
  const char* fill_names[6] = {"backFStretch", "backFFill", "backFTile", "backFTileRfl", "backFCent", "backFCentFil"};
  // Two columns of three rows: i = 3 ("Tile Reflect") falls in column 1, row 1, so x is 26 + 104 =
  // 130 and y is 226 + 26 = 252.
  for (int32_t i = 0; i < 6; ++i)
    p.backFill[size_t(i)] = named_check(back, fill_names[i], fills[i], 26 + (i % 2) * 104, 226 + (i / 2) * cnRowHeight, 102, true);
  // 226 + 78 + 4 gives 308, the top of the value controls. The reset button then stands at 492 and
  // the page is at least 528 high.
  y = 226 + 3 * cnRowHeight + 4;
  p.backUseScal = named_check(back, "backUseScal", "Image Scale (%)", 26, y, 206);
  p.backScale = named_spin(back, "backScale", 26, y + 26, {"", true, 0, 1, 10, 999});
  p.backUseTrnsp = named_check(back, "backUseTrnsp", "Image Transparency", 26, y + 60, 206);
  p.backTransp = named_spin(back, "backTransp", 26, y + 86, {"", true, 0, 1, 0, 255});
  p.backLOffset = named_check(back, "backLOffset", "Tile Offset X:Y (px)", 26, y + 120, 206);
  p.backOffsX = named_spin(back, "backOffsX", 26, y + 146, {"", true, 0, 1, -9999, 9999});
  p.backOffsY = named_spin(back, "backOffsY", 26 + 100, y + 146, {"", true, 0, 1, -9999, 9999});
  // The two offsets stand side by side: 96 wide, X ends at 122 before Y starts at 126, and Y ends
  // at 222 inside the page.
  p.backOffsX->resize(96, 28);
  p.backOffsY->resize(96, 28);
  p.backReset = reset_button(back, 26, y + 184);
  back->setMinimumHeight(y + 220);

  // ---- Margin ----
  QWidget* marg = body(3);
  p.own[SWITCH_MARGIN] = named_check(marg, "useMargin", cnSwitchCaptions[SWITCH_MARGIN], 8, 6, 220);
  named_label(marg, "Margin (px)", 8, 34, 200);
  p.margX = named_spin(marg, "margX", 8, 56, {"", true, 0, 1, 0, 999});
  p.margDiffY = named_check(marg, "margDiffY", "Different Margin for Height (px)", 8, 92, 226);
  p.margY = named_spin(marg, "margY", 8, 118, {"", true, 0, 1, 0, 999});
  p.margFixedAR = named_check(marg, "margFixedAR", "Fixed Aspect Ratio for Margin", 8, 154, 226);
  // The index is stored as the aspect (scene_set_aspect), and 3 is the custom ratio, which the
  // click handler treats apart.
  const char* ratios[4] = {"4:3 (1.33:1)", "3:2 (1.50:1)", "16:9 (1.78:1)", "Custom"};
  const char* ratio_names[4] = {"margAR43", "margAR32", "margAR169", "margARCust"};
  for (int32_t i = 0; i < 4; ++i)
    p.margAR[size_t(i)] = named_check(marg, ratio_names[i], ratios[i], 26, 180 + i * cnRowHeight, 140, true);
  p.margARVal = new TValidateEdit(marg);
  p.margARVal->setObjectName("margARVal");
  // On the same line as the "Custom" radio, the fourth: 180 + 3 * 26 = 258.
  p.margARVal->setGeometry(110, 180 + 3 * cnRowHeight, 70, 24);
  p.margARVal->SetValEditTyp(VALEDIT_DOUBLE);
  p.margARVal->SetRange(0.01, 10);
  // The edit's own checks are off, because scene_set_custom_ratio limits the value and reports it,
  // and the handler then writes the limited text back.
  p.margARVal->SetValidate(false);
  p.margARVal->SetValidateMessage(false);
  p.margAR1 = named_label(marg, ": 1", 184, 182 + 3 * cnRowHeight, 40);
  p.margReset = reset_button(marg, 8, 296);
  marg->setMinimumHeight(332);

  // ---- Border ----
  QWidget* bord = body(4);
  p.own[SWITCH_BORDER] = named_check(bord, "useBorder", cnSwitchCaptions[SWITCH_BORDER], 8, 6, 220);
  named_label(bord, "Border Width (px)", 8, 34, 200);
  p.bordWidth = named_spin(bord, "bordWidth", 8, 56, {"", true, 0, 1, 1, 99});
  p.bordColor = dialog_color_button(bord, "Color", 8, 94);
  p.bordColor->setObjectName("bordColor");
  p.bordColor->SetButtonAlpha(true);
  p.bordRndUse = named_check(bord, "bordRndUse", "Use Rounded Corners (px)", 8, 132, 226);
  p.bordRound = named_spin(bord, "bordRound", 8, 158, {"", true, 0, 1, 1, 999});
  p.bordReset = reset_button(bord, 8, 198);
  bord->setMinimumHeight(234);

  // ---- Watermark ----
  QWidget* wmrk = body(5);
  p.own[SWITCH_WATERMARK] = named_check(wmrk, "useWatermark", cnSwitchCaptions[SWITCH_WATERMARK], 8, 6, 220);
  p.wmrkOverOut = named_check(wmrk, "wmrkOverOut", "Watermark over Output Image", 8, 32, 226, true);
  p.wmrkOverComp = named_check(wmrk, "wmrkOverComp", "Watermark over Image Composition", 8, 58, 226, true);
  p.wmrkTextUse = named_check(wmrk, "wmrkTextUse", "Text", 8, 88, 100);
  p.wmrkText = new QLineEdit(wmrk);
  p.wmrkText->setObjectName("wmrkText");
  p.wmrkText->setGeometry(26, 114, 202, 26);
  p.wmrkFont = dialog_button(wmrk, "Font", 26, 146, 70);
  p.wmrkFont->setObjectName("wmrkFont");
  p.wmrkTextClr = dialog_color_button(wmrk, "Color", 102, 146);
  p.wmrkTextClr->setObjectName("wmrkTextClr");
  p.wmrkTextClr->resize(126, 28);
  p.wmrkTextClr->SetButtonAlpha(true);
  p.wmrkImgUse = named_check(wmrk, "wmrkImgUse", "Image", 8, 184, 100);
  p.wmrkImgFN = new QLineEdit(wmrk);
  p.wmrkImgFN->setObjectName("wmrkImgFN");
  p.wmrkImgFN->setGeometry(26, 210, 202, 26);
  p.wmrkEmbed = named_check(wmrk, "wmrkEmbed", "Embed Watermark Image", 26, 240, 206);
  p.wmrkUseTrnsp = named_check(wmrk, "wmrkUseTrnsp", "Image Transparency", 26, 266, 206);
  p.wmrkTransp = named_spin(wmrk, "wmrkTransp", 26, 292, {"", true, 0, 1, 0, 255});
  p.wmrkUseScal = named_check(wmrk, "wmrkUseScal", "Image Scale (%)", 26, 326, 206);
  p.wmrkScale = named_spin(wmrk, "wmrkScale", 26, 352, {"", true, 0, 1, 10, 999});
  named_label(wmrk, "Position", 8, 390, 200);
  const char* rows[5] = {"000", "025", "050", "075", "100"};
  const char* cols[3] = {"L", "C", "R"};
  // Fifteen radios, five rows of three. Row 2, column 1 is "wmrk050C" at x 56, y 456 with index 2
  // * 3 + 1 = 7, the number SyncWatermarkPanel compares with the sheet's cell.
  for (int32_t r = 0; r < 5; ++r)
    for (int32_t c = 0; c < 3; ++c) {
      const std::string name = std::string("wmrk") + rows[r] + cols[c];
      p.wmrkCell[size_t(r * 3 + c)] = named_check(wmrk, name.c_str(), "", 26 + c * 30, 412 + r * 22, 24, true);
    }
  named_label(wmrk, "Padding X (px)", 8, 528, 200)->setObjectName("wmrkLPadd");
  p.wmrkPaddX = named_spin(wmrk, "wmrkPaddX", 8, 550, {"", true, 0, 1, 1, 999});
  p.wmrkDiffY = named_check(wmrk, "wmrkDiffY", "Different Y", 8, 584, 200);
  p.wmrkPaddY = named_spin(wmrk, "wmrkPaddY", 8, 610, {"", true, 0, 1, 1, 999});
  wmrk->setMinimumHeight(648);

  // ---- Resize ----
  QWidget* resz = body(6);
  // The controls are only made here. Their handlers come from BindResizePage and their values from
  // SyncResizePanel and ShowScalingMethod.
  p.own[SWITCH_RESIZE] = named_check(resz, "useResize", cnSwitchCaptions[SWITCH_RESIZE], 8, 6, 220);
  p.reszLarger = named_check(resz, "reszLarger", "Resize only Output Image", 8, 32, 226);
  p.reszPred = named_check(resz, "reszPred", "Predefined", 8, 60, 200, true);
  p.reszPreset = new QComboBox(resz);
  p.reszPreset->setObjectName("reszPreset");
  p.reszPreset->setGeometry(26, 86, 202, 26);
  p.reszCustom = named_check(resz, "reszCustom", "Custom size", 8, 118, 200, true);
  p.reszCWUse = named_check(resz, "reszCWUse", "Width (X)", 26, 144, 110);
  p.reszCWidth = named_spin(resz, "reszCWidth", 26, 170, {"", true, 0, 1, 1, 9999});
  p.reszCWidth->resize(96, 28);
  p.reszPx[0] = named_label(resz, "px", 124, 174, 24);
  p.reszCHUse = named_check(resz, "reszCHUse", "Height (Y)", 26, 202, 110);
  p.reszCHeight = named_spin(resz, "reszCHeight", 26, 228, {"", true, 0, 1, 1, 9999});
  p.reszCHeight->resize(96, 28);
  p.reszPx[1] = named_label(resz, "px", 124, 232, 24);
  p.reszScaleUse = named_check(resz, "reszScaleUse", "Scale (%)", 8, 262, 200, true);
  p.reszScale = named_spin(resz, "reszScale", 26, 288, {"", true, 0, 1, 1, 999});
  named_label(resz, "Align", 8, 324, 200);
  p.reszAlignX = new QComboBox(resz);
  p.reszAlignX->setObjectName("reszAlignX");
  p.reszAlignX->setGeometry(8, 346, 108, 26);
  p.reszAlignY = new QComboBox(resz);
  p.reszAlignY->setObjectName("reszAlignY");
  p.reszAlignY->setGeometry(120, 346, 108, 26);
  p.reszToOutput = named_check(resz, "reszToOutput", "Resize to Output", 8, 380, 140, true);
  p.reszRender = named_check(resz, "reszRender", "Render to Output", 8, 406, 140, true);
  p.reszFilter = new QComboBox(resz);
  p.reszFilter->setObjectName("reszFilter");
  p.reszFilter->setGeometry(26, 462, 202, 26);
  p.reszOutBUse = named_check(resz, "reszOutBUse", "Render Outer Border (px)", 8, 496, 226);
  p.reszOutBorder = named_spin(resz, "reszOutBorder", 26, 522, {"", true, 0, 1, 1, 99});
  p.reszOutBorder->resize(90, 28);
  p.reszOutBClr = dialog_color_button(resz, "Color", 122, 522);
  p.reszOutBClr->setObjectName("reszOutBClr");
  p.reszOutBClr->resize(106, 28);
  // Not kept in the panel record; BindResizePage finds the button by this name.
  reset_button(resz, 8, 558)->setObjectName("reszReset");
  resz->setMinimumHeight(594);

  // ---- the handlers ----
  auto scene_edit = [this] { return rSceneEdit{*gCaptureCommons, *this}; };
  // Each handler asks this before it calls scene_edit, which dereferences the settings without a
  // test. Under the guard it is false, so values written by the panel itself are not stored again.
  auto active = [this] { return !mUpdating && gCaptureCommons && gCaptureCommons->composition; };
  // Puts the earlier value back instead of false, so a guarded step inside a wider guarded fill
  // does not open the guard too early.
  auto guarded = [this](const std::function<void()>& fn) {
    const bool was = mUpdating;
    mUpdating = true;
    fn();
    mUpdating = was;
  };

  // The sheet's own box and the QuickSet box get the same handler, and ToggleSceneSwitch sets both
  // afterwards, so the pair cannot drift apart.
  for (int32_t i = 0; i < cnSceneSwitches; ++i)
    for (TQLNCheckBox* box : {p.own[size_t(i)], p.quick[size_t(i)]})
      box->OnClick = [this, active, i](TQLNCheckBox*) {
        if (active()) ToggleSceneSwitch(uint8_t(i));
      };

  // Profiles.
  p.box = std::make_unique<cProfileBox>(cProfileBox::Of<rComposition>(composition_profiles, save_composition_profiles));
  p.profileForm = rComposition::Create();
  // Empties and refills the combo box, which also changes its current index; callers hold the
  // guard so that this is not taken for a choice.
  p.box->on_refill = [&p] {
    p.profiles->clear();
    for (const std::string& name : p.box->Names()) p.profiles->addItem(QString::fromStdString(name));
  };
  // The "-" button follows the selection, since not each entry may be deleted.
  p.box->on_select = [&p](int32_t index) {
    p.profiles->setCurrentIndex(index);
    p.profileDel->setEnabled(p.box->DeleteEnabled());
  };
  guarded([&p] { p.box->on_refill(); });
  connect(p.profiles, &QComboBox::currentIndexChanged, this, [this, active](int index) {
    // currentIndexChanged also fires when the program sets the index. Two guards sort this out:
    // mUpdating for changes by the panel and Guarded() for those by the profile box.
    if (active() && !mScenePanel->box->Guarded()) SceneProfileChosen(index);
  });
  connect(p.profileAdd, &QPushButton::clicked, this, [this, active] {
    if (active()) SceneProfileAdd();
  });
  connect(p.profileDel, &QPushButton::clicked, this, [this, active] {
    if (active()) SceneProfileDelete();
  });
  connect(p.clearAll, &QPushButton::clicked, this, [this, active] {
    if (active() && mScenePanel->clearAll->isEnabled()) ClearAllClick();
  });

  // Scene size.
  p.scszAuto->OnClick = [this, active](TQLNCheckBox* box) {
    if (!active()) return;
    // Read before the question can open, because the callback below unchecks the box meanwhile.
    const bool checked = box->Checked();
    cSceneSwitchTarget target(*this);
    rSceneEdit e{*gCaptureCommons, *this};
    const bool now = scene_set_autocompute(e, target, gCapture, checked, [this] {
      // The box reads unchecked while the question is open.
      mUpdating = true;
      mScenePanel->scszAuto->SetChecked(false);
      // Plain false is right here: the handler got past active(), so the guard was open when it
      // started.
      mUpdating = false;
      return MessageBox({.kind = 3,
                         .title = "Enable Autocompute ?",
                         .text = "By enabling this option the current absolute positioning of scene objects may "
                                 "change~)  (Relative positioning among objects is being preserved).~(p) "
                                 "~<ct=green>Do you wish to enable Autocompute now ?~>",
                         .buttons = DLG_BIT_YES | DLG_BIT_NO,
                         .width = 390,
                         .height = 260,
                         .owner_form = this,
                         .position = PLACE_CENTER,
                         .default_result = DLG_RESULT_NO}) == DLG_RESULT_YES;
    });
    (void)now;
    // Shows the setting as it ended up. If the question was answered No, the box stays unchecked;
    // if Yes, it is checked again.
    SyncSceneSize();
    UpdateModified();
  };
  for (TSpinEditGauge* spin : {p.scszWidth, p.scszHeight})
    spin->OnChange = [this, active, spin](TSpinEditGauge*) {
      // While the size is computed the edits hold no user value, so changes in them are dropped.
      if (!active() || gCaptureCommons->composition->ss_autosz) return;
      cSceneSwitchTarget target(*this);
      scene_set_size(rSceneEdit{*gCaptureCommons, *this}, target, spin == mScenePanel->scszHeight, spin->Value(),
                     int32_t(spin->Minimum()), int32_t(spin->Maximum()));
    };

  // Rotation and reflection.
  p.rotation->OnChange = [this, active](TSpinEditGauge* spin) {
    if (active()) scene_set_rotation(rSceneEdit{*gCaptureCommons, *this}, gCapture, spin->Value(), spin->Minimum(), spin->Maximum());
  };
  // Deliberately without the guard: SetValue(0) comes back through OnChange above, which stores
  // the angle and asks for the redraw.
  p.rotaReset->OnClick = [this](TQLNButton*) { mScenePanel->rotation->SetValue(0); };
  p.reflGap->OnChange = [active, scene_edit](TSpinEditGauge* spin) {
    if (active()) scene_set_reflection_gap(scene_edit(), dialog_spin_clamped(spin));
  };
  p.reflSpan->OnChange = [active, scene_edit](TSpinEditGauge* spin) {
    if (active()) scene_set_reflection_span(scene_edit(), dialog_spin_clamped(spin));
  };
  p.reflReset->OnClick = [this, active, guarded](TQLNButton*) {
    if (!active()) return;
    rComposition& c = *gCaptureCommons->composition;
    // Takes the reflection values of a newly created composition and leaves the other groups
    // alone. A relayout is requested only while the reflection is on; the profile box is synced
    // either way, as the settings may no longer match the chosen profile.
    c.AssignReflection(rComposition::Create().get());
    guarded([this] { SyncReflectionPanel(); });
    if (c.df_reflec) RequestRelayout(false, cnSceneRequestDelay);
    SyncSceneProfile(true);
  };

  // Margin.
  p.margX->OnChange = [this, active, scene_edit, guarded](TSpinEditGauge* spin) {
    if (!active()) return;
    // While the height follows the width, the routine copies the value to mg_margdy, and the Y box
    // shows it under the guard. Unguarded, that would run the height's own handler as if the user
    // had typed there.
    if (scene_set_margin_x(scene_edit(), dialog_spin_clamped(spin)).height_copied)
      guarded([this] { mScenePanel->margY->SetValue(gCaptureCommons->composition->mg_margdy); });
  };
  p.margDiffY->OnClick = [this, active, scene_edit, guarded](TQLNCheckBox* box) {
    if (!active()) return;
    const rMarginChange change = scene_set_margin_diff_y(scene_edit(), box->Checked());
    // Enabling and value are set together from the record, so a height copied by the routine is
    // visible at once.
    guarded([this, change] {
      const rComposition& c = *gCaptureCommons->composition;
      mScenePanel->margY->setEnabled(c.mg_diffdy);
      if (change.height_copied) mScenePanel->margY->SetValue(c.mg_margdy);
    });
    // After the box has been enabled above, as a disabled edit would refuse the focus.
    if (gCaptureCommons->composition->mg_diffdy) mScenePanel->margY->Edit()->setFocus();
  };
  p.margY->OnChange = [active, scene_edit](TSpinEditGauge* spin) {
    if (active()) scene_set_margin_y(scene_edit(), dialog_spin_clamped(spin));
  };
  p.margFixedAR->OnClick = [this, active, scene_edit, guarded](TQLNCheckBox* box) {
    if (!active()) return;
    // The switch changes which ratio controls are usable, hence the refill of the whole margin
    // page.
    scene_set_aspect_use(scene_edit(), box->Checked());
    guarded([this] { SyncMarginPanel(); });
  };
  for (int32_t i = 0; i < 4; ++i)
    p.margAR[size_t(i)]->OnClick = [this, active, scene_edit, guarded, i](TQLNCheckBox* box) {
      if (!active()) return;
      // The index is the stored aspect: 0 for 4:3, 1 for 3:2, 2 for 16:9 and 3 for the custom
      // ratio.
      if (box->Checked()) scene_set_aspect(scene_edit(), uint8_t(i));
      // The chosen radio clicked again stays chosen.
      guarded([this] { SyncMarginPanel(); });
      // The refill above has to come first, because it enables the ratio edit.
      if (box->Checked() && i == 3) mScenePanel->margARVal->SetFocusInside();
    };
  p.margARVal->on_change = [this, active, scene_edit, guarded] {
    if (!active()) return;
    // The text is rewritten only if the value was limited. Doing so on each change would disturb
    // the user's typing.
    if (scene_set_custom_ratio(scene_edit(), mScenePanel->margARVal->Text()).clamped)
      guarded([this] { mScenePanel->margARVal->SetText(scene_ratio_text(gCaptureCommons->composition->mg_ascust)); });
  };
  p.margReset->OnClick = [this, active, guarded](TQLNButton*) {
    if (!active()) return;
    rComposition& c = *gCaptureCommons->composition;
    // The same pattern as the reflection reset: default margins, guarded refill, relayout only
    // while the margin is on, then the profile box.
    c.AssignMargins(rComposition::Create().get());
    guarded([this] { SyncMarginPanel(); });
    if (c.df_margin) RequestRelayout(false, cnSceneRequestDelay);
    SyncSceneProfile(true);
  };

  // Border.
  p.bordWidth->OnChange = [active, scene_edit](TSpinEditGauge* spin) {
    if (active()) scene_set_border_width(scene_edit(), dialog_spin_clamped(spin));
  };
  p.bordRndUse->OnClick = [this, active, scene_edit](TQLNCheckBox* box) {
    if (!active()) return;
    scene_set_border_round_use(scene_edit(), box->Checked());
    // Set directly and not by a full refill, since the radius box is the one control here that
    // depends on this switch.
    mScenePanel->bordRound->setEnabled(box->Checked());
    if (box->Checked()) mScenePanel->bordRound->Edit()->setFocus();
  };
  p.bordRound->OnChange = [active, scene_edit](TSpinEditGauge* spin) {
    if (active()) scene_set_border_radius(scene_edit(), dialog_spin_clamped(spin));
  };
  p.bordReset->OnClick = [this, active, guarded](TQLNButton*) {
    if (!active()) return;
    rComposition& c = *gCaptureCommons->composition;
    c.AssignBorder(rComposition::Create().get());
    guarded([this] { SyncBorderPanel(); });
    // A border reset asks for a render where the margin and reflection resets ask for a relayout.
    if (c.df_border) RequestRender(0, false, cnSceneRequestDelay);
    SyncSceneProfile(true);
  };

  // Background.
  auto show_background = [this, guarded](const rBackgroundFill&) { guarded([this] { SyncBackgroundPanel(); }); };
  p.backSolid->OnClick = [active, scene_edit, show_background](TQLNCheckBox* box) {
    // The routine may also change the image switch's side of the page, so the result goes to
    // show_background, which refills the whole background page.
    if (active()) show_background(scene_set_background_color_use(scene_edit(), kPanelBackground, box->Checked()));
  };
  p.backImage->OnClick = [active, scene_edit, show_background](TQLNCheckBox* box) {
    if (active()) show_background(scene_set_background_image_use(scene_edit(), kPanelBackground, box->Checked()));
  };
  p.backFillOnly->OnClick = [active, scene_edit](TQLNCheckBox* box) {
    if (active()) scene_set_background_inside_only(scene_edit(), kPanelBackground, box->Checked());
  };
  // textChanged also fires on setText, so whoever fills this edit from the settings must hold the
  // guard, or the name would be stored again.
  connect(p.backImgFN, &QLineEdit::textChanged, this, [active, scene_edit](const QString& text) {
    if (active()) scene_set_background_file(scene_edit(), kPanelBackground, text.toStdString());
  });
  p.backBrowse->OnClick = [this, active, guarded](TQLNButton*) {
    // The browse button is only coloured grey when it has no use and can still be clicked, so the
    // edit's enabled state decides.
    if (!active() || !mScenePanel->backImgFN->isEnabled()) return;
    rCaptureCommons& commons = *gCaptureCommons;
    rFileQuestion question;
    question.title = "Image File Selection";
    question.filter = "JPG, JPEG, PNG, JNG - Image Files|*.jpg;*.jpeg;*.png;*.jng";
    question.folder = background_browse_folder(commons.path_bcfn, data_folder());
    const std::string chosen = AskFileName(question);
    // An empty answer means no file was chosen; the stored folder and name stay as they are.
    if (chosen.empty()) return;
    commons.path_bcfn = std::filesystem::path(chosen).parent_path().string() + "/";
    // Through the edit's own change, so the name is stored and the image asked for.
    commons.composition->bc_imgfnm.clear();
    // Emptied under the guard so that the unguarded setText that follows is a real change, even
    // when the same file is chosen again. Qt sends no textChanged for equal text.
    guarded([this] { mScenePanel->backImgFN->clear(); });
    mScenePanel->backImgFN->setText(text_of(chosen));
  };
  p.backEmbed->OnClick = [this, active, scene_edit, guarded](TQLNCheckBox* box) {
    if (!active()) return;
    rComposition& c = *gCaptureCommons->composition;
    if (box->Checked()) {
      {
        // The inner braces end the wait window's life before the page is refilled.
        auto wait = wait_window_show(" Embedding Background Image ... ", this);
        scene_embed_background(scene_edit());
      }
      guarded([this] { SyncBackgroundPanel(); });
      return;
    }
    // Some names can be dropped without asking; for the others the user confirms. On a refusal the
    // box, already unchecked by the click, is checked again and nothing is stored.
    if (scene_unembed_asks(c.bc_imgfnm) && MessageBox(scene_discard_question("Background", this)) != DLG_RESULT_YES) {
      guarded([this] { mScenePanel->backEmbed->SetChecked(true); });
      return;
    }
    scene_unembed_background(scene_edit(), kPanelBackground);
    guarded([this] { SyncBackgroundPanel(); });
  };
  for (int32_t i = 0; i < 6; ++i)
    p.backFill[size_t(i)]->OnClick = [this, active, scene_edit, guarded, i](TQLNCheckBox* box) {
      if (!active()) return;
      // The refill after this restores the radio when the chosen one was clicked again and came up
      // unchecked.
      if (box->Checked()) scene_set_background_placement(scene_edit(), kPanelBackground, uint8_t(i));
      guarded([this] { SyncBackgroundPanel(); });
    };
  // Joins a switch to the spin box it controls. The refill decides whether the spin box is
  // enabled, so the focus moves only after it and only if the box can take it.
  const auto bind_switch = [this, active, scene_edit, guarded](TQLNCheckBox* box, TSpinEditGauge* spin,
                                                               eBackgroundValue which) {
    box->OnClick = [this, active, scene_edit, guarded, spin, which](TQLNCheckBox* sender) {
      if (!active()) return;
      scene_set_background_switch(scene_edit(), kPanelBackground, which, sender->Checked());
      guarded([this] { SyncBackgroundPanel(); });
      if (sender->Checked() && spin->isEnabled()) spin->Edit()->setFocus();
    };
  };
  bind_switch(p.backUseScal, p.backScale, BACK_SCALE);
  bind_switch(p.backUseTrnsp, p.backTransp, BACK_OPACITY);
  // One switch covers both offsets. X stands for the pair here and gets the focus, while the two
  // values are stored separately below.
  bind_switch(p.backLOffset, p.backOffsX, BACK_OFFSET_X);
  // Each spin box stores its own value, limited to its range. The switches are handled apart, in
  // bind_switch.
  const auto bind_value = [active, scene_edit](TSpinEditGauge* spin, eBackgroundValue which) {
    spin->OnChange = [active, scene_edit, which](TSpinEditGauge* sender) {
      if (active()) scene_set_background_value(scene_edit(), kPanelBackground, which, dialog_spin_clamped(sender));
    };
  };
  bind_value(p.backScale, BACK_SCALE);
  bind_value(p.backTransp, BACK_OPACITY);
  bind_value(p.backOffsX, BACK_OFFSET_X);
  bind_value(p.backOffsY, BACK_OFFSET_Y);
  p.backReset->OnClick = [this, active, guarded](TQLNButton*) {
    if (!active()) return;
    rCaptureCommons& commons = *gCaptureCommons;
    rComposition& c = *commons.composition;
    {
      std::lock_guard hold(gCaptureLock);  // the render threads draw the embedded picture
      // The settings and the embedded picture change under one hold of the lock, so a thread that
      // takes it does not find the new settings with the old picture.
      c.AssignBackground(rComposition::Create().get());
      commons.embedded_background.reset();
    }
    // Done after the lock is released, since filling widgets does not need it and would keep the
    // render threads waiting.
    guarded([this] { SyncBackgroundPanel(); });
    if (c.df_backgr) {
      // Asked after the reset, so the default background decides which request is made.
      if (commons.UsesBackgroundImage())
        RequestBackgroundRender(cnRenderSampling, false, cnSceneRequestDelay);
      else
        RequestRender(cnRenderSampling, false, cnSceneRequestDelay);
    }
    SyncSceneProfile(true);
  };

  // Has to follow the creation of the Resize page above, because it looks its controls up by name.
  BindResizePage();

  BuildScenePopup();
  BuildWatermarkPage(wmrk);
}

// Makes the colour pop-up shared by the panel's buttons. A binding tells it the button, the fields
// to change and a tag, and the store calls turn that tag back into the colour meant.
void TFormCompose::BuildScenePopup() {
  rScenePanel& p = *mScenePanel;
  p.popup = std::make_unique<cColorPopup>(this, gCaptureCommons, mWebColors.get());
  mColorMenu = p.popup->Menu();
  mColorMenu->setObjectName("PopupColor");
  // The border and background buttons request only on a change (com_scene_fields.h).
  auto edit = [this] { return rSceneEdit{*gCaptureCommons, *this}; };
  // The tag is read back as an eSceneColor, which holds for the border and background buttons
  // bound below. Buttons with other tags must be caught before this call, as BindResizeColor does
  // for the outer border.
  p.popup->Store.mixed = [edit](const rColorButton& b, uint32_t color) {
    scene_color_mixed(edit(), kPanelBackground, eSceneColor(b.tag), color);
  };
  p.popup->Store.picked = [edit](const rColorButton& b, uint32_t color) {
    scene_color_picked(edit(), kPanelBackground, eSceneColor(b.tag), color);
  };
  p.popup->Store.edit_gradient = [edit](const rColorButton& b, int32_t x, int32_t y) {
    scene_color_edit_gradient(edit(), kPanelBackground, eSceneColor(b.tag), x, y);
  };
  p.popup->Store.use_gradient = [edit](const rColorButton& b) {
    scene_color_use_gradient(edit(), kPanelBackground, eSceneColor(b.tag));
  };
  // Made anew on each click and not kept, so the pointers lead into the composition that is
  // current at that moment.
  auto binding = [](TQLNColorButton* button, eSceneColor which) {
    rComposition& c = *gCaptureCommons->composition;
    rColorButton b;
    b.button = button;
    b.target = which == SCENE_COLOR_BORDER ? rColorTarget{&c.bo_color, &c.bo_grad} : rColorTarget{&c.df_bckclr, &c.bc_bckgrd};
    b.tag = which;
    return b;
  };
  for (const std::pair<TQLNColorButton*, eSceneColor>& item :
       {std::pair{p.bordColor, SCENE_COLOR_BORDER}, std::pair{p.backSolClr, SCENE_COLOR_BACKGROUND}}) {
    TQLNColorButton* button = item.first;
    const eSceneColor which = item.second;
    button->OnClick = [this, binding, which](TQLNColorButton* sender) {
      // The settings are tested here because binding dereferences them at once.
      if (!mUpdating && gCaptureCommons && gCaptureCommons->composition) mScenePanel->popup->Open(binding(sender, which));
    };
    button->OnRClick = [this, binding, which](TQLNColorButton* sender) {
      if (!mUpdating && gCaptureCommons && gCaptureCommons->composition)
        mScenePanel->popup->RightClick(binding(sender, which));
    };
  }
  // Last, because it copies the store calls set above and puts its own in front of them. Run
  // earlier, its wrappers would be overwritten.
  BindResizeColor();
}

cColorPopup* TFormCompose::SceneColorPopup() const { return mScenePanel ? mScenePanel->popup.get() : nullptr; }

QTabBar* TFormCompose::SceneTabRow(int32_t row) const {
  // Null before the panel is built and for a row outside 0 to 2, so callers have one test to make.
  return mScenePanel && row >= 0 && row < 3 ? mScenePanel->rows[size_t(row)] : nullptr;
}

// ---- navigation ----

void TFormCompose::ShowScenePage(int32_t page) {
  const rSceneTabs tabs = scene_tabs(page);
  const bool was = mUpdating;
  mUpdating = true;
  // The rows are marked here as well as through currentChanged, because that signal does not come
  // when the page is already the current one.
  MarkSceneRows(tabs.page);
  mSceneTabs->setCurrentIndex(tabs.page);
  mUpdating = was;
}

void TFormCompose::MarkSceneRows(int32_t page) {
  const rSceneTabs tabs = scene_tabs(page);
  for (int32_t r = 0; r < 3; ++r) {
    QTabBar* row = mScenePanel->rows[size_t(r)];
    // A row without the page gets its hidden last tab. For page 3 (Margin) the second row marks
    // item 1, and the first and third rows go to their hidden tab, index 2 in both.
    row->setCurrentIndex(tabs.row[r] >= 0 ? tabs.row[r] : row->count() - 1);
  }
}

int32_t TFormCompose::SceneRowMarked(int32_t row) const {
  QTabBar* bar = SceneTabRow(row);
  if (!bar) return -1;
  const int32_t index = bar->currentIndex();
  // The hidden last tab is reported as -1, the same answer as for a missing row.
  return index == bar->count() - 1 ? -1 : index;
}

void TFormCompose::PlaceSceneDimensions() {
  if (!mInfoDims || !mScenePanel) return;
  // The layout takes the label over from its former place and puts it below the scroll box, so it
  // stays visible while the page scrolls.
  mScenePanel->quickFrame->layout()->addWidget(mInfoDims);
}

// ---- filling ----

void TFormCompose::SyncControls() {
  // Without a panel or settings there is nothing to fill, but the option windows are still told to
  // update.
  if (!mScenePanel || !gCaptureCommons || !gCaptureCommons->composition) {
    option_windows_update_all();
    return;
  }
  // One guard spans the whole fill, so none of the values set below is stored back. The earlier
  // value returns at the end, as the method can be called from inside another guarded step.
  const bool was = mUpdating;
  mUpdating = true;
  SyncZoomButtons();
  SyncSceneSwitches();
  mScenePanel->rotation->SetValue(gCaptureCommons->composition->df_rangle);
  SyncCanvasMenu();
  UpdateClearAllButton();
  SyncMarginPanel();
  SyncBackgroundPanel();
  SyncBorderPanel();
  SyncReflectionPanel();
  SyncWatermarkPanel();
  SyncResizePanel();
  SyncOutputPanel();
  SyncSendToPanel();
  SyncSceneSize();
  UpdateGeometryPanel();
  UpdateImagePanel();
  mUpdating = was;
  // These follow the restored guard, as they set command states and not the page's values.
  UpdateNewCommand();
  UpdateShowLastSaved();
  // The scaling method shows after the guard, as the resize preview follows it.
  ShowScalingMethod();
  option_windows_update_all();
}

void TFormCompose::SyncSceneSwitches() {
  rComposition& c = *gCaptureCommons->composition;
  for (int32_t i = 0; i < cnSceneSwitches; ++i) {
    // Both boxes are set from the record, which keeps the QuickSet page and the sheets equal after
    // a profile change or "Clear All".
    const bool on = scene_switch(c, eSceneSwitch(i));
    mScenePanel->own[size_t(i)]->SetChecked(on);
    mScenePanel->quick[size_t(i)]->SetChecked(on);
  }
}

void TFormCompose::SyncMarginPanel() {
  rScenePanel& p = *mScenePanel;
  rComposition& c = *gCaptureCommons->composition;
  // The sheet holds the derived part, what is enabled and which ratio is chosen, while plain
  // values come straight from the record. Rules for enabling therefore belong in
  // scene_margin_sheet and not here.
  const rMarginSheet s = scene_margin_sheet(c);
  p.margX->SetValue(c.mg_margdx);
  p.margDiffY->SetChecked(c.mg_diffdy);
  p.margDiffY->SetEnabled(s.diff_enabled);
  p.margY->SetValue(c.mg_margdy);
  p.margY->setEnabled(s.height_enabled);
  p.margFixedAR->SetChecked(c.mg_aspuse);
  for (int32_t i = 0; i < 4; ++i) {
    // Comparing each index with the one aspect keeps at most one radio checked, whatever the click
    // handlers left behind.
    p.margAR[size_t(i)]->SetChecked(i == s.aspect);
    p.margAR[size_t(i)]->SetEnabled(s.aspects_enabled);
  }
  p.margARVal->setEnabled(s.ratio_enabled);
  p.margAR1->SetEnabled(s.ratio_enabled);
  p.margARVal->SetText(s.ratio_text);
}

void TFormCompose::SyncBackgroundPanel() {
  rScenePanel& p = *mScenePanel;
  rComposition& c = *gCaptureCommons->composition;
  const rBackgroundSheet s = scene_background_sheet(c);
  p.backSolid->SetChecked(c.bc_useclr);
  color_button_show({p.backSolClr, {&c.df_bckclr, &c.bc_bckgrd}});
  p.backSolClr->SetEnabled(s.color_enabled);
  p.backFillOnly->SetChecked(c.bc_ibonly);
  p.backImage->SetChecked(c.bc_useimg);
  p.backEmbed->SetChecked(c.bc_embedded);
  p.backEmbed->SetEnabled(s.image_enabled);
  const QString name = s.name_shown ? text_of(c.bc_imgfnm) : QString();
  // Set only on a difference, because setText moves the cursor to the end and drops the selection
  // even for the same text.
  if (p.backImgFN->text() != name) p.backImgFN->setText(name);
  p.backImgFN->setEnabled(s.name_enabled);
  // A colour change only: the button remains clickable, which is why its handler tests the edit.
  p.backBrowse->SetColorIndex(s.name_enabled ? CLR_ORANGE : CLR_GRAY);
  for (int32_t i = 0; i < 6; ++i) {
    p.backFill[size_t(i)]->SetChecked(i == s.placement);
    p.backFill[size_t(i)]->SetEnabled(s.image_enabled);
  }
  p.backUseScal->SetChecked(c.bc_iscuse);
  p.backScale->SetValue(c.bc_iscale);
  p.backUseTrnsp->SetChecked(c.bc_itruse);
  p.backTransp->SetValue(c.bc_imgtrn);
  p.backLOffset->SetChecked(c.bc_iofuse);
  p.backOffsX->SetValue(c.bc_ioffsx);
  p.backOffsY->SetValue(c.bc_ioffsy);
  p.backUseScal->SetEnabled(s.scale_enabled);
  p.backScale->setEnabled(s.scale_enabled);
  p.backUseTrnsp->SetEnabled(s.image_enabled);
  p.backTransp->setEnabled(s.image_enabled);
  p.backLOffset->SetEnabled(s.offset_enabled);
  p.backOffsX->setEnabled(s.offset_enabled);
  p.backOffsY->setEnabled(s.offset_enabled);
}

void TFormCompose::SyncBorderPanel() {
  rScenePanel& p = *mScenePanel;
  rComposition& c = *gCaptureCommons->composition;
  p.bordWidth->SetValue(c.bo_width);
  // The addresses of colour and gradient are passed, the same pair the pop-up binding uses, so the
  // button shows what the pop-up edits.
  color_button_show({p.bordColor, {&c.bo_color, &c.bo_grad}});
  p.bordRndUse->SetChecked(c.bo_rnduse);
  p.bordRound->SetValue(c.bo_rndpxs);
  p.bordRound->setEnabled(c.bo_rnduse);
}

void TFormCompose::SyncReflectionPanel() {
  const rComposition& c = *gCaptureCommons->composition;
  mScenePanel->reflGap->SetValue(c.df_rflgap);
  mScenePanel->reflSpan->SetValue(c.df_rfspan);
}

void TFormCompose::SyncWatermarkPanel() {
  rScenePanel& p = *mScenePanel;
  rComposition& c = *gCaptureCommons->composition;
  const rWatermarkSheet s = scene_watermark_sheet(c);
  // Two radios for one value: the second is the negation of the first, so exactly one of them is
  // checked.
  p.wmrkOverOut->SetChecked(s.over_output);
  p.wmrkOverComp->SetChecked(!s.over_output);
  p.wmrkTextUse->SetChecked(c.wm_txtuse);
  p.wmrkText->setText(text_of(c.wm_text));
  color_button_show({p.wmrkTextClr, {&c.wm_fcolor, &c.wm_fgrad}});
  p.wmrkText->setEnabled(s.text_enabled);
  p.wmrkFont->SetColorIndex(s.text_enabled ? CLR_ORANGE : CLR_GRAY);
  p.wmrkTextClr->SetEnabled(s.text_enabled);
  p.wmrkImgUse->SetChecked(c.wm_imguse);
  p.wmrkEmbed->SetChecked(c.wm_embedded);
  // An empty edit can mean that the name is held back by the sheet and does not prove that
  // wm_imgfnm is empty.
  p.wmrkImgFN->setText(s.name_shown ? text_of(c.wm_imgfnm) : QString());
  p.wmrkImgFN->setEnabled(s.name_enabled);
  p.wmrkUseTrnsp->SetChecked(c.wm_itruse);
  p.wmrkTransp->SetValue(c.wm_itrans);
  p.wmrkUseScal->SetChecked(c.wm_iscuse);
  p.wmrkScale->SetValue(c.wm_iscale);
  for (TQLNCheckBox* box : {p.wmrkEmbed, p.wmrkUseTrnsp, p.wmrkUseScal}) box->SetEnabled(s.image_enabled);
  p.wmrkTransp->setEnabled(s.opacity_enabled);
  p.wmrkScale->setEnabled(s.scale_enabled);
  // A cell outside 0 to 14 would leave the grid without a mark.
  for (int32_t i = 0; i < 15; ++i) p.wmrkCell[size_t(i)]->SetChecked(i == s.cell);
  p.wmrkPaddX->SetValue(c.wm_padd_x);
  p.wmrkPaddY->SetValue(c.wm_padd_y);
  p.wmrkDiffY->SetChecked(c.wm_diff_y);
  p.wmrkPaddY->setEnabled(s.padd_y_enabled);
  // Last, after the padding values and their switch have been filled.
  ShowWatermarkPadding();
}

// Fills the Resize page from the record. It clears three kinds of list and sets spin boxes, so
// callers hold the guard. The two scaling radios are left to ShowScalingMethod.
void TFormCompose::SyncResizePanel() {
  rScenePanel& p = *mScenePanel;
  rComposition& c = *gCaptureCommons->composition;
  const rResizeSheet s = scene_resize_sheet(c);
  p.reszLarger->SetChecked(c.rs_larger);
  p.reszPreset->clear();
  // The lines follow the order of the linked list, and the preset handler passes the picked line
  // number back, so no entry may be skipped here. A preset without a caption gets an empty one.
  for (const rPredSz* preset = mPresetSizes->FirstSize(); preset; preset = preset->next)
    p.reszPreset->addItem(text_of(scene_preset_entry(preset->width, preset->height,
                                                     preset->caption.data ? preset->caption.data : "")));
  // The settings keep a width and a height, not a line, so the line is looked up again after each
  // refill.
  p.reszPreset->setCurrentIndex(scene_preset_index(*mPresetSizes, c.rs_preddx, c.rs_preddy));
  p.reszPreset->setEnabled(s.preset_enabled);
  p.reszCWUse->SetEnabled(s.custom_enabled);
  p.reszCHUse->SetEnabled(s.custom_enabled);
  p.reszCWidth->setEnabled(s.width_enabled);
  p.reszPx[0]->SetEnabled(s.width_enabled);
  p.reszCHeight->setEnabled(s.height_enabled);
  p.reszPx[1]->SetEnabled(s.height_enabled);
  p.reszScale->setEnabled(s.scale_enabled);
  p.reszPred->SetChecked(c.rs_preuse);
  p.reszCustom->SetChecked(c.rs_cstuse);
  p.reszScaleUse->SetChecked(c.rs_scluse);
  p.reszCWUse->SetChecked(c.rs_cdxuse);
  p.reszCWidth->SetValue(c.rs_custdx);
  p.reszCHUse->SetChecked(c.rs_cdyuse);
  p.reszCHeight->SetValue(c.rs_custdy);
  p.reszScale->SetValue(c.rs_rscale);
  // Emptied before it is filled, as this runs many times and the entries would pile up otherwise.
  // The same holds for the vertical list and the filters.
  p.reszAlignX->clear();
  p.reszAlignX->addItems({"Left", "Center", "Right"});
  p.reszAlignX->setCurrentIndex(s.align_x);
  p.reszAlignY->clear();
  p.reszAlignY->addItems({"Top", "Middle", "Bottom"});
  p.reszAlignY->setCurrentIndex(s.align_y);
  p.reszOutBUse->SetChecked(c.rs_brduse);
  p.reszOutBorder->SetValue(c.rs_outbrd);
  color_button_show({p.reszOutBClr, {&c.rs_brdclr, &c.rs_brdgrd}});
  p.reszOutBorder->setEnabled(s.border_enabled);
  p.reszOutBClr->SetEnabled(s.border_enabled);
  p.reszFilter->clear();
  // The line number is the filter number that resize_set_filter receives, so the list keeps the
  // order 0 to cnResizeFilters - 1.
  for (int32_t i = 0; i < cnResizeFilters; ++i) p.reszFilter->addItem(qstring_from_text(resize_filter_caption(i)));
  p.reszFilter->setCurrentIndex(s.filter);
  p.reszFilter->setEnabled(s.filter_enabled);
}

void TFormCompose::SyncSceneSize() {
  if (!mScenePanel || !gCaptureCommons || !gCaptureCommons->composition) return;
  bool objects = false;
  {
    std::lock_guard hold(gCaptureLock);
    // The lock covers just this look at the capture and is released before the widgets are
    // touched. Without a capture the scene counts as empty.
    objects = gCapture && gCapture->FirstEntry();
  }
  const rSceneSizeGroup g = scene_size_group(*gCaptureCommons->composition, objects);
  rScenePanel& p = *mScenePanel;
  const bool was = mUpdating;
  mUpdating = true;
  p.scszAuto->SetChecked(g.automatic);
  p.scszAuto->SetEnabled(g.box_enabled);
  for (TSpinEditGauge* spin : {p.scszWidth, p.scszHeight}) spin->setEnabled(g.edits_enabled);
  p.scszWLabel->SetEnabled(g.edits_enabled);
  p.scszHLabel->SetEnabled(g.edits_enabled);
  // With editing off the boxes are emptied and not set to 0. The guard keeps ss_width and
  // ss_height as they were, so they show again when editing returns.
  if (g.edits_enabled) {
    p.scszWidth->SetValue(gCaptureCommons->composition->ss_width);
    p.scszHeight->SetValue(gCaptureCommons->composition->ss_height);
  } else {
    p.scszWidth->Edit()->clear();
    p.scszHeight->Edit()->clear();
  }
  mUpdating = was;
}

// The canvas menu's check marks are the image commands' (one place reads scn_canv).
void TFormCompose::SyncCanvasMenu() { ShowCanvasPattern(); }

// ---- "Clear All" ----

void TFormCompose::UpdateClearAllButton() {
  if (!mScenePanel || !gCaptureCommons || !gCaptureCommons->composition) return;
  // Caption and state depend on the switches and on whether a cleared set is being kept, so this
  // has to run after either of them changes.
  const rClearAllButton b = clear_all_button(*gCaptureCommons->composition, mScenePanel->kept.kept);
  mScenePanel->clearAll->setEnabled(b.enabled);
  mScenePanel->clearAll->setText(qstring_from_text(b.caption));
}

void TFormCompose::ClearRevertState() {
  // Drops the kept switches, so "Clear All" can no longer give them back. The button is updated
  // even if nothing was kept.
  if (mScenePanel) mScenePanel->kept.kept = false;
  UpdateClearAllButton();
}

void TFormCompose::ClearAllClick() {
  if (!gCaptureCommons || !gCaptureCommons->composition) return;
  // The same button clears and reverts: the routine works on the switches and on the kept copy
  // together, and the steps below fit both directions.
  scene_clear_all(*gCaptureCommons->composition, mScenePanel->kept);
  const bool was = mUpdating;
  mUpdating = true;
  UpdateClearAllButton();
  SyncSceneSwitches();
  mUpdating = was;
  // The objects take the changed rotation before RefreshAll draws them; the other way round the
  // refresh would show the old angle.
  ApplySceneRotation();
  RefreshAll();
  SyncSceneProfile(true);
}

// ---- switches and rotation ----

void TFormCompose::ToggleSceneSwitch(uint8_t which) {
  cSceneSwitchTarget target(*this);
  // The new state comes from the routine and not from the clicked box, so both boxes show what was
  // stored even if the click left them different.
  const bool on = scene_toggle_switch(rSceneEdit{*gCaptureCommons, *this}, target, eSceneSwitch(which));
  const bool was = mUpdating;
  mUpdating = true;
  mScenePanel->own[which]->SetChecked(on);
  mScenePanel->quick[which]->SetChecked(on);
  mUpdating = was;
}

bool TFormCompose::ApplySceneRotation() {
  if (!gCaptureCommons || !gCaptureCommons->composition) return false;
  const rComposition& c = *gCaptureCommons->composition;
  // The switch and the angle go in together, so a rotation that is switched off is applied to the
  // objects as well.
  return scene_apply_rotation(gCapture, scene_rotation(c.df_rotuse, c.df_rangle));
}

// ---- the scene profiles ----

void TFormCompose::SyncSceneProfile(bool mark_modified) {
  // Without a panel or a profile list the matching is left out, but a requested modified mark is
  // still set at the end.
  if (mScenePanel && composition_profiles && gCaptureCommons && gCaptureCommons->composition) {
    rScenePanel& p = *mScenePanel;
    const bool was = mUpdating;
    mUpdating = true;
    // The box is built before the list may be loaded: names refilled when they differ.
    const std::vector<std::string> names = p.box->Names();
    // Compares the count first and then each name, stopping at the first difference. With equal
    // names the combo is left alone, which avoids a refill on each edit.
    bool same = int32_t(names.size()) == p.profiles->count();
    for (int32_t i = 0; same && i < p.profiles->count(); ++i) same = p.profiles->itemText(i).toStdString() == names[size_t(i)];
    if (!same) p.box->on_refill();
    scene_profile_form(*gCaptureCommons->composition, *p.profileForm);
    // The settings go to the box in profile form, the same form used for storing, so that like is
    // compared with like.
    p.box->Sync(*p.profileForm);
    mUpdating = was;
  }
  if (mark_modified) MarkModified();
}

void TFormCompose::SceneProfileChosen(int32_t index) {
  rComposition& c = *gCaptureCommons->composition;
  // A profile holds no embedded pictures: the settings keep theirs.
  const bool back_embedded = c.bc_embedded, mark_embedded = c.wm_embedded;
  // Choose writes the profile into the live settings. If it returns false, nothing is redrawn and
  // only the "-" button is updated for the new selection.
  if (!mScenePanel->box->Choose(index, c)) {
    mScenePanel->profileDel->setEnabled(mScenePanel->box->DeleteEnabled());
    return;
  }
  // Put back before the controls and the scene are refreshed, as both read these flags.
  c.bc_embedded = back_embedded;
  c.wm_embedded = mark_embedded;
  mScenePanel->profileDel->setEnabled(mScenePanel->box->DeleteEnabled());
  // The controls are filled before the scene is redrawn, and both happen after the record is
  // complete.
  RefreshSceneSizeControls();
  SyncControls();  // the open option windows too
  RefreshAll();
}

void TFormCompose::SceneProfileAdd() {
  rScenePanel& p = *mScenePanel;
  int32_t position = p.box->Position();
  std::string name;
  bool stored = false;
  if (gProfileNameAnswer)
    stored = gProfileNameAnswer(position, name);
  else
    stored = profile_ask_name(p.profiles, *p.box, &position, &name);
  if (!stored) return;
  // Taken after the name question, so a cancelled question leaves the working record untouched.
  scene_profile_form(*gCaptureCommons->composition, *p.profileForm);
  const bool was = mUpdating;
  // Store may refill the combo and move its index. The guard keeps that from being handled as a
  // profile chosen by the user.
  mUpdating = true;
  p.box->Store(position, name, *p.profileForm);
  mUpdating = was;
  p.profileDel->setEnabled(p.box->DeleteEnabled());
  p.profiles->setFocus();
}

void TFormCompose::SceneProfileDelete() {
  rScenePanel& p = *mScenePanel;
  // Nothing is asked when the current entry may not be deleted or there is no entry to delete.
  if (!p.box->DeleteEnabled() || !p.box->Victim()) return;
  if (MessageBox({.kind = 3,
                  .title = "Question",
                  .text = p.box->DeleteQuestion(),
                  .buttons = DLG_BIT_YES | DLG_BIT_NO,
                  .width = 320,
                  .height = 210,
                  .owner_form = this,
                  .position = PLACE_CENTER,
                  .default_result = DLG_RESULT_YES}) != DLG_RESULT_YES)
    return;
  scene_profile_form(*gCaptureCommons->composition, *p.profileForm);
  const bool was = mUpdating;
  // The guard is needed as in SceneProfileAdd: deleting changes the list and its index, and the
  // settings must not be replaced by a neighbouring profile.
  mUpdating = true;
  p.box->Delete(*p.profileForm);
  mUpdating = was;
  p.profileDel->setEnabled(p.box->DeleteEnabled());
  p.profiles->setFocus();
}
