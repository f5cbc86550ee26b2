// The designer's edit context: what the element tree has selected, shared by the main
// window (which owns it), the design canvas and the edit overlay's pass.
//
//   std::lock_guard hold(context.lock);
//   context.Reset();
//
// Every field is read and written under `lock` only; the overlay reads it on the UI thread
// during its pass, the canvas on mouse events.
#pragma once

#include "controls/jobs/qln_lock.h"

class TEditObjBase;
class rSkinObject;
struct rDrawEntry;
// The element tree's node data (the tree defines it).
struct rTreeNodeData;

struct rEditContext {
  TMutexLock lock;
  rTreeNodeData* selected = nullptr;  // the selected node's data; null for none
  rTreeNodeData* previous = nullptr;  // the one selected before
  rSkinObject* root = nullptr;        // the document the selection belongs to
  TEditObjBase* page = nullptr;       // the property page shown for it
  // The draw entry of the selected node when it is an element node; null for none and for
  // every other node. The edit overlay marks this element: the tree sets it with the node.
  rDrawEntry* element = nullptr;

  // Forgets the selection, its root and page (the caller holds `lock`).
  void Reset() {
    selected = nullptr;
    previous = nullptr;
    root = nullptr;
    page = nullptr;
    element = nullptr;
  }

  // The tree's one call when its selection changes (the caller holds `lock`): the element
  // node's entry (null for another node), its root and the page shown for it.
  void SelectElement(rDrawEntry* entry, rSkinObject* document, TEditObjBase* shown) {
    element = entry;
    root = document;
    page = shown;
  }
};
