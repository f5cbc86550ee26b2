#include "tools/editors/edit_attr_gradient.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "capture/settings/com_canvas_patterns.h"
#include "capture/settings/com_capture_commons.h"
#include "controls/widgets/qln_color_button.h"
#include "elements/kinds/com_skins_gradient.h"
#include "elements/model/com_gradient.h"
#include "framework/render/context/zef_renderer.h"
#include "tools/kit/com_color_choice.h"

namespace {

constexpr int32_t cnGradientApply = 1, cnGradientDiscard = 3;
constexpr int32_t cnPreviewInset = 10;
constexpr int32_t cnEditorBelowButton = 6;

}  // namespace

// ---- the preview ----

TAttrGradientScene::~TAttrGradientScene() = default;

void TAttrGradientScene::Render(int32_t width, int32_t height) {
  paint_checker_preview(*Renderer(), width, height, [this](cRendererSurface& rs, int32_t w, int32_t h) {
    rGradient* gradient = mEditor ? mEditor->ShownGradient() : nullptr;
    if (!gradient || w <= 2 * cnPreviewInset || h <= 2 * cnPreviewInset) return;
    rs.NoPen();
    gradient->SetFill(rs);
    rs.Rectangle(nullptr, cnPreviewInset, cnPreviewInset, w - cnPreviewInset, h - cnPreviewInset);
    gradient->Unset(rs);
  });
}

TAttrGradientControl::TAttrGradientControl(QWidget* parent, TAttrGradientScene* scene) : TQLNCustomControl(parent) {
  SetScene(scene);
}

TAttrGradientControl::~TAttrGradientControl() { SetScene(nullptr); }

// ---- the page ----

TEditAttrGradient::TEditAttrGradient(QWidget* parent, rCaptureCommons* settings)
    : QWidget(parent), mSettings(settings) {
  setObjectName("EditAttrGradient");
  resize(286, 175);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 8, 8, 0);
  column->setSpacing(5);
  mButton = new TQLNColorButton(this);
  mButton->setObjectName("grEditor");
  mButton->SetButtonText("Gradient Editor");
  mButton->SetFontFace("Verdana");
  mButton->SetFontSize(9);
  mButton->SetFontStyle(1);
  mButton->setFixedSize(128, 29);
  column->addWidget(mButton, 0, Qt::AlignRight);
  // The preview's panel sits 2 px further in than the button, as the form draws it.
  auto* row = new QHBoxLayout();
  row->setContentsMargins(0, 0, 4, 0);
  row->addStretch(1);
  mPanel = new QFrame(this);
  mPanel->setObjectName("Panel1");
  // At most 122 px square; in a pane lower than the page the preview gives up height first
  // rather than leave the pane to scroll.
  mPanel->setFixedWidth(122);
  mPanel->setMinimumHeight(40);
  mPanel->setMaximumHeight(122);
  mPanel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  auto* fill = new QVBoxLayout(mPanel);
  fill->setContentsMargins(0, 0, 0, 0);
  mScene = std::make_unique<TAttrGradientScene>(this);
  mPreview = new TAttrGradientControl(mPanel, mScene.get());
  fill->addWidget(mPreview);
  row->addWidget(mPanel);
  column->addLayout(row, 1);
  column->addStretch(0);  // what the preview cannot take in a taller pane

  mButton->OnClick = [this](TQLNColorButton*) { EditorClick(); };
  RunGradientEditor = [this](rGradient& gradient, int32_t x, int32_t y) {
    if (!gGradientEditorHook || !mSettings) return 0;
    return gGradientEditorHook(gradient, x, y, *mSettings);
  };
}

TEditAttrGradient::~TEditAttrGradient() {
  // The control goes with the panel; it must not show a scene that is gone.
  mPreview->SetScene(nullptr);
}

rObjGradient* TEditAttrGradient::GradientElement() const {
  if (!mAttr || mAttr->mKind != ATTR_GRADIENT) return nullptr;
  return gradient_of_entry(mAttr->mEntry);
}

void TEditAttrGradient::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  ShowGradient();
}

void TEditAttrGradient::ShowGradient() {
  {
    // The render thread may be building the gradient's caches; the copy takes none.
    cToolRootLock hold(mRoot);
    const rObjGradient* element = GradientElement();
    mShown.reset(element && element->gradient ? element->gradient->Clone() : nullptr);
    // The picture of a bitmap gradient is no part of a copy; the preview shares it.
    if (mShown && element->gradient->bitmap_cache) mShown->bitmap_cache.reset(element->gradient->bitmap_cache->Share());
  }
  mButton->SetGradient(mShown.get());
  mScene->Invalidate(true, mPreview->width(), mPreview->height());
}

QPoint TEditAttrGradient::EditorPoint() const {
  return mButton->mapToGlobal(QPoint(0, mButton->height() + cnEditorBelowButton));
}

void TEditAttrGradient::EditorClick() {
  rObjGradient* element = GradientElement();
  if (!element || !RunGradientEditor) return;
  const QPoint below = EditorPoint();
  if (mSettings && mSettings->form_grad.x == -1 && mSettings->form_grad.y == -1) {
    mSettings->form_grad.x = below.x();
    mSettings->form_grad.y = below.y();
  }
  bool had = false;
  std::unique_ptr<rGradient> working;
  {
    cToolRootLock hold(mRoot);
    had = element->gradient != nullptr;
    working.reset(had ? element->gradient->Clone() : rGradient::Create().release());
  }
  const QPointer<TEditAttrGradient> alive(this);
  const int32_t result = RunGradientEditor(*working, below.x(), below.y());
  // The window runs an event loop: a page closed meanwhile has nothing left to write.
  if (!alive) return;
  bool changed = false;
  if (result == cnGradientApply) {
    cToolRootLock hold(mRoot);
    if (element->gradient) {
      rGradient& held = *element->gradient;
      // The window works on copies, and copies carry no picture: a bitmap gradient read from
      // the tool file (which never loads image files) would lose its own. One that still
      // names the same image keeps it.
      if (!working->bitmap_cache && held.bitmap_cache && working->bmpfn == held.bmpfn)
        working->bitmap_cache = std::move(held.bitmap_cache);
      held.Take(working.get());
    } else {
      element->gradient = std::move(working);
    }
    changed = true;
  } else if (result == cnGradientDiscard && had) {
    cToolRootLock hold(mRoot);
    element->gradient.reset();
    changed = true;
  }
  // Cancel leaves the element as it was: a gradient made for the window was never attached.
  if (!changed) return;
  ShowGradient();
  NotifyChange();
}
