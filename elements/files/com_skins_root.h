// The tool roots: documents with exactly one display list. rSkinSingleRoot is the document
// of a one-list tool (its section with the header keys, its lock, its list slots, its
// drawing set-up); the text tool (callouts), the magnifier and the type tools (line,
// ellipse, rectangle, shape, text) add their list id, words, default size, captions,
// library type and the drawing of the tool.
//
//   rSkinToolText tool;                       // 250 x 350, no list yet
//   tool.NewLists();                          // an empty list
//   tool.PrepareToolDrawing(&surface, &font, nullptr, nullptr, 100, 200, false, 0);
//   tool.Draw(false, false);                  // the walk with the text tool's roles
//
// The body a root writes (two blanks of indentation, as the jobs give it):
//
//   ~\tool@text\                      (written by the caller)
//     ~<minver = 1 > 2010 (R1)
//     ~<scdx = 250.0000 >
//     ~<scdy = 350.0000 >
//     ~{initialize}
//     ~<IsElements = no>
//     ~[tooltext<group>]
//     ~]
//   ~\\                               (written by the caller)
//
// Each root owns one re-entrant lock, taken around a drawing pass only when the caller asks
// (or held across calls with Lock and Unlock); list edits and reads take none.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "elements/model/com_skins.h"
#include "elements/model/com_skins_object.h"

class TMutexLock;

// Tool kinds: the list id of each tool root, and the kind character of the jobs.
enum : uint8_t {
  TOOL_TEXT = '5',
  TOOL_MAGNIFIER = '6',
  TOOL_TYPE = '7',
};

// Subtypes of the type tool.
enum : uint8_t {
  TYPE_TOOL_LINE = 1,
  TYPE_TOOL_ELLIPSE = 2,
  TYPE_TOOL_RECTANGLE = 3,
  TYPE_TOOL_SHAPE = 4,
  TYPE_TOOL_TEXT = 5,
};

// The properties the tool roots answer.
enum : int32_t {
  TOOL_PROPERTY_NUMBERING = 18,  // numbering groups are drawn
  TOOL_PROPERTY_ROUTER = 19,     // router groups are drawn
  TOOL_PROPERTY_SHAPE = 20,      // the type tool's own switch (see rSkinToolShape)
};

// The drawing level and shadow limit a pass prepares the root with: the walk applies a shadow
// element while the level does not exceed the limit. The saved thumbnail, the designer's
// canvas and its image draw a tool with its shadows, as the composer's views do.
struct rToolDrawingLevels {
  int32_t level = 0, limit = 0;
};
inline constexpr rToolDrawingLevels cnWithShadows{100, 200};
inline constexpr rToolDrawingLevels cnWithoutShadows{200, 100};

class rSkinSingleRoot : public rSkinObject {
  ZEF_KIND(rSkinSingleRoot, rSkinObject)

public:
  rSkinSingleRoot();
  ~rSkinSingleRoot() override;

  // The header lines, each after the indentation, then the list as a group block tagged
  // with the section word, when the list is selected or write_all is set.
  void Write(cWriteFlow& flow, std::string_view indentation, bool write_all) override;
  // Reads the section at the cursor, which must start "~\" type "@" name "\" (else false,
  // nothing changed). The list is replaced by a new one; scdx, scdy, IsElements and the
  // list's structure are read up to the section's close; scdx, scdy and ~{initialize} are
  // required. Any failure after the start is logged (code 294) and answers false; the list
  // then holds what was read. The cursor ends on the token that ended the read.
  bool Read(const rTCToken*& cursor) override;
  // Reset, then a new empty list in place of the old one.
  bool NewLists() override;
  // Parses the flow and reads the first section of the root's words; false when the parse
  // fails, there is no such section or reading it fails.
  bool LoadFromFlow(cFlow* flow) override;
  // A copy through the document's text, pictures and data blocks handed over beside it;
  // null with the copy's reading errors in error.
  std::unique_ptr<rSkinObject> Clone(std::string& error) override;
  void Lock() override;
  void Unlock() override;
  // Takes the lock only when no other thread holds it (then Unlock it as after Lock).
  virtual bool TryLock();

  cDrawEntries* FirstList() override;
  cDrawEntries* NextList() override;
  int32_t ListCount() override { return 1; }
  cDrawEntries* ListById(uint8_t list_id) override;
  cDrawEntries* ListByIndex(int32_t index) override;
  rBranchCaptions BranchCaptions(uint8_t list_id) override;
  // Takes the list (freeing its own); false for a null list or a foreign id.
  bool ReplaceList(uint8_t list_id, cDrawEntries* list) override;
  // A new empty list; the old one is not freed (its caller gave it to another root).
  bool NewList(uint8_t list_id) override;

  uint8_t FirstLibraryType(rLibraryType& type) override;
  uint8_t NextLibraryType(rLibraryType& type) override;
  uint8_t LibraryType(int32_t index, rLibraryType& type) override;
  int32_t LibraryTypeCount() override { return 1; }

  void ResetTransform() override { PlaceDefaultTransform(); }
  void SetTranslation(double x, double y) override { PlaceTranslation(x, y); }
  void SetTransform(double angle, double cx, double cy, double sx, double sy) override {
    PlaceTransform(angle, cx, cy, sx, sy);
  }
  void ApplyTransform() override { PlaceRotationAndTranslation(); }

  double Width() const override { return width; }
  double Height() const override { return height; }
  // Constants are not shifted, and no tool root shifts them (declared in the constructor).
  double ValueOffset() const final { return 0; }
  // The element of the first object of role THUMBBOX; null when none.
  rElementRoutines* ThumbnailBox() override;
  std::string TypeWord() override { return type_word; }
  std::string NameWord() override { return name_word; }

  // Prepares the root for a drawing pass (root_prepare_drawing), under the root's lock when
  // take_lock is set. Every caller of this system passes no displacements.
  void PrepareToolDrawing(cRendererSurface* surface, cFont* font, const double* displacements,
                          const uint8_t* enabling, int32_t level, int32_t limit, bool take_lock, uint8_t hit_mode);
  // The page frame of the designer: the document's rectangle, no fill, a line 0.8 device
  // pixels wide dashed 10 on 10 device pixels, opaque blue.
  void DrawBounds();
  // Draws the tool's list on the prepared surface; nothing for a root without a tool. The
  // hit tests are cleared first while the root records hits; a list that is not selected
  // is drawn only with draw_all. Errors inside end the pass quietly.
  virtual void Draw(bool take_lock, bool draw_all);

  cDrawEntries* List() const { return mList.get(); }

  double width = 0;   // "scdx"
  double height = 0;  // "scdy"
  uint8_t list_id = 0;
  std::string type_word;
  std::string name_word;
  std::string section_word;

protected:
  // The texts of the root's kind; empty for a root without a tool.
  virtual rBranchCaptions Captions() const { return {}; }
  virtual rLibraryType Library() const { return {}; }
  // The set-up that follows the reset of the transform in the tools' drawing: styles reset
  // keeping the transformations, pixel zoom on, the root's font selected.
  void PrepareStyles();
  // The tool's walk, inside the lock and the guard of Draw.
  virtual void DrawTool(bool draw_all);

private:
  std::unique_ptr<cDrawEntries> mList;
  std::unique_ptr<TMutexLock> mLock;
  uint8_t mLibraryState = 0;
};

// The callout tool ('5', "tool@text", section word "tooltext", 250 x 350).
class rSkinToolText : public rSkinSingleRoot {
  ZEF_KIND(rSkinToolText, rSkinSingleRoot)

public:
  rSkinToolText();
  void Reset() override;
  std::unique_ptr<rSkinObject> NewInstance() const override;
  // The copy keeps the two show flags.
  std::unique_ptr<rSkinObject> Clone(std::string& error) override;
  // 18: show numbering; 19: show router.
  bool Property(int32_t id) override;

  uint8_t show_numbering = 1;
  uint8_t show_router = 1;

protected:
  rBranchCaptions Captions() const override;
  rLibraryType Library() const override;
  // The merge pass first, when the list has a shape merge with parts, then the walk.
  void DrawTool(bool draw_all) override;
};

// The magnifier ('6', "tool@magnifier", "toolmagnifier", 350 x 350).
class rSkinToolMagnifier : public rSkinSingleRoot {
  ZEF_KIND(rSkinToolMagnifier, rSkinSingleRoot)

public:
  rSkinToolMagnifier();
  void Reset() override;
  std::unique_ptr<rSkinObject> NewInstance() const override;
  // 19: true (router groups are always drawn).
  bool Property(int32_t id) override;

protected:
  rBranchCaptions Captions() const override;
  rLibraryType Library() const override;
};

// The type tools ('7', "tool@type", "tooltype", 350 x 350) of a subtype.
class rSkinToolShape : public rSkinSingleRoot {
  ZEF_KIND(rSkinToolShape, rSkinSingleRoot)

public:
  explicit rSkinToolShape(uint8_t subtype);
  void Reset() override;
  std::unique_ptr<rSkinObject> NewInstance() const override;
  // 20: for an ellipse tool whether its first circle of no role is not an ellipse; for a
  // shape tool the "onpath" switch of its first SHAPEBOX object; false otherwise.
  bool Property(int32_t id) override;

  uint8_t subtype;

protected:
  rBranchCaptions Captions() const override;
  rLibraryType Library() const override;
};

// The role filter each tool draws its list with.
sDrawRoles tool_role_filter(uint8_t list_id);

// A new tool root of a kind ('5', '6', '7' with the subtype); null for any other kind.
std::unique_ptr<rSkinSingleRoot> tool_root_create(uint8_t kind, uint8_t subtype);
