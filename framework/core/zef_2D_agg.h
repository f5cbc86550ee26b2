// rAffineMatrix and AGG's trans_affine hold the same six doubles in the same order; these
// turn one into the other for the units that hand matrices to AGG. Include it from .cpp
// files only: it brings in AGG's header.
#pragma once

#include <agg_trans_affine.h>

#include "framework/core/zef_2D.h"

inline agg::trans_affine affine_to_agg(const rAffineMatrix& m) {
  return agg::trans_affine(m.sx, m.shy, m.shx, m.sy, m.tx, m.ty);
}

inline rAffineMatrix affine_from_agg(const agg::trans_affine& m) { return {m.sx, m.shy, m.shx, m.sy, m.tx, m.ty}; }
