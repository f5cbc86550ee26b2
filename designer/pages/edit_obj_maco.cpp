/*
 * Edits one mode byte that lives inside the draw entry. FormShow takes a pointer to that byte and
 * fills the list from it; from then on the list's index is the working value, and the preview
 * reads it there, so a choice is visible before it is stored. ListChanged only starts the delayed
 * slot and repaints, and ApplyMode later writes the index through the pointer. A null pointer
 * turns all of these steps off.
 */
#include "designer/pages/edit_obj_maco.h"

#include <QComboBox>
#include <QLabel>

#include "designer/pages/property_pages.h"
#include "elements/model/com_skins.h"
#include "framework/render/context/zef_composition.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/paint/zef_renderer_files.h"
#include "views/com_tool_attrs.h"

std::unique_ptr<TEditObjBase> edit_obj_maco_create(iPageHost& host) { return std::make_unique<TEditObjMaCo>(host); }

// The position in this table is the byte that gets stored, so a name put in the middle would shift
// the meaning of those after it. Too few names would still compile and leave null pointers at the
// end.
const char* const cnCompositionModeNames[cnCompositionModeCount] = {
    "Normal Alpha Blending", "Clear",        "Source",      "Destination", "Source Over",      "Destination Over",
    "Source In",             "Destination In", "Source Out", "Destination Out", "Source Atop", "Destination Atop",
    "XOR",                   "Plus",         "Minus",       "Multiply",    "Screen",           "Overlay",
    "Darken",                "Lighten",      "Color Dodge", "Color Burn",  "Hard Light",       "Soft Light",
    "Difference",            "Exclusion",    "Contrast",    "Invert",      "Invert RGB",
};

namespace {

constexpr int32_t cnPreviewWidth = 145, cnPreviewHeight = 242;

}  // namespace

void maco_preview_draw(cRendererSurface& rs, int32_t width, int32_t height, int32_t mode, cBitmap* picture) {
  rs.ResetStyles();
  if (picture && picture->IsOpened())
    rs.DrawBitmapXYWH(picture, (width - picture->Width()) / 2, 16, picture->Width(), picture->Height(), true,
                      nullptr);
  rs.NoPen();
  cGradientLinearX destination(0, 100);
  destination.AddStopRGBA(0, 253, 240, 111, 255);
  destination.AddStopRGBA(1, 254, 159, 52, 255);
  destination.Rotate(225);
  rs.SetFillGradient(&destination);
  // In the 145 x 242 preview the centre is (72.5, 171.5), so the disc runs from y 116.5 to 226.5.
  // The square below covers y 61 to 181, and the two overlap between 116.5 and 181.
  rs.Circle(nullptr, width / 2.0, height / 4.0 * 3 - 10, 55);
  // Set only after the disc is drawn, so that the disc itself blends normally. An empty selection
  // arrives here as -1 and takes the alpha mode.
  rs.SetCompositionMode(mode >= 0 && mode < cnCompositionModeCount ? uint8_t(mode) : uint8_t(COMPOSITION_ALPHA));
  cGradientLinearX source(0, 100);
  source.AddStopRGBA(0, 127, 193, 255, 220);
  source.AddStopRGBA(1, 5, 0, 95, 255);
  source.Rotate(45);
  rs.SetFillGradient(&source);
  rs.RoundedRectangleXYWH(nullptr, (width - 120) / 2.0, height / 2.0 - 60, 120, 120, 16);
  // Neither the mode nor a gradient that is gone outlives the drawing: the frame blends.
  rs.SetCompositionMode(COMPOSITION_ALPHA);
  rs.NoFill();
}

TEditObjMaCo::TEditObjMaCo(iPageHost& host)
    : TEditObjBase(host, PAGE_COMPOSITION), mPicture(bitmap_load_file("..\\comp_img.png")) {
  cPageUpdating updating(UpdatingCount());
  setObjectName("EditObjMaCo");
  resize(286, 310);
  auto* caption = new QLabel("Screen Composition Mode", this);
  caption->setObjectName("SpTBXLabel1");
  caption->setGeometry(8, 6, 270, 16);
  mList = new QComboBox(this);
  mList->setObjectName("blendMode");
  mList->setEditable(false);
  mList->setMaxVisibleItems(20);
  mList->setGeometry(8, 24, 270, mList->sizeHint().height());
  Anchors().Stretch(mList);
  QObject::connect(mList, &QComboBox::currentIndexChanged, this, [this] { ListChanged(); });
  mPreview = std::make_unique<TPagePreview>(
      this, QRect(131, 55, cnPreviewWidth, cnPreviewHeight),
      [this](cRendererSurface& rs, int32_t width, int32_t height) { DrawPreview(rs, width, height); });
  Anchors().Keep(mPreview->Panel());
  mSlot = Delayed().AddSlot([this] { return ApplyMode(); });
}

TEditObjMaCo::~TEditObjMaCo() = default;

void TEditObjMaCo::FormShow() {
  rDrawEntry* entry = Entry();
  mMode = entry && entry->kind == DK_MASTER_COMPOSITION ? entry->value.keywords : nullptr;
  if (!mMode) return;
  // Clearing, filling and selecting all fire currentIndexChanged; under this guard ListChanged
  // ignores them, so showing a page starts no delayed write.
  cPageUpdating updating(UpdatingCount());
  uint8_t mode = 0;
  {
    cToolRootLock lock(Root());
    mode = *mMode;
  }
  mList->clear();
  for (const char* name : cnCompositionModeNames) mList->addItem(QString::fromLatin1(name));
  // A stored 28 selects the last name; a stored 40 gives -1, which ApplyMode refuses to write.
  mList->setCurrentIndex(mode < cnCompositionModeCount ? mode : -1);
  mPreview->Invalidate();
}

void TEditObjMaCo::ListChanged() {
  if (Updating() || !mMode) return;
  Delayed().Changed(mSlot);
  mPreview->Invalidate();
}

bool TEditObjMaCo::ApplyMode() {
  const int32_t index = mList->currentIndex();
  // Nothing chosen (a stored mode past the list) writes nothing.
  if (!mMode || index < 0 || index >= cnCompositionModeCount) return false;
  // Stepping from 3 to 5 and back to 3 within the delay compares equal here and reports no change.
  const uint8_t old = *mMode;
  *mMode = uint8_t(index);
  return old != *mMode;
}

void TEditObjMaCo::DrawPreview(cRendererSurface& rs, int32_t width, int32_t height) {
  if (!mMode) return;
  maco_preview_draw(rs, width, height, mList->currentIndex(), mPicture.get());
}
