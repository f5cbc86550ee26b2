// TEditObjGRef: the page of the pen and fill gradient commands (kinds 11 and 22), whose
// entries own a reference by name to a gradient definition (kind 37). It offers the names of
// the gradients defined before the command, applies the name typed or picked (a name that
// finds no gradient is kept, unresolved), colours the button by the outcome and shows the
// gradient in a 145 x 145 preview.
//
// Layout (286 x 190): "Gradient Object" with the combo box editRef and its button okRef; the
// preview (Panel1) below at the right edge.
#pragma once

#include <memory>
#include <string_view>

#include "designer/pages/edit_obj_base.h"

// Points the reference at the entry of the list of that name when it is a gradient
// definition; any other entry found is dropped and the name kept, as for a name that finds
// nothing, so that the reference stays unresolved. True when it resolved. The caller holds
// the root's lock.
bool gradient_reference_resolve(rObjRefByName& reference, std::string_view name, const cDrawEntries* list);

class TEditObjGRef : public TEditObjBase {
public:
  explicit TEditObjGRef(iPageHost& host);
  ~TEditObjGRef() override;

  // The entry's reference; null while the entry is no gradient command.
  rObjRefByName* Element() const { return mReference; }
  TPageReferenceCombo& EditRef() const { return *mRef; }
  TPagePreview& Preview() const { return *mPreview; }

protected:
  void FormShow() override;

private:
  void ApplyName();
  // A copy of the gradient the reference resolves to, drawn without the lock.
  void DrawPreview(cRendererSurface& rs, int32_t width, int32_t height);

  rObjRefByName* mReference = nullptr;
  TPageReferenceCombo* mRef = nullptr;
  std::unique_ptr<TPagePreview> mPreview;
};
