// Path groups: lists of recorded outlines. The drawing context fills one while recording
// (every path it draws, with its offset, whether it was filled or stroked and, when asked,
// a copy of the transformations in force), clips to one and draws one back. Callers
// measure a group, move it, take single paths out of it and combine its paths with boolean
// operations into one new outline; the element editors get the outline of an element
// drawn from several paths that way.
//
//   cPathGroup group;
//   rPathGroupItem* item = group.NewItem();
//   item->Path().move_to(0, 0);  // AGG's path storage (include <agg_path_storage.h>)
//   ...
//   std::unique_ptr<cPath> outline = group.CombineAll(CONV_CLIP_OR);  // union of all
//
// An item's transformations, when it has them, are read as a chain of their list entries
// (ChainAdaptors: the entries of kinds 0 to 3 in order; their matrix is never applied
// here). Bounds and CombineAll read every item through them; Combine and GetPath read the
// paths as recorded. Offsets (dx, dy) are never applied.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/core/zef_2D.h"
#include "framework/core/zef_agg_forward.h"
#include "framework/core/zef_base_array.h"
#include "framework/core/zef_base_text.h"
#include "framework/render/geometry/zef_conv_clip.h"
#include "framework/render/geometry/zef_vertex_source.h"

class cPath;
class cTransformations;

// One recorded outline. Items never move while they are in their group.
struct rPathGroupItem {
  rPathGroupItem();
  ~rPathGroupItem();
  // A deep copy: paths, fields and a copy of the transformations.
  rPathGroupItem(const rPathGroupItem& other);
  rPathGroupItem& operator=(const rPathGroupItem& other);

  // The recorded outline, and a working copy for the drawing of the group.
  agg::path_storage& Path() const;
  agg::path_storage& Work() const;
  // The path with curves flattened.
  rVertexSource& Curve() const;
  // Curve read through the list entries of the transformations; Curve when there are none.
  rVertexSource& Transformed();

  agg::path_storage* source;  // what drawing and Transform read: the item's own path
  int32_t use = 0;            // 1 filled, 2 stroked, 3 filled and stroked, 0 neither
  double dx = 0;              // offset recorded with the path
  double dy = 0;
  double drawOffsetX = 0;     // scratch of the drawing of a group
  double drawOffsetY = 0;
  rRectD bounds{};            // the item's box (of Transformed), while boundsValid
  bool boundsValid = false;
  std::unique_ptr<cTransformations> transformations;  // recorded with the path, or null

private:
  struct rStorage;
  rStorage& Storage() const;

  // The paths and the curve converter live here, built in place, so that making an item
  // allocates nothing and its header needs no AGG.
  alignas(16) unsigned char mStorage[320];
};

class cPathGroup : public tArray<rPathGroupItem> {
  ZEF_KIND(cPathGroup, cArray)

public:
  cPathGroup() = default;

  // Items are At(index), 1-based, null outside 1..Count.
  // Appends an empty item (no transformations, use 0, no offset); null when the list
  // cannot grow.
  rPathGroupItem* NewItem();
  // Appends a copy of another group's item: its path, use and offset, not its
  // transformations. Null for null.
  rPathGroupItem* AddCopy(const rPathGroupItem* item);
  // Says that an item's path was changed through Path(): its box and the group's are
  // computed again.
  void Changed(rPathGroupItem* item);

  // The union of the items' boxes, of items read through their transformations, without
  // offsets. Items without a vertex count for nothing; all zero when none has one. Each
  // item's box and the group's are kept until they change (NewItem, Transform, Changed).
  const rRectD& Bounds();
  // Moves every item: its transformations' list entries are applied to its source path
  // and dropped (their matrix is not applied), then the matrix. Offsets stay.
  void Transform(const rAffineMatrix& matrix);

  // A copy of an item's source path, curves and commands as stored; null outside
  // 1..Count.
  std::unique_ptr<cPath> GetPath(int32_t index) const;
  // Item a op item b (eConvClipOp: 0 union, 1 intersection, 2 exclusive or, 3 a minus b, 4
  // b minus a) from the paths as recorded, curves flattened; null when an index is out of
  // range, and null when the clipper fails (the failure's code is then LastError()).
  std::unique_ptr<cPath> Combine(int32_t index_a, int32_t index_b, int32_t op);
  // (((p1 op p2) op p3) ... op pn) of every item read through its transformations; one
  // item alone is its flattened copy, read the same way; null for an empty group. A failure
  // of the clipper is raised to the caller.
  std::unique_ptr<cPath> CombineAll(int32_t op);

protected:
  cArray* NewEmptyCopy() const override;

private:
  rRectD mBounds{};
  bool mBoundsValid = false;
};
