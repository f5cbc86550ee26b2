// The turn of an element about its centre while it draws: the root's drawing transform
// rotated by the angle about the centre for as long as the turn lives, and the root's own
// transform put back when it goes. An angle within float_equal of 0 turns nothing.
#pragma once

#include "elements/model/com_skins_object.h"
#include "framework/core/zef_base_text.h"

class cTurn {
public:
  cTurn(rSkinObject* root, double angle, double cx, double cy) : mRoot(root) {
    if (!mRoot || float_equal(angle, 0)) {
      mRoot = nullptr;
      return;
    }
    mRoot->SetTransform(angle, cx, cy, 1, 1);
  }
  ~cTurn() {
    if (mRoot) mRoot->ApplyTransform();
  }
  cTurn(const cTurn&) = delete;
  cTurn& operator=(const cTurn&) = delete;

private:
  rSkinObject* mRoot;
};
