// The two matrix routines that tight loops call most, inline: multiplying by a step and
// mapping a point, for rAffineMatrix (zef_2D.h) or any matrix of its six fields.
// zef_2D.cpp's matrix_multiply and matrix_transform_point are these, so either form gives
// the same bits; include this where the call itself is the cost.
#pragma once

template <class tMatrix>
inline tMatrix& matrix_multiply_inline(tMatrix& m, const tMatrix& n) {
  const tMatrix o = m;
  m.sx = o.sx * n.sx + o.shy * n.shx;
  m.shx = o.shx * n.sx + o.sy * n.shx;
  m.tx = o.tx * n.sx + o.ty * n.shx + n.tx;
  m.shy = o.sx * n.shy + o.shy * n.sy;
  m.sy = o.shx * n.shy + o.sy * n.sy;
  m.ty = o.tx * n.shy + o.ty * n.sy + n.ty;
  return m;
}

template <class tMatrix>
inline void matrix_transform_point_inline(const tMatrix& m, double& x, double& y) {
  const double ox = x;
  x = ox * m.sx + y * m.shx + m.tx;
  y = ox * m.shy + y * m.sy + m.ty;
}
