#include "composer/options/com_resize_filter_view.h"

#include "capture/settings/com_resize_preview.h"

TResizeFilterView::TResizeFilterView(QWidget* parent)
    : QWidget(parent), mScene(std::make_unique<TRszViewScene>()) {
  setObjectName("reszFPanel");
  setFixedSize(cnSide, cnSide);
  mView = new TRszViewControl(this, mScene.get());
  mView->setGeometry(0, 0, cnSide, cnSide);
}

TResizeFilterView::~TResizeFilterView() {
  // The control unlinks the scene when it goes; it must go before the scene does.
  delete mView;
}

void TResizeFilterView::Refresh() { mScene->Invalidate(true, 0, 0); }
