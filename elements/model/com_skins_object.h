// rSkinObject: the abstract document of a vector tool. It owns the display lists of the
// tool (the tool roots derive from it), reads them from a tool document with the tree
// reader, answers the numbers that element values are computed against (the document's
// size, the scale and offset of constants), describes itself as a library type, and
// carries the drawing state that the drawing walk uses while it plays the lists onto a
// renderer surface.
//
// The virtual operations give neutral answers here; the tool roots put their own in
// place. The non-virtual ones serve every root: the failure-log text, the walks that start
// loading linked content, the designer's show commands, and the drawing transform the
// roots put on their attached surface.
//
// Expressions read the geometry through the variables scfx (ScaleX), scfy (ScaleY), scdx
// (Width), scdy (Height) and blen (ValueScale); a constant of a position value is its
// number times ValueScale plus ValueOffset, a constant of a size the number times
// ValueScale. The neutral answers make a constant its own number: ValueScale 1 and
// ValueOffset 0. (A scale of 0 would turn every number written bare in a tool document,
// x1=10 or a radius, into 0, although the writers write every constant bare.)
//
// Nothing here locks: the roots that need a lock put Lock and Unlock in place, and the
// show commands, StartLoading and HasLinkedContent run on the designer's main thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "elements/model/com_skins_words.h"
#include "framework/core/zef_base_error.h"
#include "framework/core/zef_platform.h"

class cBitmap;
class cDrawEntries;
class cFlow;
class cFont;
class cHitList;
class cHitTest;
class cRendererSurface;
class cTransformations;
class cWriteFlow;
class rElementRoutines;
struct rDrawEntry;
struct rTCToken;

// What a root offers as a library type: the caption the designer shows, the file
// extension and the header line of the library file.
struct rLibraryType {
  std::string caption;
  std::string extension;
  std::string header;
};

// The captions of a root's branch in the designer's tree.
struct rBranchCaptions {
  std::string caption;
  std::string branch;
  std::string add_hint;
};

// One step of the drawing transform a root puts on its attached surface.
enum eTransformStep : uint8_t {
  TRANSFORM_STEP_RESET = 1,        // the surface's transformation list emptied
  TRANSFORM_STEP_TRANSLATE = 2,    // by (x, y)
  TRANSFORM_STEP_SCALE = 3,        // by (x, y)
  TRANSFORM_STEP_ROTATE = 4,       // by x degrees
  TRANSFORM_STEP_PERSPECTIVE = 5,  // the root's offset rectangle onto its perspective quad
};

struct rTransformStep {
  uint8_t kind = 0;  // eTransformStep
  double x = 0;
  double y = 0;
};

// The steps of one placement, in the order they are applied (at most eight).
struct rTransformSteps {
  std::array<rTransformStep, 8> steps{};
  int32_t count = 0;

  void Add(uint8_t kind, double x = 0, double y = 0) {
    if (count < int32_t(steps.size())) steps[size_t(count++)] = {kind, x, y};
  }
};

// The transform state: which kind of transform the root last put in place.
enum : uint8_t {
  TRANSFORM_STATE_DEFAULT = 2,   // the default offset
  TRANSFORM_STATE_EXPLICIT = 4,  // a translation, a rotation and scaling, or both again
};

class rSkinObject : public cException {
  ZEF_KIND(rSkinObject, cException)

public:
  rSkinObject();
  ~rSkinObject() override;

  // ---- the document ----

  // 8: writes the document body; nothing.
  virtual void Write(cWriteFlow& flow, std::string_view indentation, bool write_all);
  // 9: reads the document's section at the cursor; false.
  virtual bool Read(const rTCToken*& cursor);
  // 10: true when a linked image for one of the elements was taken; false.
  virtual bool LinkedBitmapArrived(cBitmap* bitmap, const void* loader);
  // 11: clears the drawing level and shadow limit, the transform state, the spot point and
  // the current origin, and the animation-on flag with the two flags after it.
  virtual void Reset();
  // 12: called by Read after a successful read; nothing.
  virtual void AfterRead();
  // 16: replaces every display list by a new empty one; false.
  virtual bool NewLists();
  // 17: parses the flow as ZodiZero and reads the document's section; false.
  virtual bool LoadFromFlow(cFlow* flow);
  // 18: a new root with a deep copy of the lists, or null with the reasons in error; null.
  virtual std::unique_ptr<rSkinObject> Clone(std::string& error);
  // 19: a new empty root of the same class; null.
  virtual std::unique_ptr<rSkinObject> NewInstance() const;
  // 20, 21: the root's lock; nothing.
  virtual void Lock();
  virtual void Unlock();
  // 22: a boolean property of the document by number; false.
  virtual bool Property(int32_t id);
  // 23: a text of the document by number; empty.
  virtual std::string TextProperty(int32_t id);
  // 25: the id of the document's current text; 0.
  virtual int32_t TextId();
  // 26: the second of the two flags that follow the animation-on flag in the designer's
  // drawing set-up; false.
  virtual bool AnimationFollowFlag();
  // 27: the draw entry of a named image element; null.
  virtual rDrawEntry* FindImageEntry(std::string_view name);

  // ---- the display lists ----

  // 28, 30: the first and the next display list, made current; null at the end (the
  // current list then is null).
  virtual cDrawEntries* FirstList();
  virtual cDrawEntries* NextList();
  // 32 to 34: how many lists, the list of a list id, the list at an index from 1.
  virtual int32_t ListCount();
  virtual cDrawEntries* ListById(uint8_t list_id);
  virtual cDrawEntries* ListByIndex(int32_t index);
  // 35: the designer's captions of a branch; empty.
  virtual rBranchCaptions BranchCaptions(uint8_t list_id);
  // 36: the root takes the list in place of its own (the old one is freed); true.
  virtual bool ReplaceList(uint8_t list_id, cDrawEntries* list);
  // 37: the root gets a new empty list; the former list is not freed (the caller handed it
  // to another root); true.
  virtual bool NewList(uint8_t list_id);

  // ---- library types ----

  // 38 to 41: the list id of the first, next or index-th library type (from 1) with its
  // texts; 0 when there is none.
  virtual uint8_t FirstLibraryType(rLibraryType& type);
  virtual uint8_t NextLibraryType(rLibraryType& type);
  virtual uint8_t LibraryType(int32_t index, rLibraryType& type);
  virtual int32_t LibraryTypeCount();

  // ---- role sets ----

  // 42: the cursor starts at 1 and the set is RoleSetAt(list_id, 1).
  virtual void FirstRoleSet(uint8_t list_id, sDrawRoles& set);
  // 43: while the cursor is at least 1 it moves on and the set is RoleSetAt at it, else the
  // set is empty; an empty set puts the cursor back to -1 (idle).
  virtual void NextRoleSet(uint8_t list_id, sDrawRoles& set);
  // 44: the role set at an index; empty.
  virtual sDrawRoles RoleSetAt(uint8_t list_id, int32_t index);
  int32_t RoleSetCursor() const { return mRoleSetCursor; }

  // ---- the drawing transform ----

  // 46 to 49: the drawing transform back to the default offset; a translation; rotation
  // and scaling about a centre; rotation and translation applied again. Nothing here: the
  // roots put the Place... operations below in place.
  virtual void ResetTransform();
  virtual void SetTranslation(double x, double y);
  virtual void SetTransform(double angle, double cx, double cy, double sx, double sy);
  virtual void ApplyTransform();

  // ---- geometry that values read ----

  // 50, 51: horizontal and vertical scale factor (expression variables scfx and scfy); 0.
  virtual double ScaleX() const { return 0; }
  virtual double ScaleY() const { return 0; }
  // 52, 53: the document's width and height (scdx and scdy); 0.
  virtual double Width() const { return 0; }
  virtual double Height() const { return 0; }
  // 54: what constants of position values are shifted by; 0.
  virtual double ValueOffset() const { return 0; }
  // True when the root declared its ValueOffset 0 for good (DeclareNeutralOffset):
  // expressions then add 0 without asking, a call that took a tenth of a short
  // expression's evaluation.
  bool HasNeutralOffset() const { return mNeutralOffset; }
  // 55: what constants of position and size values are multiplied by (blen); 1.
  virtual double ValueScale() const { return 1; }
  // The size the document is designed at, which imported outlines may be fitted into; 0
  // (no tool root has one).
  virtual double DesignSize() const { return 0; }

  // ---- clocks and buttons ----

  // 57, 58: the radius of the dial buttons as drawn and as their icons are designed; 0.
  virtual double ButtonRadius();
  virtual double ButtonDesignRadius();
  // 59, 60: the date and time a clock shows; null.
  virtual const rDate* CurrentDate();
  virtual const rTime* CurrentTime();
  // 64: the countdown text of a time object whose hour is -1; empty.
  virtual std::string CountdownText();
  // 65: true for a 24-hour display; true.
  virtual bool Is24Hour();
  // 67: the name of the time zone a time-zone object shows; empty.
  virtual std::string TimeZoneName();
  // 69: the element of the thumbnail box; null.
  virtual rElementRoutines* ThumbnailBox();
  // 70, 71: the first and second word of the document's section head; "generic", "skin".
  virtual std::string TypeWord();
  virtual std::string NameWord();

  // ---- reading ----

  // Reads the structure at the cursor whose name is structure (and that has no class) into
  // the list, against this root: one entry for every element, style command, group and
  // variable met, in document order. False, with nothing appended, when the cursor does
  // not stand on that structure. Bad input raises error 294 with the reader's tag as its
  // text; the entries appended before the fault stay in the list. The cursor ends on the
  // token that ended the read: the structure's close, or null when the tokens ran out.
  // Defined with the order table (com_skins_tree.cpp).
  bool ReadTree(const rTCToken*& cursor, std::string_view structure, cDrawEntries* list);
  // The path and transform text readers: read the ~[draw_path] (~[matrix]) structure at
  // the cursor into the entry's path (matrix) element, against this root, names resolving
  // in the list. False when the cursor is not on that structure, the entry holds no such
  // element, or anything on the way fails (what was read before stays); the tree reader
  // turns false into "PE64" ("PE115"). On success the cursor stands on the structure's
  // close, or is null when the tokens ran out first. Defined with their elements
  // (com_skins_path.cpp, com_skins_matrix.cpp).
  bool ReadPathText(const rTCToken*& cursor, rDrawEntry& entry, cDrawEntries* list);
  bool ReadMatrixText(const rTCToken*& cursor, rDrawEntry& entry, cDrawEntries* list);

  // ---- the failure log ----

  // The messages of the failure log whose code equals the code (all for code 0), joined by
  // "," in log order; empty when nothing failed.
  std::string LogText(int32_t code) const;

  // ---- linked content ----

  // Every element of every list (groups descended into) whose entry has routines gets
  // StartLoading(mode, this).
  void StartLoading(int32_t mode);
  // True when an element of any list, at any depth, answers IsLinked.
  bool HasLinkedContent();

  // ---- the designer's show commands ----
  // Each sets the show flag of entries and the selected flag of lists, over every list
  // from FirstList on. An argument that stands in no list changes nothing.

  // Only the entry (the list) and the groups that lead to it stay visible.
  void SelectOnly(const rDrawEntry* entry);
  void SelectOnly(const cDrawEntries* list);
  // In the list that holds the entry, the entry and the style commands and definitions
  // before it (inside the groups that lead to it too); every other drawable, and every
  // entry after it, hidden.
  void ShowJustThis(const rDrawEntry* entry);
  // The section the entry stands in: the style commands and definitions of the lists that
  // lead to it, and every direct entry of the list (or the group) it is.
  void ShowSection(const rDrawEntry* entry);
  // Every entry, at every depth, of the root list that is or holds the argument; every
  // other list unselected.
  void ShowBranch(const rDrawEntry* entry);
  void ShowBranch(const cDrawEntries* list);
  // Every list selected, every entry at every depth shown.
  void ShowAll();

  // ---- the drawing transform, as the roots put it in place ----
  // Each updates the root's transform state, puts its steps on the attached surface (when
  // one is attached) and answers them, in order. "Reset" (the first step, when the state
  // is 2 or 4) empties the surface's transformation list; the perspective step follows
  // when the quad is valid.

  // Translation by the default offset; rotation 0; state 2.
  rTransformSteps PlaceDefaultTransform();
  // Translation by (x, y), which becomes the root's translation; rotation 0; state 4.
  rTransformSteps PlaceTranslation(double x, double y);
  // Scaling by (sx, sy) and rotation by the angle about (cx, cy), then the root's rotation
  // and translation; neither changes. State 4.
  rTransformSteps PlaceTransform(double angle, double cx, double cy, double sx, double sy);
  // The root's rotation and translation again; state 4.
  rTransformSteps PlaceRotationAndTranslation();
  double TranslationX() const { return translation_x; }
  double TranslationY() const { return translation_y; }
  // Puts the steps on the surface in order: the reset empties its transformation list,
  // the perspective maps the offset rectangle onto the perspective quad.
  void ApplyTransformSteps(cRendererSurface& target, const rTransformSteps& steps) const;

  // ---- hits ----

  // The lists the drawing walk gave a hit test of their own, made on first need.
  cHitList* HitList();
  cHitList* HitListIfAny() const { return mHitList.get(); }

  // ---- state ----

  // Written and read as the document key "IsElements".
  uint8_t is_elements = 0;

  // The drawing transform.
  double rotation = 0;  // degrees
  double spot_x = 0, spot_y = 0;
  double origin_x = 0, origin_y = 0;
  double translation_x = 0, translation_y = 0;
  double default_offset_x = 0, default_offset_y = 0;
  double perspective_quad[8] = {};  // four points x, y
  uint8_t perspective_valid = 0;
  uint8_t transform_state = 0;   // 0, TRANSFORM_STATE_DEFAULT or TRANSFORM_STATE_EXPLICIT
  double offset_rect[4] = {};    // x1, y1, x2, y2

  // The current list of FirstList and NextList, and its list id.
  cDrawEntries* current_list = nullptr;
  uint8_t current_list_id = 0;

  // The drawing set-up. Shadows apply while the level does not exceed the limit.
  cRendererSurface* surface = nullptr;  // not owned
  cFont* font = nullptr;                // not owned
  uint8_t hit_recording = 0;
  int32_t drawing_level = 0;
  int32_t shadow_limit = 0;
  cDrawEntries* drawn_list = nullptr;  // the list being drawn; not owned
  int32_t hour_counter = 0;
  int32_t hour_value = 0;
  rElementRoutines* hour_object = nullptr;  // not owned
  rDrawEntry* button_entry = nullptr;       // not owned
  cHitTest* hit = nullptr;                  // the root's own; not owned

  // The clock, the alarm and the animations, kept by the drawing walk.
  rDate clock_date;
  rTime clock_time;
  double count_up[7] = {};   // years, months, weeks, days, hours, minutes, seconds
  int32_t countdown[8] = {};  // years, months, weeks, days, all days, hours, minutes, seconds
  // The same totals and parts counted down to the next yearly occurrence of the event.
  double yearly_count_up[7] = {};
  int32_t yearly_countdown[8] = {};
  uint8_t alarm_state = 0;
  double alarm_value = 0;
  uint8_t animation_on = 0;
  uint8_t animation_flag_1 = 0;
  uint8_t animation_flag_2 = 0;
  uint8_t animation_hold = 0;  // the second hold flag; hit_recording is the first
  double animation_clock = 0;
  double animation_angle = 0;
  double animation_frame = 0;

  // Document text settings for the string and object elements, while the flag is set.
  uint8_t document_text = 0;
  std::string text_language, text_country, text_variant;
  std::string text_face;
  int32_t text_size = 0;
  int32_t text_style = 0;

  // Kept for the designer: whether to ask before fetching linked images, and whether it may.
  uint8_t ask_before_download = 1;
  uint8_t download_allowed = 0;

  // While set, a circle that is neither an ellipse nor partial draws as a path of two
  // half-circle arcs instead of the renderer's circle, so that a recording surface receives
  // a path: the designer's conversion to curves (cCirclesAsPaths sets it for a drawing).
  uint8_t circles_as_paths = 0;

protected:
  // Declares ValueOffset 0 for good: only for a root whose ValueOffset is final and answers 0
  // (rSkinSingleRoot), so that no root below it answers another.
  void DeclareNeutralOffset() { mNeutralOffset = true; }

private:
  // The reset step a placement begins with, when a transform is in place.
  void BeginPlacement(rTransformSteps& steps) const;
  void EndPlacement(rTransformSteps& steps, uint8_t state);

  int32_t mRoleSetCursor = -1;
  std::unique_ptr<cHitList> mHitList;
  bool mNeutralOffset = false;
};

// The root's default placement (as ResetTransform puts it) on its attached surface for a
// scope; the surface's transformations and the root's placement that were in force come
// back when it ends, also when an exception passes. What was recorded through the
// transformations of its own drawing (a merged outline) is drawn under it, so that an
// origin or a turn in force where it is drawn does not move it a second time.
class cDefaultPlacementScope {
public:
  explicit cDefaultPlacementScope(rSkinObject& root);
  ~cDefaultPlacementScope();
  cDefaultPlacementScope(const cDefaultPlacementScope&) = delete;
  cDefaultPlacementScope& operator=(const cDefaultPlacementScope&) = delete;

private:
  rSkinObject& mRoot;
  cRendererSurface* mSurface;
  std::unique_ptr<cTransformations> mKept;
  double mRotation, mTranslationX, mTranslationY;
  uint8_t mState;
};
