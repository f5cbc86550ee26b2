/*
 * Edits an image element: its name, box, clip path, picture, crop margins, web address and flags.
 * FormShow binds the page to the element and fills the controls, with the updating count raised so
 * that the handlers ignore what the page itself sets. Handlers change the element under the root's
 * lock and notify after releasing it. Slow work such as reading a picture file is done before the
 * lock is taken. Auto Fit and Align compute new values from the picture and from the clip path,
 * and report a change only if something differs.
 */
#include "designer/pages/edit_obj_image.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <cmath>

#include "designer/model/com_app_commons.h"
#include "designer/pages/edit_obj_files.h"
#include "designer/pages/property_pages.h"
#include "elements/kinds/com_skins_image.h"
#include "elements/kinds/com_skins_path.h"
#include "elements/model/com_skins_object.h"
#include "framework/core/zef_2D.h"
#include "framework/core/zef_base_text.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/render/paint/zef_renderer_files.h"
#include "platform/zef_platform_qt.h"
#include "tools/kit/com_dialog_widgets.h"
#include "views/com_tool_attrs.h"

std::unique_ptr<TEditObjBase> edit_obj_image_create(iPageHost& host) { return std::make_unique<TEditObjImage>(host); }

// ---- the rules ----

bool auto_fit_margins(int32_t bw, int32_t bh, double ew, double eh, rCropMargins& margins) {
  // A box or picture without width or height has no proportions to fit.
  if (bw <= 0 || bh <= 0 || !(ew > 0) || !(eh > 0)) return false;
  // Compares the proportions ew / eh and bw / bh by cross-multiplying, which needs no division. A
  // 400 x 300 picture in a 200 x 100 box gives 60000 against 40000, so the box is relatively wider
  // and top and bottom are cropped by (300 - 100 * 400 / 200) / 2 = 50 each. The remaining 400 x
  // 200 has the box's 2:1 shape. In a 100 x 100 box it is 30000 against 40000, and left and right
  // lose 50 each.
  const double wide = ew * bh, tall = eh * bw;
  rCropMargins fitted;
  if (wide > tall) {
    // Both sides get the same whole margin. In the default rounding mode a half goes to the even
    // number, so 5 surplus rows give 2.5 and then 2 on each side, leaving one row too many.
    fitted.top = fitted.bottom = int32_t(std::nearbyint((bh - eh * bw / ew) / 2));
  } else if (wide < tall) {
    fitted.left = fitted.right = int32_t(std::nearbyint((bw - ew * bh / eh) / 2));
  }
  // Written only on success, so a refused call leaves the caller's margins alone. With equal
  // proportions neither branch ran, and the old margins are still replaced.
  margins = fitted;
  return true;
}

// ---- the page ----

namespace {

constexpr rPageBoxField cnImageBoxRows[] = {
    {PLACE_X, "x", "valX1", "okX1", 64, 40, 183},
    {PLACE_Y, "y", "valY1", "okY1", 64, 70, 183},
    {PLACE_WIDTH, "width", "valX2", "okX2", 64, 100, 183},
    {PLACE_HEIGHT, "height", "valY2", "okY2", 64, 130, 183},
    {PLACE_ANGLE, "rotation", "valCR", "okCR", 64, 160, 183},
};

QCheckBox* image_switch(QWidget* parent, const char* caption, const char* name, int32_t x, int32_t y, int32_t width) {
  auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
  box->setObjectName(name);
  box->setGeometry(x, y, width, 20);
  return box;
}

TQLNButton* image_button(QWidget* parent, const char* caption, const char* name, int32_t x, int32_t y,
                         int32_t width) {
  TQLNButton* button = dialog_button(parent, caption, x, y, width, 25);
  button->setObjectName(name);
  return button;
}

}  // namespace

TEditObjImage::TEditObjImage(iPageHost& host) : TEditObjBase(host, PAGE_IMAGE) {
  cPageUpdating updating(UpdatingCount());
  setObjectName("EditObjImage");
  resize(286, 433);

  page_label(this, "Image Name", 2, 8, 70);
  mName = &AddNameField(this, "imgName", true);
  mName->Edit()->setGeometry(76, 8, 128, mName->Edit()->sizeHint().height());
  Anchors().Stretch(mName->Edit());
  mDiscard = image_button(this, "Discard", "imgDiscard", 210, 7, 69);
  Anchors().Keep(mDiscard);
  mDiscard->OnClick = [this](TQLNButton*) { DiscardClicked(); };

  for (const rPageBoxField& row : cnImageBoxRows) {
    TPageValueField& field = AddBoxField(this, row, 2, [this] { return mElement ? &mElement->box : nullptr; });
    if (row.place == PLACE_WIDTH) mWidth = &field;
    if (row.place == PLACE_HEIGHT) mHeight = &field;
  }

  page_label(this, "clip to", 2, 194, 60);
  mClip = &AddReferenceCombo(this, "clipTo", "okClip");
  mClip->Place(64, 194, 122);
  mClip->OnApply = [this](TPageReferenceCombo&) { ApplyClip(); };
  Anchors().Stretch(*mClip);
  mAlign = image_button(this, "Align", "btnAlign", 219, 193, 60);
  Anchors().Keep(mAlign);
  mAlign->OnClick = [this](TQLNButton*) { AlignClicked(); };

  mBorder = image_switch(this, "Border", "useBorder", 8, 228, 120);
  mLoad = image_button(this, "Load", "btnLoad", 8, 254, 86);
  mLoad->OnClick = [this](TQLNButton*) { LoadClicked(); };
  mAutoFit = image_button(this, "Auto Fit", "btn11", 100, 254, 86);
  mAutoFit->OnClick = [this](TQLNButton*) { AutoFitClicked(); };
  mCrop = image_button(this, "Crop", "btnCrop", 193, 254, 86);
  mCrop->OnClick = [this](TQLNButton*) { CropClicked(); };

  mWebPanel = new QGroupBox(this);
  mWebPanel->setObjectName("indPanel");
  mWebPanel->setGeometry(8, 296, 270, 82);
  Anchors().Stretch(mWebPanel);
  // The switch sits on the group's top edge, where its caption would be, over the frame.
  mWebCamera = image_switch(this, "Web Camera JPEG Image ", "indCR", 16, 289, 170);
  mWebCamera->setBackgroundRole(QPalette::Window);
  mWebCamera->setAutoFillBackground(true);
  mWebCamera->raise();
  page_label(mWebPanel, "URL:", 8, 20, 34);
  mURL = new QLineEdit(mWebPanel);
  mURL->setObjectName("webURL");
  mURL->setGeometry(44, 20, 216, mURL->sizeHint().height());
  Anchors().Stretch(mURL);
  mRefresh = image_switch(mWebPanel, "Refresh every", "useRefresh", 8, 52, 110);
  mInterval = new QSpinBox(mWebPanel);
  mInterval->setObjectName("valRefresh");
  mInterval->setRange(0, 9999);
  mInterval->setSuffix(" sec");
  // Without keyboard tracking, valueChanged waits until typing is finished; otherwise entering 120
  // would store and notify 1, 12 and 120 in turn.
  mInterval->setKeyboardTracking(false);
  mInterval->setGeometry(124, 50, 90, mInterval->sizeHint().height());

  mPremultiplied = image_switch(this, "Source Image is Premultiplied", "isPremultiply", 8, 386, 260);
  mDiscardAfterUse = image_switch(this, "Discard After Use", "discAfUse", 8, 408, 260);

  for (QCheckBox* box : {mBorder, mPremultiplied, mDiscardAfterUse})
    QObject::connect(box, &QCheckBox::clicked, this, [this, box] { FlagClicked(box); });
  QObject::connect(mWebCamera, &QCheckBox::clicked, this, [this] { WebCameraClicked(); });
  QObject::connect(mRefresh, &QCheckBox::clicked, this, [this] { RefreshChanged(); });
  QObject::connect(mInterval, &QSpinBox::valueChanged, this, [this] { RefreshChanged(); });
  // Enter fetches again whatever the address; leaving only a changed one (editingFinished
  // follows Enter, and then the address is the stored one).
  QObject::connect(mURL, &QLineEdit::returnPressed, this, [this] { ApplyAddress(true); });
  QObject::connect(mURL, &QLineEdit::editingFinished, this, [this] { ApplyAddress(false); });
}

TEditObjImage::~TEditObjImage() = default;

void TEditObjImage::FormShow() {
  mElement = image_of_entry(Entry());
  if (!mElement) return;
  cPageUpdating updating(UpdatingCount());
  mName->ShowText(Entry()->name);
  {
    cToolRootLock lock(Root());
    // Made on show, unreported: an empty rotation draws as 0.
    std::string angle;
    mElement->box.Value(PLACE_ANGLE).AsText(angle);
    if (angle.empty()) mElement->box.Set(PLACE_ANGLE, "0", Root(), List());
  }
  // Comes after the rotation has been filled in, so that its field shows 0 instead of staying
  // blank.
  for (const rPageBoxField& row : cnImageBoxRows) ShowValue(*ValueField(row.edit));
  FillPathNames(mClip->Combo());
  ShowReference(mElement->Clip(), *mClip);
  // Align takes its target from the clip path, so without a clip the button has nothing to work
  // with. ApplyClip keeps this state up to date.
  mAlign->setEnabled(mElement->Clip() != nullptr);
  {
    cToolRootLock lock(Root());
    mBorder->setChecked(mElement->border != 0);
    mPremultiplied->setChecked(mElement->isprem != 0);
    mDiscardAfterUse->setChecked(mElement->discrd != 0);
    mWebCamera->setChecked(mElement->webimg != 0);
  }
  ShowWebPart();
}

// Callers raise the updating count first, as FormShow and WebCameraClicked do. Setting the
// interval can emit valueChanged, and RefreshChanged would otherwise store and notify values that
// are merely being shown.
void TEditObjImage::ShowWebPart() {
  cToolRootLock lock(Root());
  mURL->setText(page_qstring(mElement->link));
  mRefresh->setChecked(mElement->dorefr != 0);
  mInterval->setValue(mElement->refr);
  // A web camera image gets its picture from the address, so loading a file is offered only while
  // that switch is off.
  mLoad->setVisible(mElement->webimg == 0);
}

void TEditObjImage::FlagClicked(QCheckBox* box) {
  if (Updating() || !mElement) return;
  {
    cToolRootLock lock(Root());
    // The last choice catches whatever box is neither of the first two, so another switch
    // connected to this handler needs a case of its own.
    uint8_t& flag = box == mBorder ? mElement->border : box == mPremultiplied ? mElement->isprem : mElement->discrd;
    flag = box->isChecked() ? 1 : 0;
  }
  NotifyChanged();
}

void TEditObjImage::WebCameraClicked() {
  if (Updating() || !mElement) return;
  {
    cToolRootLock lock(Root());
    mElement->webimg = mWebCamera->isChecked() ? 1 : 0;
  }
  {
    cPageUpdating updating(UpdatingCount());
    // Must follow the write to webimg, because ShowWebPart reads that flag to show or hide the
    // Load button.
    ShowWebPart();
  }
  NotifyChanged();
}

void TEditObjImage::ApplyAddress(bool always) {
  if (Updating() || !mElement) return;
  const std::string address = page_text(mURL->text());
  {
    cToolRootLock lock(Root());
    if (!always && address == mElement->link) return;
    rSkinObject* root = Root();
    // The callback holds the root and not the page, so it does not depend on the page still being
    // there when it is called.
    mElement->SetWebLink(
        address, false,
        [root](cBitmap* bitmap, const void* loader) { return root && root->LinkedBitmapArrived(bitmap, loader); }, 0);
  }
  // Passes the root alone, whereas RefreshChanged also passes the list. The callback may be unset,
  // so it is tested first.
  if (OnElementChanged()) OnElementChanged()(Root(), nullptr, nullptr);
}

void TEditObjImage::RefreshChanged() {
  if (Updating() || !mElement) return;
  {
    // The switch and the spin box share this handler, so both values are stored whichever of them
    // changed.
    cToolRootLock lock(Root());
    mElement->dorefr = mRefresh->isChecked() ? 1 : 0;
    mElement->refr = mInterval->value();
  }
  if (OnElementChanged()) OnElementChanged()(Root(), List(), nullptr);
}

void TEditObjImage::ApplyClip() {
  if (!mElement) return;
  const std::string typed = mClip->Text();
  if (!CheckReferenceName(typed)) return;
  std::string before;
  {
    cToolRootLock lock(Root());
    const rObjRefByName* clip = mElement->Clip();
    // Stays empty when there is no clip or the clip has no target, so a first clip counts as a
    // change.
    if (const rDrawEntry* target = clip ? clip->Target() : nullptr) before = target->name;
    // A name that finds no path element with a command removes the clip; either way the
    // fitted path is made again.
    mElement->SetClip(trim_right(typed), List());
  }
  ShowReference(mElement->Clip(), *mClip);
  mAlign->setEnabled(mElement->Clip() != nullptr);
  // The combo box has been refilled from the element by now, so this compares the resulting clip
  // with the earlier one and not the raw typing. Applying the same name again notifies nobody.
  if (mClip->Text() != before) NotifyChanged();
}

void TEditObjImage::LoadClicked() {
  if (!mElement) return;
  const std::string name =
      page_ask_load_file(Host(), "Load Image", "JPG, JPEG, PNG, JNG - Image Files|*.jpg;*.jpeg;*.png;*.jng",
                         Host().Settings().path_bimg, "Images/");
  if (name.empty()) return;
  std::unique_ptr<cBitmap, rBitmapRelease> bitmap;
  {
    // The wait window lives only as long as this block, so it is gone before a failure message can
    // appear. The file is read without the lock, which is taken later just to hand over the
    // bitmap.
    std::unique_ptr<QWidget> wait = Host().WaitWindow("    Loading Image ... ");
    bitmap = bitmap_load_file(name);
  }
  bool taken = false;
  if (bitmap) {
    cToolRootLock lock(Root());
    taken = mElement->SetBitmap(bitmap.get());
  }
  // One message covers both failures: a file that gave no bitmap and a bitmap the element did not
  // take. In the second case the smart pointer still owns the bitmap and frees it on return.
  if (!taken) {
    page_load_failed(Host(), "image", name);
    return;
  }
  // The element owns the bitmap once SetBitmap has accepted it, so the smart pointer must let go
  // or it would be freed under the element.
  bitmap.release();
  NotifyChanged();
}

void TEditObjImage::DiscardClicked() {
  if (!mElement) return;
  ChangeElement([this] {
    mElement->DropBitmap();
    return true;
  });
}

void TEditObjImage::AutoFitClicked() {
  if (!mElement) return;
  ChangeElement([this] {
    cBitmap* bitmap = mElement->Bitmap();
    // Without an opened bitmap there is no picture size to fit, and nothing changes.
    if (!bitmap || !bitmap->IsOpened()) return false;
    rCropMargins margins = image_margins(*mElement);
    if (!auto_fit_margins(bitmap->Width(), bitmap->Height(), mElement->Width(), mElement->Height(), margins))
      return false;
    // A second press with the same box and picture computes the same margins and ends here, so it
    // is not reported as a change.
    if (margins == image_margins(*mElement)) return false;
    image_set_margins(*mElement, margins);
    return true;
  });
}

void TEditObjImage::AlignClicked() {
  if (!mElement) return;
  bool changed = false;
  {
    cToolRootLock lock(Root());
    const rObjRefByName* clip = mElement->Clip();
    rObjPath* path = clip ? path_of_entry(clip->Target()) : nullptr;
    if (!path) return;
    // The path is built, measured and freed within one hold of the lock, so the clip cannot change
    // in between.
    const cPath* built = path->BuildPath(true);
    if (!built) return;
    const rRectD bounds = built->Bounds();
    // The bounds were copied by value above; the built path must not be used after this call.
    path->FreePath();
    // Turns two corners into a position and a size: bounds from (10, 20) to (110, 70) give 10, 20,
    // 100, 50.
    const double place[4] = {bounds.x1, bounds.y1, bounds.x2 - bounds.x1, bounds.y2 - bounds.y1};
    const double now[4] = {mElement->X(), mElement->Y(), mElement->Width(), mElement->Height()};
    bool on_bounds = true;
    for (int32_t i = 0; i < 4; ++i) on_bounds = on_bounds && float_equal(place[i], now[i]);
    if (on_bounds) return;
    // These are the edit names from cnImageBoxRows, and ValueField's result is dereferenced
    // unchecked, so a renamed field must be renamed here too. The order must match the numbers
    // below.
    const char* names[5] = {"valX1", "valY1", "valX2", "valY2", "valCR"};
    // The fifth number sets the rotation to 0, because the bounds are an upright rectangle and a
    // turned box would not cover them.
    const double numbers[5] = {place[0], place[1], place[2], place[3], 0};
    for (int32_t i = 0; i < 5; ++i)
      if (SetValueFromNumber(*ValueField(names[i]), numbers[i])) changed = true;
    // The cache was made for the old box, so it is dropped as soon as one of the five values has
    // changed, and kept otherwise.
    if (changed) mElement->DropCache();
  }
  if (changed) NotifyChanged();
}

void TEditObjImage::CropClicked() {
  if (!mElement) return;
  // The crop dialog receives this page and works through it; its result is not used here, so
  // notifying about a new crop is not done in this method.
  TFormEditCrop dialog(Host().DialogOwner(), false, *this);
  dialog.exec();
}
