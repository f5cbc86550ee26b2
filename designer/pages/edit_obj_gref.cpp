/*
 * Ties a gradient command to a gradient definition through the entry's reference by name. FormShow
 * picks up the reference, ApplyName resolves a new name against the list, and DrawPreview follows
 * the reference each time it draws. The states taken before and after an edit decide whether the
 * change is notified.
 */
#include "designer/pages/edit_obj_gref.h"

#include <QComboBox>

#include "designer/pages/edit_obj_gradient.h"
#include "designer/pages/property_pages.h"
#include "elements/kinds/com_skins_gradient.h"
#include "elements/model/com_gradient.h"
#include "elements/model/com_skins.h"
#include "framework/core/zef_base_text.h"
#include "views/com_tool_attrs.h"

std::unique_ptr<TEditObjBase> edit_obj_gref_create(iPageHost& host) { return std::make_unique<TEditObjGRef>(host); }

bool gradient_reference_resolve(rObjRefByName& reference, std::string_view name, const cDrawEntries* list) {
  if (reference.Resolve(name, list) && reference.entry->kind == DK_GRADIENT) return true;
  // Undoes a hit of the wrong kind: if the name belongs to a path, say, the entry is cleared, so
  // that Target does not lead the command to something that is no gradient.
  if (reference.entry) {
    reference.entry = nullptr;
    reference.name.assign(name);
  }
  return false;
}

TEditObjGRef::TEditObjGRef(iPageHost& host) : TEditObjBase(host, PAGE_GRADIENT_REF) {
  cPageUpdating updating(UpdatingCount());
  setObjectName("EditObjGRef");
  resize(286, 190);
  page_label(this, "Gradient Object", 2, 8, 90, true)->setObjectName("lbRef");
  mRef = &AddReferenceCombo(this, "editRef", "okRef");
  mRef->Place(96, 8, 151);
  mRef->OnApply = [this](TPageReferenceCombo&) { ApplyName(); };
  Anchors().Stretch(*mRef);
  mPreview = std::make_unique<TPagePreview>(
      this, QRect(131, 36, cnPagePreviewSide, cnPagePreviewSide),
      [this](cRendererSurface& rs, int32_t width, int32_t height) { DrawPreview(rs, width, height); });
  Anchors().Keep(mPreview->Panel());
}

TEditObjGRef::~TEditObjGRef() = default;

void TEditObjGRef::FormShow() {
  rDrawEntry* entry = Entry();
  mReference = entry ? entry->Reference() : nullptr;
  if (!mReference) return;
  FillGradientNames(mRef->Combo());
  ShowReference(mReference, *mRef);
  mPreview->Invalidate();
}

void TEditObjGRef::ApplyName() {
  if (!mReference) return;
  const std::string typed = mRef->Text();
  // A refused name ends here, before the reference is touched.
  if (!CheckReferenceName(typed)) return;
  rReferenceState before, after;
  {
    cToolRootLock lock(Root());
    before = reference_state(mReference);
    // Trailing blanks are cut first, so "Sky  " finds the entry "Sky".
    gradient_reference_resolve(*mReference, trim_right(typed), List());
    ShowReference(mReference, *mRef);
    after = reference_state(mReference);
  }
  // The combo box has been refreshed by now even if nothing changed; only the redraw and the
  // notification are saved.
  if (after == before) return;
  mPreview->Invalidate();
  NotifyChanged();
}

void TEditObjGRef::DrawPreview(cRendererSurface& rs, int32_t width, int32_t height) {
  if (!mReference) return;
  std::unique_ptr<rGradient> copy;
  {
    cToolRootLock lock(Root());
    const rObjGradient* element = gradient_of_entry(mReference->Target());
    copy = gradient_preview_copy(element ? element->Gradient() : nullptr);
  }
  gradient_preview_draw(rs, width, height, copy.get());
}
