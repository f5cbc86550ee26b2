// The path element (draw entries of kind 5): a free outline of commands whose coordinates
// are values. It is filled and stroked with the list's current style, and strings,
// objects, animations and images use it as a guide curve.
//
//   ~[draw_path <entry;internal=no;transform="turn">]
//     ~{moveto <x=10;y=20>}
//     ~{lineto <x="scdx/2";y=20>}
//     ~{arcto <rx=5;ry=5;large=no;sweep=yes;x=100;y=20>}
//     ~{close}
//   ~]
//
// The outline is built once, on the first draw, with the expressions as they read then and
// the named matrix applied, and reused until DropDrawingPath or Rebind drops it. A value a
// command uses but was not given (an arc's radius, a curve's control point) reads 0.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "elements/model/com_skins.h"
#include "elements/model/com_skins_placebox.h"
#include "framework/core/zef_2D.h"

class cHitTest;
class cPath;
class cRendererSurface;
struct rTCToken;

enum ePathCommand : uint8_t {
  PATH_MOVETO = 0,
  PATH_LINETO = 1,
  PATH_ARCTO = 2,
  PATH_QUADTO = 3,
  PATH_CUBICTO = 4,
  PATH_CLOSE = 5,
};

// One command. x and y are always there (CLOSE leaves them unset); the four optional
// values are made on first use.
struct rPathEntry {
  void* next = nullptr;  // kept by the list
  uint8_t type = PATH_MOVETO;
  rAValue x;
  rAValue y;
  std::unique_ptr<rAValue> rx;  // an arc's x radius; a cubic curve's second control x (cx2)
  std::unique_ptr<rAValue> ry;  // an arc's y radius; a cubic curve's second control y (cy2)
  std::unique_ptr<rAValue> cx;  // a curve's (first) control x
  std::unique_ptr<rAValue> cy;  // a curve's (first) control y
  uint8_t large = 0;            // the large-arc flag
  uint8_t sweep = 0;            // the sweep flag

  rPathEntry* Next() const { return static_cast<rPathEntry*>(next); }
};

// The commands of a path, in order; also the designer's clipboard of commands. Removing or
// clearing items frees their values.
class cPathEntries : public cObjectArray {
  ZEF_KIND(cPathEntries, cObjectArray)

public:
  cPathEntries();
  ~cPathEntries() override;

  rPathEntry* FirstEntry() const { return static_cast<rPathEntry*>(First()); }
  rPathEntry* EntryAt(int32_t index) const { return static_cast<rPathEntry*>(Item(index)); }
  // A new MOVETO with empty values at the end; null when memory is short.
  rPathEntry* AppendEntry();

  // MOVETO, x and y empty, no optional values, both flags off (nothing is freed).
  static void InitEntry(rPathEntry& entry);
  // Empties x and y and frees the optional values.
  static void FreeEntry(rPathEntry& entry);
  // Type, flags and deep copies of every value (an optional value the source lacks is
  // dropped); the destination's link stays.
  static void CopyEntry(rPathEntry& destination, const rPathEntry& source);
  // The two entries trade contents, so that the two commands trade places in the list.
  static void SwapEntries(rPathEntry& a, rPathEntry& b);

protected:
  void InitializeItems(void* first, int32_t count) override;
  void FinalizeItems(void* first, int32_t count) override;
  bool CopyItems(const void*, void*, int32_t) override { return false; }
  cArray* NewEmptyCopy() const override { return nullptr; }
};

// A path's box holds only its angle: kept, read and written; the path's own drawing does
// not turn by it. The path text reader answers a failing setter.
inline constexpr rPlaceKey cnPathKeys[] = {
    {PLACE_ANGLE, "angle", VALUE_USE_SIZE, "", ""},
};

class rObjPath : public rElementRoutines {
public:
  rObjPath();
  ~rObjPath() override;

  cPathEntries& Entries() { return mEntries; }
  const cPathEntries& Entries() const { return mEntries; }
  rPathEntry* FirstEntry() const { return mEntries.FirstEntry(); }
  rPathEntry* CurrentEntry() const { return mCurrent; }
  const rObjRefByName* Transform() const { return mTransform.get(); }

  // An internal path only guides strings and objects and is never drawn itself.
  bool internal = false;
  rPlaceBox box{cnPathKeys};

  // Appends a command of the type and makes it the current entry, the target of the
  // setters; answers 0 (-1 when memory is short).
  int32_t AddEntry(uint8_t type);

  // Setters on the current entry, false without one. Text setters make an expression over
  // the root resolved against the list; number setters a constant position (end and
  // control points) or size (arc radii).
  bool SetX(std::string_view text, rSkinObject* root, const cDrawEntries* list);
  bool SetY(std::string_view text, rSkinObject* root, const cDrawEntries* list);
  bool SetXNumber(rSkinObject* root, double number);
  bool SetYNumber(rSkinObject* root, double number);
  bool SetRX(std::string_view text, rSkinObject* root, const cDrawEntries* list);
  bool SetRY(std::string_view text, rSkinObject* root, const cDrawEntries* list);
  bool SetRXNumber(rSkinObject* root, double number);
  bool SetRYNumber(rSkinObject* root, double number);
  bool SetCX(std::string_view text, rSkinObject* root, const cDrawEntries* list);
  bool SetCY(std::string_view text, rSkinObject* root, const cDrawEntries* list);
  bool SetCXNumber(rSkinObject* root, double number);
  bool SetCYNumber(rSkinObject* root, double number);
  bool SetCX2(std::string_view text, rSkinObject* root, const cDrawEntries* list);
  bool SetCY2(std::string_view text, rSkinObject* root, const cDrawEntries* list);
  bool SetCX2Number(rSkinObject* root, double number);
  bool SetCY2Number(rSkinObject* root, double number);
  bool SetLarge(bool flag);
  bool SetSweep(bool flag);

  // Names the matrix the drawing path is transformed by: an empty name removes it (true);
  // otherwise the name must find a matrix entry (kind 38) with its element among the
  // entries of the list, else the path is left without transform and the answer is false.
  bool SetTransform(std::string_view name, const cDrawEntries* list);

  // ---- geometry ----

  // The outline as drawn: built from the commands when there is none, transformed by the
  // named matrix when it resolves, and kept.
  cPath* DrawingPath();
  void DropDrawingPath();
  // The outline without transform, for the designer: freed first with rebuild, then built
  // when there is none.
  cPath* BuildPath(bool rebuild);
  // Transforms the outline without transform in place (nothing when there is none).
  void TransformPath(const rAffineMatrix& matrix);
  void FreePath();
  cPath* PlainPath() const { return mPlain.get(); }
  // Appends every command to the path, untransformed (nothing for null).
  void AppendTo(cPath* path);
  // Appends the one command of a LINETO, ARCTO, QUADTO or CUBICTO entry; MOVETO and CLOSE
  // add nothing, nor does a null path or entry or a path without commands.
  void AppendSegment(cPath* path, rPathEntry* entry);

  // ---- drawing ----

  // The drawing path filled and stroked with the surface's style (nothing when internal).
  void Draw(cRendererSurface* surface, rSkinObject* root) override;
  void DrawHit(cRendererSurface* surface, rSkinObject* root, cHitTest* hit) override;
  // The outline without transform, also when internal (the designer's view).
  void DrawPlain(cRendererSurface* surface);

  // ---- editing support for the designer ----

  // The nearest entry before (after) the given one that is no CLOSE; null when none.
  rPathEntry* PreviousSegment(rPathEntry* entry) const;
  rPathEntry* NextSegment(rPathEntry* entry) const;
  // Where the entry's command starts: the end point of the drawing command before it, or
  // its own point for a MOVETO; next is the entry after it. False, with (0, 0) and null,
  // when the entry is not in the list.
  bool SegmentStart(rPathEntry* entry, double& x, rPathEntry*& next, double& y);
  // Maps end points and control points through the matrix and stores each as the text of
  // its number (at most 4 decimals); arc radii stay. True when a command other than CLOSE
  // was mapped.
  bool TransformPoints(const rAffineMatrix& matrix, rSkinObject* root, const cDrawEntries* list);
  // Every value evaluates afresh at its next read.
  void Invalidate();
  // Every value parsed again against the list; both outlines are dropped.
  void Rebind(rSkinObject* root, const cDrawEntries* list);
  // Points the transform at the matrix entry when it bears the name the transform wants.
  void RebindTransform(rDrawEntry* entry) override;

  // ---- text ----

  // indentation + "~[draw_path <" + the entry head + ";internal=" + (";transform=" + the
  // name) + ";angle" + ">]", one line per command two blanks deeper, indentation + "~]".
  void Write(cWriteFlow& flow, const rDrawEntry& entry, std::string_view indentation) const override;
  // Paths are read by the path text reader (rSkinObject::ReadPathText): false.
  bool Read(const rTCToken*& cursor, rSkinObject* root, rDrawEntry& entry, cDrawEntries* list) override;
  void ResetExpressions() override { Invalidate(); }
  void Reparse(rSkinObject* root, const cDrawEntries* list) override { Rebind(root, list); }

private:
  void BuildInto(cPath& path, rPathEntry* first, rPathEntry* stop);

  cPathEntries mEntries;
  std::unique_ptr<rObjRefByName> mTransform;
  rPathEntry* mCurrent = nullptr;  // not owned
  std::unique_ptr<cPath> mDrawing;
  std::unique_ptr<cPath> mPlain;
};

// Appends one command per segment of the outline's vertices, each point mapped by the
// matrix (null: as stored) and set as the text of its number with at most 4 decimals (an
// expression over the root, resolved against the list): a move gives MOVETO, a line
// LINETO, a quadratic curve (control, end) QUADTO, a cubic curve (control 1, control 2,
// end) CUBICTO, and a closing end of polygon CLOSE; an end of polygon without the close
// flag gives nothing. The outline holds no arcs (cPath stores them as cubic curves), so
// neither do the commands. False when a curve lacks the vertices that end it, for a command
// a cPath never stores, or when a point maps to a number that is not finite; what was
// appended before stays.
bool path_entries_append_vertices(cPathEntries& entries, const cPath& path, const rAffineMatrix* matrix,
                                  rSkinObject* root, const cDrawEntries* list);

// The path element of an entry of kind 5; null for any other entry.
rObjPath* path_of_entry(const rDrawEntry* entry);
// The path element a reference names, or null when it names none or something else.
rObjPath* path_of_reference(const std::unique_ptr<rObjRefByName>& reference);
