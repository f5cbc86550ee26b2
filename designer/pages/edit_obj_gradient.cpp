/*
 * Edits a gradient definition: its name, its gradient, an optional box and an animate flag.
 * FormShow binds the page to the entry's element, and the handlers change that element under the
 * root's lock and notify once the lock is released. The gradient editor and the preview both work
 * on copies, so neither a modal dialog nor drawing holds the lock. ShowBox serves both the first
 * display and a click on the box switch.
 */
#include "designer/pages/edit_obj_gradient.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>

#include "controls/scenes/qln_commons_teml.h"
#include "designer/model/com_app_commons.h"
#include "designer/pages/property_pages.h"
#include "elements/kinds/com_skins_gradient.h"
#include "elements/model/com_gradient.h"
#include "framework/render/context/zef_renderer.h"
#include "tools/kit/com_dialog_widgets.h"
#include "tools/dialogs/form_gradient.h"
#include "views/com_tool_attrs.h"

std::unique_ptr<TEditObjBase> edit_obj_gradient_create(iPageHost& host) {
  return std::make_unique<TEditObjGradient>(host);
}

namespace {

// The preview and its button keep this far from the page's right edge.
constexpr int32_t cnRightMargin = 10;

// A row's index here is also the index of its field in mBox, and ShowBox walks the two together,
// so the order and count must match.
constexpr rPageBoxField cnBoxRows[] = {
    {PLACE_X, "x", "valX1", "okX1", 64, 20, 156},
    {PLACE_Y, "y", "valY1", "okY1", 64, 51, 156},
    {PLACE_WIDTH, "width", "valX2", "okX2", 64, 82, 156},
    {PLACE_HEIGHT, "height", "valY2", "okY2", 64, 113, 156},
};

}  // namespace

TEditObjGradient::TEditObjGradient(iPageHost& host) : TEditObjBase(host, PAGE_GRADIENT) {
  cPageUpdating updating(UpdatingCount());
  setObjectName("EditObjGradient");
  resize(286, 383);
  auto* label = new QLabel("Gradient Name", this);
  label->setGeometry(8, 11, 86, 18);
  mName = &AddNameField(this, "grName");
  mName->Edit()->setGeometry(96, 8, 182, mName->Edit()->sizeHint().height());

  mPreview = std::make_unique<TPagePreview>(
      this, QRect(131, 36, cnPagePreviewSide, cnPagePreviewSide),
      [this](cRendererSurface& rs, int32_t width, int32_t height) { DrawPreview(rs, width, height); });

  mDefine = dialog_button(this, "Define Gradient", 131, 189, cnPagePreviewSide, 25);
  mDefine->setObjectName("SpTBXButton1");
  mDefine->OnClick = [this](TQLNButton*) { DefineGradient(); };

  mUseAnimate = new QCheckBox("Animate", this);
  mUseAnimate->setObjectName("useAnimate");
  mUseAnimate->setGeometry(16, 196, 100, 20);
  mPanelGBox = new QGroupBox(this);
  mPanelGBox->setObjectName("panelGBox");
  mPanelGBox->setGeometry(8, 228, 265, 148);
  mPanelGBox->hide();
  // The switch sits on the box's top edge, over its frame.
  mUseGBox = new QCheckBox("Use Gradient Box ", this);
  mUseGBox->setObjectName("useGBox");
  mUseGBox->setGeometry(16, 221, 140, 20);
  mUseGBox->setBackgroundRole(QPalette::Window);
  mUseGBox->setAutoFillBackground(true);
  mUseGBox->raise();
  // The clicked signal comes from the user and not from setChecked, so the page can set both boxes
  // itself without calling FlagClicked.
  for (QCheckBox* box : {mUseAnimate, mUseGBox})
    QObject::connect(box, &QCheckBox::clicked, this, [this, box] { FlagClicked(box); });

  for (size_t i = 0; i < std::size(cnBoxRows); ++i)
    mBox[i] = &AddBoxField(mPanelGBox, cnBoxRows[i], 12, [this] { return mElement ? &mElement->box : nullptr; });
}

TEditObjGradient::~TEditObjGradient() = default;

void TEditObjGradient::FormShow() {
  rDrawEntry* entry = Entry();
  mElement = entry && entry->kind == DK_GRADIENT ? gradient_of_entry(entry) : nullptr;
  if (!mElement) return;
  mName->ShowText(entry->name);
  cPageUpdating updating(UpdatingCount());
  if (List()) {
    // The switch belongs to alarm lists alone. In another list it is hidden, and the element's
    // stored flag is left as it is.
    const bool alarm = List()->role == ROLE_ALARM;
    mUseAnimate->setVisible(alarm);
    if (alarm) mUseAnimate->setChecked(mElement->animate != 0);
  }
  mUseGBox->setChecked(mElement->gbox != 0);
  ShowBox();
  mPreview->Invalidate();
}

void TEditObjGradient::ShowBox() {
  if (!mElement->gbox) {
    mPanelGBox->hide();
    return;
  }
  mPanelGBox->show();
  for (size_t i = 0; i < std::size(cnBoxRows); ++i) {
    const ePlace place = ePlace(cnBoxRows[i].place);
    {
      // FlagClicked calls this method with the root's lock already held, so the lock must be one
      // that the same thread can take again.
      cToolRootLock lock(Root());
      std::string text;
      mElement->box.Value(place).AsText(text);
      // Only empty values are filled in: a box of 10, empty, 200, empty becomes 10, 0, 200, 0.
      // This comes before ShowValue, so that the field shows the 0.
      if (text.empty()) mElement->box.Set(place, "0", Root(), List());
    }
    ShowValue(*mBox[i]);
  }
}

void TEditObjGradient::FlagClicked(QCheckBox* box) {
  if (Updating() || !mElement) return;
  cPageUpdating updating(UpdatingCount());
  {
    cToolRootLock lock(Root());
    uint8_t& flag = box == mUseGBox ? mElement->gbox : mElement->animate;
    // The stored flag is flipped and the check box follows it, so 0 becomes 1 and any other value
    // becomes 0.
    flag = flag ? 0 : 1;
    box->setChecked(flag != 0);
    if (box == mUseGBox) ShowBox();
  }
  NotifyChanged();
}

void TEditObjGradient::DefineGradient() {
  if (!mElement) return;
  rAppCommons& settings = Host().Settings();
  // The editor's stored position is read before the run and put back afterwards, whatever the
  // result.
  const int32_t kept_x = settings.dlg_grad_x, kept_y = settings.dlg_grad_y;
  std::unique_ptr<rGradient> working;
  {
    // The lock covers only the making of the copy. Held through exec, it would block other users
    // of the root for as long as the dialog is open. As the element is untouched meanwhile,
    // cancelling has nothing to undo.
    cToolRootLock lock(Root());
    if (mElement->gradient) {
      working.reset(mElement->gradient->Clone());
    } else {
      working = rGradient::Create();
      // As every gradient of a tool document: its picture comes from the tool file, never
      // from a file the document names.
      working->file_loading = false;
    }
  }
  int32_t result = cnGradientCancelled;
  {
    // The editor's place is its own for this run.
    rFormConfig placement;
    TFormGradient form(Host().DialogOwner(), working.get(),
                       gradient_form_settings(&placement, &settings.path_gimg, &settings.path_grad,
                                              &settings.path_glib, &settings.thkn_grad, &settings.thsz_grad));
    result = form.exec();
  }
  settings.dlg_grad_x = kept_x;
  settings.dlg_grad_y = kept_y;
  bool changed = false;
  {
    cToolRootLock lock(Root());
    if (result == cnGradientApplied) {
      // A new record takes the copy as the existing one does, its picture with it, and
      // loads no file either.
      if (!mElement->gradient) {
        mElement->gradient = rGradient::Create();
        mElement->gradient->file_loading = false;
      }
      mElement->gradient->Take(working.get());
      // Discarding when the element has no gradient falls through both branches, and like a cancel
      // it is not reported as a change.
      changed = true;
    } else if (result == cnGradientDiscarded && mElement->gradient) {
      mElement->gradient->FreeParts();
      mElement->gradient.reset();
      changed = true;
    }
  }
  // Runs for each outcome, also a cancelled one, and must stay after Take, which still reads the
  // working copy.
  working->FreeParts();
  if (!changed) return;
  mPreview->Invalidate();
  NotifyChanged();
}

std::unique_ptr<rGradient> gradient_preview_copy(const rGradient* gradient) {
  if (!gradient) return nullptr;
  std::unique_ptr<rGradient> copy(gradient->Clone());
  // The picture of a tool's bitmap gradient came from the tool file; the copy may load none.
  if (gradient->bitmap_cache) copy->bitmap_cache.reset(gradient->bitmap_cache->Share());
  return copy;
}

void gradient_preview_draw(cRendererSurface& rs, int32_t width, int32_t height, rGradient* gradient) {
  if (!gradient) return;
  rs.NoPen();
  gradient->SetFill(rs);
  // SetFill leaves fill_set unset when there is nothing to paint with, and Unset follows in either
  // case. At 145 x 145 the rectangle runs from (16, 16) to (129, 129), which leaves a rim of 16 on
  // each side.
  if (gradient->fill_set) rs.Rectangle(nullptr, 16, 16, width - 16, height - 16);
  gradient->Unset(rs);
}

void TEditObjGradient::DrawPreview(cRendererSurface& rs, int32_t width, int32_t height) {
  if (!mElement) return;
  std::unique_ptr<rGradient> copy;
  {
    cToolRootLock lock(Root());
    copy = gradient_preview_copy(mElement->Gradient());
  }
  gradient_preview_draw(rs, width, height, copy.get());
}

// Qt holds back the resize event of a hidden widget until it is shown, so the constructor's resize
// does not get here before the preview and the button exist.
void TEditObjGradient::resizeEvent(QResizeEvent* event) {
  TEditObjBase::resizeEvent(event);
  // The preview and its button stay at the right edge, as the pane is wider or narrower.
  const int32_t x = width() - cnRightMargin - cnPagePreviewSide;
  // At the design width of 286, x is 286 - 10 - 145 = 131, the place given in the constructor; at
  // 300 it is 145. The vertical positions stay as they are.
  mPreview->Panel()->move(x, mPreview->Panel()->y());
  mDefine->move(x, mDefine->y());
}
