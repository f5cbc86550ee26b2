// Value animation: a drawn value of an element (its x, y, angle, size or scale) driven by
// a cAnimation instead of its own number, either linearly between two bounds or along the
// vertices of a path element of the same document. The SVG and string elements own one
// animation per animated value and write it inside their own text form:
//
//   ~{animation@anCX <used=yes;kind=LINEAR;minv=10.000000;maxv=20.000000;shft=0.000000;
//                     path="";coor=X;koef=1.000000;loop=BOUNCE;head=FORTH>}
//
// An animation advances from the root's animation clock (LINEAR) or angle (PATH), and only
// while the root runs animations: the animation-on flag set and neither hold flag.
// At koef 1 a LINEAR value crosses its whole range while the clock advances by 360, and a
// PATH value walks all vertices while the angle turns once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "elements/model/com_skins.h"

class cPath;
class cWriteFlow;
struct rTCToken;

class cAnimation {
public:
  cAnimation();
  ~cAnimation();
  cAnimation(const cAnimation&) = delete;
  cAnimation& operator=(const cAnimation&) = delete;

  // ---- settings, written to documents ----
  uint8_t used = 0;
  uint8_t kind = ANIM_LINEAR;  // eAnimKind
  double minv = 0;             // LINEAR bounds
  double maxv = 0;
  double shft = 0;   // added to the value at the start (LINEAR)
  std::string path;  // name of the path element (PATH)
  uint8_t coor = ANIM_X;       // eAnimCoord: which coordinate of the vertices becomes the value
  double koef = 1.0;           // speed factor
  uint8_t loop = ANIM_BOUNCE;  // eAnimLoop: at an end, jump to the other (LOOP) or turn (BOUNCE)
  uint8_t head = ANIM_FORTH;   // eAnimHead: upwards / from the first vertex, or the reverse

  // Copies the settings only.
  void Assign(const cAnimation& source);
  // PATH: the name must find a path element (kind 5) with at least one command in the list;
  // otherwise, or in LINEAR mode, no reference is kept. True in LINEAR mode and when found.
  bool ResolvePath(const cDrawEntries* list);
  // Starts from the value (start) or steps on from the root's clock or angle.
  void Advance(rSkinObject* root, bool start, double start_value);
  // The current value (0 for a new animation).
  double Current() const { return mCurrent; }
  bool Ready() const { return mReady != 0; }
  int32_t CurrentIndex() const { return mIndex; }

  // One line: indentation + "~{animation@" + name + " <", every property preceded by the
  // indentation, the numbers with 6 decimals, ">}".
  void Write(cWriteFlow& flow, std::string_view indentation, std::string_view name) const;
  // An entry "animation" of that class: its properties set their fields (path emptied
  // first); true. False, changing nothing, for any other token.
  bool Read(const rTCToken* token, std::string_view name);

private:
  void StartLinear(rSkinObject* root, double start_value);
  void StartPath(rSkinObject* root);
  void StepLinear(rSkinObject* root);
  void StepPath(rSkinObject* root);
  void ClampLinear();
  double Coordinate(int32_t index) const;

  double mLast = 0;
  double mCurrent = 0;
  double mSpeed = 0;
  int32_t mDirection = 1;
  std::unique_ptr<rObjRefByName> mPathReference;
  uint8_t mReady = 0;
  int32_t mCount = 0;
  int32_t mPrevious = 0;
  int32_t mIndex = 0;  // from 1
  std::vector<double> mVertices;  // x, y per vertex; grows, never shrinks
  cPath* mBuilt = nullptr;        // the path element's drawing path; not owned
};

// True while the root runs animations: the animation-on flag set, no hits being recorded
// and no hold.
bool animations_run(const rSkinObject* root);

// The animation's current value when it exists, is used and the root runs animations;
// else the number.
double animated_number(const cAnimation* animation, const rSkinObject* root, double number);
