// Value animation: starting and stepping linear and path animations, their text form, and
// how a value follows one.
#include "elements/kinds/com_skins_animation.h"

#include <agg_basics.h>
#include <agg_path_storage.h>

#include <cmath>
#include <new>

#include "elements/kinds/com_skins_path.h"
#include "elements/model/com_skins_object.h"
#include "elements/model/com_skins_reader.h"
#include "framework/core/zef_2D.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_text.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"

cAnimation::cAnimation() = default;
cAnimation::~cAnimation() = default;

// Copies the settings only. The running position, the stored vertices and the resolved path
// reference stay as they were, so a path animation needs ResolvePath and a new start after this.
void cAnimation::Assign(const cAnimation& source) {
  if (&source == this) return;
  used = source.used;
  kind = source.kind;
  minv = source.minv;
  maxv = source.maxv;
  shft = source.shft;
  path = source.path;
  coor = source.coor;
  koef = source.koef;
  loop = source.loop;
  head = source.head;
}

bool cAnimation::ResolvePath(const cDrawEntries* list) {
  // Dropped first, so a failed lookup leaves no reference to the former path and StartPath then
  // returns at once. The new reference is kept only when the name leads to a path element with at
  // least one entry.
  mPathReference.reset();
  if (kind != ANIM_PATH) return true;
  auto reference = std::make_unique<rObjRefByName>();
  if (!reference->Resolve(path, list)) return false;
  const rObjPath* element = path_of_entry(reference->entry);
  if (!element || element->Entries().Count() < 1) return false;
  mPathReference = std::move(reference);
  return true;
}

// Linear animations run on the root's animation_clock and path animations on its animation_angle.
// start_value matters only when a linear one starts; a path starts from its first or last vertex.
void cAnimation::Advance(rSkinObject* root, bool start, double start_value) {
  if (!root) return;
  if (kind == ANIM_PATH) {
    if (start)
      StartPath(root);
    else
      StepPath(root);
  } else {
    if (start)
      StartLinear(root, start_value);
    else
      StepLinear(root);
  }
}

void cAnimation::StartLinear(rSkinObject* root, double start_value) {
  mLast = root->animation_clock;
  mCurrent = start_value + shft;
  // Speed per tick of 0.006 clock units: 60000 ticks, or 360 units, cover the whole range when
  // koef is 1. With minv 0 and maxv 100, a clock advance of 90 is 15000 ticks and moves the value
  // by 25.
  mSpeed = (maxv - minv) / 60000;
  mDirection = head == ANIM_BACK ? -1 : 1;
  ClampLinear();
}

void cAnimation::StepLinear(rSkinObject* root) {
  const double delta = (root->animation_clock - mLast) / 0.006;
  // Moved on at each step, so the next delta covers only the time since this one.
  mLast = root->animation_clock;
  mCurrent += delta * mSpeed * koef * mDirection;
  ClampLinear();
}

void cAnimation::ClampLinear() {
  // The overshoot is not carried over.
  if (mCurrent > maxv) {
    if (loop == ANIM_LOOP) {
      mCurrent = minv;
    } else {
      mCurrent = maxv;
      mDirection = -mDirection;
    }
  }
  if (mCurrent < minv) {
    if (loop == ANIM_LOOP) {
      mCurrent = maxv;
    } else {
      mCurrent = minv;
      mDirection = -mDirection;
    }
  }
}

double cAnimation::Coordinate(int32_t index) const {
  // Indices count from 1 and the vertices are stored as x, y pairs: index 3 with ANIM_Y reads
  // element 5. Zero or a negative index wraps to a huge size_t, fails the bounds test and gives 0.
  const size_t at = size_t(index - 1) * 2 + (coor == ANIM_Y ? 1 : 0);
  return at < mVertices.size() ? mVertices[at] : 0;
}

void cAnimation::StartPath(rSkinObject* root) {
  rObjPath* element = mPathReference ? path_of_entry(mPathReference->entry) : nullptr;
  if (!element) return;
  mBuilt = element->DrawingPath();
  // Stays 0 until the vertices are stored, so an empty path or a failed allocation leaves StepPath
  // doing nothing.
  mReady = 0;
  // The vertices that carry a point; the end-of-figure marks of closed figures carry none.
  int32_t count = 0;
  agg::path_storage* storage = mBuilt ? &mBuilt->Vertices() : nullptr;
  const unsigned total = storage ? storage->total_vertices() : 0;
  double x = 0, y = 0;
  for (unsigned i = 0; i < total; ++i)
    if (agg::is_vertex(storage->vertex(i, &x, &y))) ++count;
  mCount = count;
  if (count == 0) return;
  try {
    // The buffer only grows and may still hold the tail of a longer path, so mCount, not its size,
    // limits the index.
    if (mVertices.size() < size_t(count) * 2) mVertices.resize(size_t(count) * 2);
  } catch (const std::bad_alloc&) {
    return;
  }
  size_t at = 0;
  for (unsigned i = 0; i < total; ++i)
    if (agg::is_vertex(storage->vertex(i, &x, &y))) {
      mVertices[at++] = x;
      mVertices[at++] = y;
    }
  mLast = root->animation_angle;
  mReady = 1;
  // Vertices per tick of 0.006 degrees, so a full turn of 360 passes count vertices when koef is
  // 1.
  mSpeed = count / 60000.0;
  if (head == ANIM_BACK) {
    mDirection = -1;
    mIndex = count;
  } else {
    mDirection = 1;
    mIndex = 1;
  }
  mCurrent = Coordinate(mIndex);
  mPrevious = mIndex;
}

void cAnimation::StepPath(rSkinObject* root) {
  if (!mReady || mCount < 1) return;
  // Running backward measures 360 minus the angle, so the index falls as the angle grows.
  const double a = mDirection > 0 ? root->animation_angle : 360 - root->animation_angle;
  const double b = angle_normalize(a * koef);
  // Unlike StepLinear, this leaves mLast at the start angle and works the index out afresh, so
  // rounding does not build up. With 12 vertices, mLast 0 and b 90, 15000 ticks times 12 / 60000
  // give index 3.
  const double wanted = std::round((b - mLast) / 0.006 * mSpeed);
  // An angle that is no number or far off range lands beyond either end.
  int32_t index = 0;
  // Sorted out before the cast, because converting NaN or an out-of-range double to int32 is
  // undefined.
  if (std::isnan(wanted))
    index = 0;
  else if (wanted > mCount)
    index = mCount + 1;
  else if (wanted < 0)
    index = -1;
  else
    index = int32_t(wanted);
  const bool turns = loop != ANIM_LOOP;
  // An index that moves against the direction of travel counts as the end of the run. Going
  // forward over 12 vertices, 2 after 11 gives 1 when looping, else 12 with the direction
  // reversed. The backward branch mirrors this, and both leave the index within 1 to mCount.
  if (mDirection > 0) {
    if (index < mPrevious) {
      index = turns ? mCount : 1;
      if (turns) mDirection = -1;
    } else if (index < 1) {
      index = 1;
    } else if (index >= mCount) {
      index = turns ? mCount : 1;
      if (turns) mDirection = -1;
    }
  } else {
    if (index > mPrevious) {
      index = turns ? 1 : mCount;
      if (turns) mDirection = 1;
    } else if (index > mCount) {
      index = mCount;
    } else if (index < 1) {
      index = turns ? 1 : mCount;
      if (turns) mDirection = 1;
    }
  }
  mIndex = index;
  mCurrent = Coordinate(index);
  mPrevious = index;
}

// ---- text form ----

void cAnimation::Write(cWriteFlow& flow, std::string_view indentation, std::string_view name) const {
  std::string line(indentation);
  line += "~{animation";
  if (!name.empty()) {
    line += '@';
    line += name;
  }
  line += " <";
  // Puts the indentation before each key as well, though the whole block goes out as one line.
  auto property = [&](std::string_view key, const std::string& value) {
    line += indentation;
    line += key;
    line += value;
  };
  auto number = [](double value) { return float_to_text(6, 0, 0, value); };
  property("used=", bool_to_text(used != 0, BOOL_YES_NO));
  property(";kind=", std::string(anim_kind_to_keyword(kind)));
  property(";minv=", number(minv));
  property(";maxv=", number(maxv));
  property(";shft=", number(shft));
  // The path is free text, unlike the keywords and numbers around it, so it is quoted.
  property(";path=", zodizero_quoted(path));
  property(";coor=", std::string(anim_coord_to_keyword(coor)));
  property(";koef=", number(koef));
  property(";loop=", std::string(anim_loop_to_keyword(loop)));
  property(";head=", std::string(anim_head_to_keyword(head)));
  line += ">}";
  flow.WriteLine(line);
}

bool cAnimation::Read(const rTCToken* token, std::string_view name) {
  if (!tblocks_entry_match(token, tc_meta_kinds(TCM_PLAIN, TCM_PROPERTIES), "animation", name, nullptr))
    return false;
  // Cleared only once the token has matched, so a block without a path key ends with an empty
  // path. The other settings keep their former values when their key is absent or unreadable. The
  // resolved reference is not touched here; ResolvePath renews it.
  path.clear();
  const cTCProperties* properties = tblocks_token_properties(token);
  for (const rTCProperty* property = properties ? properties->First() : nullptr; property;
       property = property->next) {
    if (property->variable) continue;
    const std::string_view key = property->name;
    bool flag = false;
    double number = 0;
    std::string text;
    if (zodizero_names_same(key, "used")) {
      if (tblocks_property_boolean(property, flag)) used = flag ? 1 : 0;
    } else if (zodizero_names_same(key, "kind")) {
      if (tblocks_property_text(property, text)) kind = anim_kind_from_keyword(text);
    } else if (zodizero_names_same(key, "coor")) {
      if (tblocks_property_text(property, text)) coor = anim_coord_from_keyword(text);
    } else if (zodizero_names_same(key, "loop")) {
      if (tblocks_property_text(property, text)) loop = anim_loop_from_keyword(text);
    } else if (zodizero_names_same(key, "head")) {
      if (tblocks_property_text(property, text)) head = anim_head_from_keyword(text);
    } else if (zodizero_names_same(key, "minv")) {
      if (tblocks_property_float(property, number)) minv = number;
    } else if (zodizero_names_same(key, "maxv")) {
      if (tblocks_property_float(property, number)) maxv = number;
    } else if (zodizero_names_same(key, "shft")) {
      if (tblocks_property_float(property, number)) shft = number;
    } else if (zodizero_names_same(key, "koef")) {
      if (tblocks_property_float(property, number)) koef = number;
    } else if (zodizero_names_same(key, "path")) {
      path.clear();
      if (tblocks_property_text(property, text)) path = text;
    }
  }
  return true;
}

// ---- values that follow an animation ----

bool animations_run(const rSkinObject* root) {
  // While hits are recorded or the animation is held, values fall back to their own numbers.
  return root && root->animation_on && !root->hit_recording && !root->animation_hold;
}

double animated_number(const cAnimation* animation, const rSkinObject* root, double number) {
  // Reads the current position without advancing it; some other call must drive the animation.
  return animation && animation->used && animations_run(root) ? animation->Current() : number;
}

void rAValue::Animate(cAnimation* driver, rSkinObject* root) {
  if (!driver || !driver->used || !animations_run(root)) {
    // Also makes the next running call start the animation afresh instead of stepping it.
    animated = 0;
    return;
  }
  // Frame 0, a value not yet animated or a change of driver starts the animation; otherwise it
  // takes one step.
  if (root->animation_frame == 0 || !animated || animation != driver) {
    // A restart begins from the value's own number, not from where the animation was.
    animated = 0;
    animation = driver;
    driver->Advance(root, true, Value());
    animated = 1;
  } else {
    driver->Advance(root, false, 0);
  }
}
