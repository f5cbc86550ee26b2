// TFormCompose: the editing of the scene panel's "Watermark" page and the font pop-up. The
// page's controls are built with the panel (form_compose_scene.cpp); each handler here
// writes one value through the watermark routines (com_scene_watermark.h), which the
// watermark options window calls too, and shows what the value changes on the page.
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_installs.h"
#include "composer/commands/com_compose_window.h"
#include "composer/options/com_scene_watermark.h"
#include "composer/options/form_watermark.h"
#include "composer/window/form_compose.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/dialogs/qln_form_wait.h"
#include "controls/widgets/qln_button.h"
#include "controls/widgets/qln_checkbox.h"
#include "controls/widgets/qln_color_button.h"
#include "controls/widgets/qln_form_panel_font.h"
#include "controls/widgets/qln_label.h"
#include "platform/zef_platform_qt.h"
#include "platform/zef_platform_spin_gauge.h"
#include "tools/kit/com_color_choice.h"
#include "tools/kit/com_color_popup.h"
#include "tools/kit/com_dialog_widgets.h"
#include "tools/kit/com_tool_dialog_frame.h"

namespace {

// The composer's answers to the watermark routines.
class cComposeWatermarkRequests : public iWatermarkRequests {
public:
  // The window owns the page record and the record holds this object by value, so the reference
  // stays good for as long as the page can make requests.
  explicit cComposeWatermarkRequests(TFormCompose& window) : mWindow(window) {}
  bool OutputView() const override { return mWindow.IsOutputView(); }
  void RequestRefit(bool now, int32_t delay_ms) override { mWindow.RequestRefit(now, delay_ms); }
  void RequestWatermarkRender(bool now, int32_t delay_ms) override { mWindow.RequestWatermarkRender(now, delay_ms); }
  void RequestWatermarkRefit(bool now, int32_t delay_ms) override { mWindow.RequestWatermarkRefit(now, delay_ms); }

private:
  TFormCompose& mWindow;
};

// The colour pop-up's tag of the text colour button (the scene panel's own buttons use 0, 1).
constexpr int32_t cnWatermarkColorTag = 0x57;

// Row and column parts of the position boxes' object names: row 1 with column 2 gives "wmrk025R".
// They have to match the names the boxes were built with, since the lookup goes by name.
const char* const kWatermarkCellRows[5] = {"000", "025", "050", "075", "100"};
const char* const kWatermarkCellColumns[3] = {"L", "C", "R"};

}  // namespace

// Ties the page's widgets to what its handlers need between clicks. The pointers are filled in by
// BuildWatermarkPage and owned by their Qt parents, so deleting the record deletes none of the
// controls.
struct TFormCompose::rWatermarkPage {
  explicit rWatermarkPage(TFormCompose& window) : requests(window) {}
  cComposeWatermarkRequests requests;
  QWidget* page = nullptr;
  TQLNCheckBox *overOut = nullptr, *overComp = nullptr, *useText = nullptr, *useImage = nullptr, *embed = nullptr;
  TQLNCheckBox *useTrans = nullptr, *useScale = nullptr, *diffY = nullptr;
  QLineEdit *text = nullptr, *fileName = nullptr;
  TQLNButton *font = nullptr, *browse = nullptr, *reset = nullptr;
  TQLNColorButton* color = nullptr;
  TSpinEditGauge *transp = nullptr, *scale = nullptr, *paddX = nullptr, *paddY = nullptr;
  TQLNLabel* paddLabel = nullptr;
  // Stored row by row, index = row * 3 + column: index 7 is row 2, column 1, the box "wmrk050C".
  std::array<TQLNCheckBox*, 15> cells{};
  // The font panel drops down from "Font"; it edits this record while it is open.
  TFormPanelFont* fontPanel = nullptr;
  // The panel keeps working on this record after the click that opened it has returned, so it has
  // to be a member and not a local of the click handler.
  rFontState fontState;
  // The watermark options window while it is open.
  QPointer<TFormWatermark> window;
};

// Stands below the full definition of the record because delete needs the complete type to run its
// destructor.
void TFormCompose::rWatermarkPageFree::operator()(rWatermarkPage* page) const { delete page; }

// Gives null until BuildWatermarkPage has run.
TFormPanelFont* TFormCompose::WatermarkFontPanel() const {
  return mWatermarkPage ? mWatermarkPage->fontPanel : nullptr;
}

// Finds the controls by object name, adds the ones the page still lacks, then wires them all up.
// The named controls must exist before the call, because most of the pointers are used below
// without a null test.
void TFormCompose::BuildWatermarkPage(QWidget* page) {
  mWatermarkPage.reset(new rWatermarkPage(*this));
  rWatermarkPage& w = *mWatermarkPage;
  w.page = page;
  // findChild matches both type and name and gives null when either differs, so renaming a control
  // or changing its class has to be repeated here.
  const auto box = [page](const char* name) { return page->findChild<TQLNCheckBox*>(name); };
  const auto spin = [page](const char* name) { return page->findChild<TSpinEditGauge*>(name); };
  w.overOut = box("wmrkOverOut");
  w.overComp = box("wmrkOverComp");
  w.useText = box("wmrkTextUse");
  w.useImage = box("wmrkImgUse");
  w.embed = box("wmrkEmbed");
  w.useTrans = box("wmrkUseTrnsp");
  w.useScale = box("wmrkUseScal");
  w.diffY = box("wmrkDiffY");
  w.text = page->findChild<QLineEdit*>("wmrkText");
  w.fileName = page->findChild<QLineEdit*>("wmrkImgFN");
  w.font = page->findChild<TQLNButton*>("wmrkFont");
  w.color = page->findChild<TQLNColorButton*>("wmrkTextClr");
  w.transp = spin("wmrkTransp");
  w.scale = spin("wmrkScale");
  w.paddX = spin("wmrkPaddX");
  w.paddY = spin("wmrkPaddY");
  w.paddLabel = page->findChild<TQLNLabel*>("wmrkLPadd");
  // The joined name is a temporary string that lives until the lookup has returned, so passing its
  // c_str() is enough.
  for (int32_t r = 0; r < 5; ++r)
    for (int32_t c = 0; c < 3; ++c)
      w.cells[size_t(r * 3 + c)] = box((std::string("wmrk") + kWatermarkCellRows[r] + kWatermarkCellColumns[c]).c_str());

  // The file name box makes room for its "..." button; "Reset" goes below the paddings.
  w.fileName->resize(164, w.fileName->height());
  w.browse = dialog_button(page, "...", 194, w.fileName->y(), 34, w.fileName->height());
  w.browse->setObjectName("wmrkBrowse");
  // Placed from the Y padding's real bottom edge, so it follows a change of the layout above. With
  // that edge at 300 the button starts at 312 and ends at 337, and the page's minimum height
  // becomes 349.
  w.reset = dialog_button(page, "Reset", 8, w.paddY->geometry().bottom() + 12, 80, 26);
  w.reset->setObjectName("wmrkReset");
  page->setMinimumHeight(w.reset->geometry().bottom() + 12);
  w.fontPanel = new TFormPanelFont(this);
  w.fontPanel->HostPopup()->setObjectName("PopupFont");

  // Builds the argument of the watermark routines anew for each call, so it refers to the settings
  // of that moment. It dereferences gCaptureCommons, which is why the page's handlers call it only
  // once active() has answered true.
  const auto edit = [this] {
    return rWatermarkEdit{rSceneEdit{*gCaptureCommons, *this}, mWatermarkPage->requests};
  };
  // False while code fills the page, so values set by the program are not stored again as the
  // user's edits, and false while there are no settings or no composition to write to.
  const auto active = [this] { return !mUpdating && gCaptureCommons && gCaptureCommons->composition; };
  // Runs fn and shows the page again under the guard.
  const auto then_show = [this, active](const std::function<void()>& fn) {
    // Tested before fn runs: the edit() inside fn relies on it.
    if (!active()) return;
    fn();
    const bool was = mUpdating;
    mUpdating = true;
    SyncWatermarkPanel();
    mUpdating = was;
  };

  // The box's own checked state is not read. Each box of the pair stands for one fixed value, and
  // the sync afterwards shows both from what was stored, so clicking a box that is already on
  // cannot leave the pair empty.
  w.overOut->OnClick = [then_show, edit](TQLNCheckBox*) { then_show([&] { scene_set_watermark_layer(edit(), true); }); };
  w.overComp->OnClick = [then_show, edit](TQLNCheckBox*) {
    then_show([&] { scene_set_watermark_layer(edit(), false); });
  };
  w.useText->OnClick = [then_show, edit](TQLNCheckBox*) { then_show([&] { scene_set_watermark_kind(edit(), true); }); };
  w.useImage->OnClick = [then_show, edit](TQLNCheckBox*) {
    then_show([&] { scene_set_watermark_kind(edit(), false); });
  };
  // Every keystroke is stored; the render waits for the typing to pause.
  connect(w.text, &QLineEdit::textChanged, this, [active, edit](const QString& text) {
    // Unlike the box clicks, no page sync follows, so the line is not rewritten under the cursor
    // while the user types.
    if (active()) scene_set_watermark_text(edit(), text_from_qstring(text));
  });
  connect(w.fileName, &QLineEdit::textChanged, this, [active, edit](const QString& text) {
    if (active()) scene_set_watermark_file(edit(), file_name_from_qstring(text));
  });
  w.font->OnClick = [this, active](TQLNButton*) {
    if (active()) WatermarkFontClick();
  };
  w.browse->OnClick = [this, active](TQLNButton*) {
    if (active()) WatermarkBrowseClick();
  };
  w.embed->OnClick = [this, active](TQLNCheckBox* sender) {
    if (active()) WatermarkEmbedClick(sender->Checked());
  };
  // The sync inside then_show comes first because it settles whether the spin is enabled; the
  // focus moves there only when it can take typing.
  w.useTrans->OnClick = [this, then_show, edit](TQLNCheckBox* sender) {
    then_show([&] { scene_set_watermark_opacity_use(edit(), sender->Checked()); });
    if (sender->Checked() && mWatermarkPage->transp->isEnabled()) mWatermarkPage->transp->Edit()->setFocus();
  };
  w.useScale->OnClick = [this, then_show, edit](TQLNCheckBox* sender) {
    then_show([&] { scene_set_watermark_scale_use(edit(), sender->Checked()); });
    if (sender->Checked() && mWatermarkPage->scale->isEnabled()) mWatermarkPage->scale->Edit()->setFocus();
  };
  w.transp->OnChange = [active, edit](TSpinEditGauge* sender) {
    if (active()) scene_set_watermark_opacity(edit(), dialog_spin_clamped(sender));
  };
  w.scale->OnChange = [active, edit](TSpinEditGauge* sender) {
    if (active()) scene_set_watermark_scale(edit(), dialog_spin_clamped(sender));
  };
  // The index is captured by value and split back into row and column: 7 gives 7 / 3 = 2 and 7 % 3
  // = 1.
  for (int32_t i = 0; i < 15; ++i)
    w.cells[size_t(i)]->OnClick = [then_show, edit, i](TQLNCheckBox*) {
      then_show([&] { scene_set_watermark_position(edit(), uint8_t(i / 3), uint8_t(i % 3)); });
    };
  w.paddX->OnChange = [this, active, edit](TSpinEditGauge* sender) {
    if (!active() || !scene_set_watermark_padding_x(edit(), kPanelWatermark, dialog_spin_clamped(sender))) return;
    // The Y padding followed: shown, the spin being typed in left alone.
    const bool was = mUpdating;
    // SetValue can fire the Y spin's OnChange. Under the guard that handler does nothing, so the
    // value that followed is not stored a second time as an edit of its own.
    mUpdating = true;
    mWatermarkPage->paddY->SetValue(gCaptureCommons->composition->wm_padd_y);
    mUpdating = was;
  };
  w.diffY->OnClick = [this, then_show, edit](TQLNCheckBox* sender) {
    then_show([&] { scene_set_watermark_diff_y(edit(), sender->Checked()); });
    if (sender->Checked() && mWatermarkPage->paddY->isEnabled()) mWatermarkPage->paddY->Edit()->setFocus();
  };
  w.paddY->OnChange = [active, edit](TSpinEditGauge* sender) {
    if (active()) scene_set_watermark_padding_y(edit(), kPanelWatermark, dialog_spin_clamped(sender));
  };
  w.reset->OnClick = [then_show, edit](TQLNButton*) { then_show([&] { scene_reset_watermark(edit()); }); };

  // "Watermark Settings" joins the composer's option windows.
  if (QMenu* windows = findChild<QMenu*>("menuSceneOptions")) {
    QAction* item = windows->addAction(QString::fromUtf8(option_window_heading(OPTION_WATERMARK)));
    item->setObjectName(QString("optionWindow%1").arg(int(OPTION_WATERMARK)));
    connect(item, &QAction::triggered, this, [this] {
      // Only the guard is tested here, as OpenWatermarkWindow tests the page, the settings and the
      // composition itself.
      if (!mUpdating) OpenWatermarkWindow();
    });
  }

  // The text colour shares the panel's colour pop-up: its store calls learn the watermark's
  // tag, the other buttons keep theirs.
  cColorPopup* popup = SceneColorPopup();
  // Made at click time and not once at build time, so the target belongs to the composition that
  // is current when the pop-up opens. The tag is what leads the store calls below back to the
  // watermark.
  const auto binding = [](TQLNColorButton* button) {
    rColorButton b;
    b.button = button;
    b.target = scene_watermark_color_target(*gCaptureCommons->composition);
    b.tag = cnWatermarkColorTag;
    return b;
  };
  // A copy taken before the calls are replaced, and captured by value in each lambda. Reading
  // popup->Store at call time instead would make a forwarded call reach itself without end.
  cColorPopup::rStoreCalls others = popup->Store;
  popup->Store.mixed = [edit, others](const rColorButton& b, uint32_t color) {
    if (b.tag != cnWatermarkColorTag) return others.mixed(b, color);
    // The target held in b is not used for storing; the callback works on the one the action
    // routine passes in. The other watermark store calls do the same.
    scene_watermark_color_action(edit(), [color](const rColorTarget& t) {
      color_target_mixer_ok(t, color);
      return COLOR_ACTION_COMPARE;
    });
  };
  popup->Store.picked = [edit, others](const rColorButton& b, uint32_t color) {
    if (b.tag != cnWatermarkColorTag) return others.picked(b, color);
    scene_watermark_color_action(edit(), [color](const rColorTarget& t) {
      color_target_pick(t, color);
      return COLOR_ACTION_COMPARE;
    });
  };
  popup->Store.edit_gradient = [edit, others](const rColorButton& b, int32_t x, int32_t y) {
    if (b.tag != cnWatermarkColorTag) return others.edit_gradient(b, x, y);
    scene_watermark_color_action(edit(), [x, y](const rColorTarget& t) {
      // Has to be read before the edit, which can drop the gradient. Result 3 then counts as a
      // change if one was held and goes to the comparison if none was; result 1 is a change either
      // way.
      const bool existed = *t.gradient != nullptr;
      const int32_t result = color_target_edit_gradient(t, *gCaptureCommons, x, y);
      if (result == 0) return COLOR_ACTION_NONE;
      // Use marks the gradient used; Remove drops it, a change only for one held before.
      return result == 1 || (result == 3 && existed) ? COLOR_ACTION_CHANGED : COLOR_ACTION_COMPARE;
    });
  };
  popup->Store.use_gradient = [edit, others](const rColorButton& b) {
    if (b.tag != cnWatermarkColorTag) return others.use_gradient(b);
    scene_watermark_color_action(edit(), [](const rColorTarget& t) {
      return color_target_toggle_gradient(t) ? COLOR_ACTION_CHANGED : COLOR_ACTION_NONE;
    });
  };
  w.color->OnClick = [this, active, binding](TQLNColorButton* sender) {
    if (active()) SceneColorPopup()->Open(binding(sender));
  };
  w.color->OnRClick = [this, active, binding](TQLNColorButton* sender) {
    if (active()) SceneColorPopup()->RightClick(binding(sender));
  };
}

// Derives the padding controls' state from the stored alignment. The Y spin needs both an
// alignment that offers padding and the separate Y setting; otherwise it stays disabled.
void TFormCompose::ShowWatermarkPadding() {
  if (!mWatermarkPage || !gCaptureCommons || !gCaptureCommons->composition) return;
  rWatermarkPage& w = *mWatermarkPage;
  const rComposition& c = *gCaptureCommons->composition;
  const bool offered = scene_watermark_padding_offered(c.wm_alvert, c.wm_alhorz);
  if (w.paddLabel) w.paddLabel->SetEnabled(offered);
  w.paddX->setEnabled(offered);
  w.diffY->SetEnabled(offered);
  w.paddY->setEnabled(offered && c.wm_diff_y);
  // Takes its colour from the file name box, so that box's enabled state must be set before this
  // runs. Only the colour changes here, which is why WatermarkBrowseClick tests the box again.
  w.browse->SetColorIndex(w.fileName->isEnabled() ? CLR_ORANGE : CLR_GRAY);
}

// Expects the caller to have checked active(), since the page and the composition are used at
// once. Does nothing while the watermark's text is not in use.
void TFormCompose::WatermarkFontClick() {
  rWatermarkPage& w = *mWatermarkPage;
  rComposition& c = *gCaptureCommons->composition;
  if (!c.wm_txtuse) return;
  if (missing_font_declined(this, c.wm_fface, this)) return;
  // The panel gets a copy of the font, not the composition's own fields, so its changes reach the
  // composition only through ApplyWatermarkFont and the watermark routine.
  w.fontState = rFontState{c.wm_fface, c.wm_fsize, c.wm_fattr};
  w.fontPanel->AttachFont(&w.fontState, false, [this](TFormPanelFont*) { ApplyWatermarkFont(); });
  w.fontPanel->PopupBelow(w.font);
}

// Called back by the open panel, later than the click that checked everything, so the page and the
// composition are tested anew.
void TFormCompose::ApplyWatermarkFont() {
  if (!mWatermarkPage || !gCaptureCommons || !gCaptureCommons->composition) return;
  const rFontState& f = mWatermarkPage->fontState;
  scene_set_watermark_font(rWatermarkEdit{rSceneEdit{*gCaptureCommons, *this}, mWatermarkPage->requests}, f.face,
                           f.size, f.style);
}

void TFormCompose::WatermarkBrowseClick() {
  rWatermarkPage& w = *mWatermarkPage;
  if (!w.fileName->isEnabled()) return;
  rCaptureCommons& commons = *gCaptureCommons;
  rFileQuestion question;
  question.title = "Image File Selection";
  question.filter = "JPG, JPEG, PNG, JNG - Image Files|*.jpg;*.jpeg;*.png;*.jng";
  question.folder = watermark_browse_folder(commons.path_wmfn, commons.composition->wm_imgfnm, data_folder());
  const std::string chosen = AskFileName(question);
  if (chosen.empty()) return;
  // Keeps the folder with a closing slash for the next question: "/pics/logo.png" leaves "/pics/".
  commons.path_wmfn = std::filesystem::path(chosen).parent_path().string() + "/";
  // Through the box's own change with an empty name before: the image is always read again.
  commons.composition->wm_imgfnm.clear();
  const bool was = mUpdating;
  // QLineEdit reports a change only when the text differs, so picking the same file again would go
  // unnoticed without emptying the box. The guard keeps the emptying itself from being stored.
  mUpdating = true;
  w.fileName->clear();
  mUpdating = was;
  // Runs with the guard restored to its earlier state, so the textChanged handler stores the name
  // through scene_set_watermark_file.
  w.fileName->setText(qstring_from_file_name(chosen));
}

// The click has already flipped the box before the work is done or refused, so each way out ends
// in show(), which sets the box from the stored state.
void TFormCompose::WatermarkEmbedClick(bool checked) {
  rWatermarkPage& w = *mWatermarkPage;
  rComposition& c = *gCaptureCommons->composition;
  const rWatermarkEdit edit{rSceneEdit{*gCaptureCommons, *this}, w.requests};
  const auto show = [this] {
    const bool was = mUpdating;
    mUpdating = true;
    SyncWatermarkPanel();
    mUpdating = was;
  };
  if (checked) {
    {
      // The wait object lives only in this block, so it is gone before the page is shown again.
      auto wait = wait_window_show(" Embedding Watermark Image ... ", this);
      scene_embed_watermark(edit);
    }
    show();
    return;
  }
  // The question appears only when scene_unembed_asks says so for this file name. An answer other
  // than Yes leaves the image embedded, and show() puts the tick back.
  if (scene_unembed_asks(c.wm_imgfnm) && MessageBox(scene_discard_question("Watermark", this)) != DLG_RESULT_YES) {
    show();
    return;
  }
  scene_unembed_watermark(edit);
  show();
}

TFormWatermark* TFormCompose::OpenWatermarkWindow() {
  if (!mWatermarkPage || !gCaptureCommons || !gCaptureCommons->composition) return nullptr;
  const QPoint at = option_window_point(mPanels[PANEL_SCENE]);
  const rSceneEdit edit{*gCaptureCommons, *this};
  // Qt clears the QPointer when the window is destroyed, so a closed and deleted window is not
  // mistaken for an open one. The lambda captures locals by reference and must therefore run
  // before this function returns.
  return option_window_open<TFormWatermark>(mWatermarkPage->window, [&] {
    return new TFormWatermark(at.x(), at.y(), edit, mWatermarkPage->requests);
  });
}
