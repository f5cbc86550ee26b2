// The shape-merge element (draw entries of kinds 46 and 47): the text tool records the
// shapes of the chosen roles into its path group before it draws, and the element draws
// the union of what was recorded where the walk reaches it. A merge of kind MAGNLENS
// (kind 47) carries the zoom settings of a magnifier lens instead.
//
//   ~{shapemerge <kind=TEXTTOOL;parts=[TEXTSHAPE,NUMBERING]>}
//   ~{shapemerge <kind=MAGNLENS;dzoom=200;onlyp=no;fzoom=yes;parts=[NONE]>}
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "elements/model/com_skins.h"
#include "elements/model/com_skins_words.h"

class cPath;
class cPathGroup;
struct rTCToken;

class rObjShapeMerge : public rElementRoutines {
public:
  rObjShapeMerge(uint8_t kind, cDrawEntries* list);
  ~rObjShapeMerge() override;

  // TEXTTOOL: the default roles become TEXTSHAPE, NUMBERING and ROUTER; other kinds leave
  // them.
  void ApplyKind();
  // The group the text tool records into, made on first need.
  cPathGroup& Group();
  cPathGroup* GroupIfAny() const { return mGroup.get(); }
  // The union of the recorded paths, made at the first drawing after a recording; null
  // while none.
  const cPath* Merged() const { return mMerged.get(); }
  // Drops the union and the group: the next recording and drawing start anew.
  void DropCaches();

  void Write(cWriteFlow& flow, const rDrawEntry& entry, std::string_view indentation) const override;
  bool Read(const rTCToken*& cursor, rSkinObject* root, rDrawEntry& entry, cDrawEntries* list) override;
  void Draw(cRendererSurface* surface, rSkinObject* root) override;
  // Merges the group once, then draws the union with the current pen and fill.
  void DrawHit(cRendererSurface* surface, rSkinObject* root, cHitTest* hit) override;
  void ResetExpressions() override { DropCaches(); }
  void Reparse(rSkinObject*, const cDrawEntries*) override { DropCaches(); }

  uint8_t kind = MERGE_NONE;  // eMergeKind
  sDrawRoles default_roles = 0;
  sDrawRoles parts = 0;
  int32_t dzoom = 100;
  uint8_t onlyp = 0;
  uint8_t fzoom = 0;
  cDrawEntries* list = nullptr;  // not owned

private:
  std::unique_ptr<cPathGroup> mGroup;
  std::unique_ptr<cPath> mMerged;
};

// Reads the properties of a shapemerge entry (no tags: values of another type are passed
// over); a merge of kind MAGNLENS turns the entry's kind into 47.
void shape_merge_read_properties(rObjShapeMerge& merge, rDrawEntry& entry, const rTCToken* token);
