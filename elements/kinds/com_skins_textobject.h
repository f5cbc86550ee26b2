// The masked-text object (draw entries of kind 42): one record whose drawing is chosen by
// the role of its entry. In the tools of this system it is the text box of a callout or
// text tool (TEXTBOX: rich text laid out in a box), the numbering badge (NUMBBOX: a number
// spelled by a numbering mask) and the callout pointer (ROUTER: a wedge from a tip to a base
// point). The other roles show what the root supplies: the date (DATE) and time (DIGITS)
// through masks, the time zone (TZONE), AM and PM labels, a text running on a circle
// (ALARM), the hour numbers of a dial (HOUR) and dial buttons (BUTTON_BACK, BUTTON_ICON).
//
//   ~{object <entry;type=TEXTBOX;x=10;y=10;scx=1.000;scy=1.000;mask="Hello|world";lang="";
//             cntr="";vrnt="";style=IDIGIT;onpath=no;dx=200;dy=80>}
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "elements/model/com_skins.h"
#include "elements/model/com_skins_placebox.h"

class cComplexText;
class cFont;
class cScriptText;
class cStrMask;
class cStringChunks;
struct rAffineMatrix;
struct rLocaleEntry;
struct rTCToken;

// An offset of a point or size, for the box, position and base offsets of the drawings.
struct rPointOffset {
  double x = 0;
  double y = 0;
};

// An object's box: its point and angle (the text's, the router's bend, the circle's turn),
// and dx, dy: the text and number boxes' size, the router's base point.
inline constexpr rPlaceKey cnObjectKeys[] = {
    {PLACE_X, "x", VALUE_USE_POSITION, "PE116", "PE117"},
    {PLACE_Y, "y", VALUE_USE_POSITION, "PE118", "PE119"},
    {PLACE_ANGLE, "angle", VALUE_USE_SIZE, "PE118b", "PE119b"},
    {PLACE_WIDTH, "dx", VALUE_USE_SIZE, "PE133b", "PE134b"},
    {PLACE_HEIGHT, "dy", VALUE_USE_SIZE, "PE133c", "PE134c"},
};

class rObject : public rElementRoutines {
public:
  explicit rObject(rDrawEntry* owner);
  ~rObject() override;

  // ---- values and references ----
  // Each replaces the value by a new one: an expression, or a constant of a size.
  bool SetLength(std::string_view text, rSkinObject* root, const cDrawEntries* list);
  bool SetSpace(std::string_view text, rSkinObject* root, const cDrawEntries* list);
  bool SetLengthNumber(rSkinObject* root, double number);
  bool SetSpaceNumber(rSkinObject* root, double number);
  // A matrix element with its record (a path element with a command); otherwise the
  // reference is dropped and the answer is false.
  bool SetTransform(std::string_view name, const cDrawEntries* list);
  bool SetPath(std::string_view name, const cDrawEntries* list);
  // Parses the text as a date mask (date set) or a time mask and keeps it as the mask;
  // drops the shaped text. True.
  bool SetMask(std::string_view text, bool date);
  void SetLocale(std::string_view language, std::string_view country, std::string_view variant);
  void Invalidate();
  void Rebind(rSkinObject* root, const cDrawEntries* list);

  double X() { return box.Get(PLACE_X); }
  double Y() { return box.Get(PLACE_Y); }
  double Angle() { return box.Get(PLACE_ANGLE); }
  // dx and dy read 0 while unset.
  double DX() { return box.Get(PLACE_WIDTH); }
  double DY() { return box.Get(PLACE_HEIGHT); }
  bool IsOnPath() const { return onpath != 0 && path != nullptr; }
  // The box and its onpath, solid and noth switches (thumbnail and shape boxes).
  bool ObjectArea(rObjectArea& area) override {
    area = {X(), Y(), DX(), DY(), onpath, solid, noth};
    return true;
  }

  // ---- the routine table ----
  void Write(cWriteFlow& flow, const rDrawEntry& entry, std::string_view indentation) const override;
  // Objects are read by the tree reader (object_read_properties): false.
  bool Read(const rTCToken*& cursor, rSkinObject* root, rDrawEntry& entry, cDrawEntries* list) override;
  void Draw(cRendererSurface* surface, rSkinObject* root) override;
  // DATE, DIGITS, TZONE, AM, PM and ALARM; other roles draw nothing here.
  void DrawHit(cRendererSurface* surface, rSkinObject* root, cHitTest* hit) override;
  bool FollowsAlarm(rSkinObject* root, cDrawEntries* list) override;
  void SetOwner(rDrawEntry* entry) override { owner = entry; }
  void ResetExpressions() override { Invalidate(); }
  void Reparse(rSkinObject* root, const cDrawEntries* list) override { Rebind(root, list); }

  // ---- drawing by role ----
  // The designer's preview of DrawHit: the position and the circle moved by the offset, the
  // path's plain path moved by the matrix, AM and PM without asking for the time.
  void DrawAt(cRendererSurface* surface, rSkinObject* root, cHitTest* hit, const rAffineMatrix* matrix,
              double angle_offset, double offset_x, double offset_y);
  void DrawTextBox(cRendererSurface* surface, rSkinObject* root, cHitTest* hit, const rPointOffset* box_offset,
                   const rPointOffset* position_offset);
  // The given text (the main program's real number) or, without one, the mask's test number.
  void DrawNumberBox(cRendererSurface* surface, rSkinObject* root, const std::string& text, bool text_given,
                     cHitTest* hit, const rPointOffset* box_offset, const rPointOffset* position_offset);
  // Lays the rich text out once per shown text ("|" a line break, "||" a paragraph).
  void PrepareRichText(cRendererSurface* surface, const std::string& text);
  // Draws the laid-out rich text centred in the box (dx, dy) at (x, y).
  void RenderRichText(cRendererSurface* surface, rSkinObject* root, cHitTest* hit, const rPointOffset* box_offset,
                      const rPointOffset* position_offset);
  // The wedge from the tip (x, y) to the base (dx, dy): a triangle, or with a bend both
  // sides curved towards the same side.
  void DrawRouter(cRendererSurface* surface, const rPointOffset* tip_offset, cHitTest* hit, double angle_offset,
                  double space_offset, double length_offset, const rPointOffset* base_offset);
  // The same wedge from a given tip to a given base point (a placed callout's pointer, from
  // the point it annotates to its body).
  void DrawRouterBetween(cRendererSurface* surface, cHitTest* hit, double tip_x, double tip_y, double base_x,
                         double base_y);
  // The numbering text of the number by the mask (parsed again only when the mask changed):
  // -1 takes the mask's start value ("test", 1 without one). first_number_offset becomes
  // the mask's offset for the number 1, else 0.
  std::string FormatNumber(int32_t number);
  void DrawHourNumber(cRendererSurface* surface, int32_t number, cHitTest* hit);
  void DrawButtonBack(cRendererSurface* surface, rSkinObject* root, cHitTest* hit, double cx, double cy);
  void DrawButtonIcon(cRendererSurface* surface, rSkinObject* root, cHitTest* hit, rObject* button, uint8_t role,
                      double cx, double cy);

  // ---- drawing tails ----
  // As the string element's, the text compared with the shown text; with use_root and the
  // root's text flag set, the root's locale codes and font come first.
  void PrepareScript(cRendererSurface* surface, std::string& text, bool use_root, rSkinObject* root);
  void DrawShownText(cRendererSurface* surface, std::string text, cHitTest* hit);
  // The time (hour -1: the root's countdown text) in the font or in digit glyphs.
  void DrawTime(cRendererSurface* surface, int32_t hour, cHitTest* hit, rSkinObject* root, bool with_seconds,
                int32_t seconds, int32_t minutes);

  rDrawEntry* owner;  // not owned
  std::unique_ptr<rObjRefByName> transform;
  std::unique_ptr<rObjRefByName> path;
  std::string mask;
  std::unique_ptr<cStrMask> mask_list;
  uint8_t style = DIGIT_IDIGIT;
  rPlaceBox box{cnObjectKeys};
  double scx = 1, scy = 1;
  uint8_t onpath = 0;
  uint8_t solid = 0, noth = 0;
  std::string lang, cntr, vrnt;
  uint8_t fixed = 1, lcut = 1, xscale = 1;
  std::unique_ptr<rAValue> length, space;
  uint8_t align = 0;

  // The caches drawing fills.
  std::unique_ptr<cComplexText> rich;
  std::unique_ptr<cScriptText> script;
  const rLocaleEntry* locale = nullptr;
  int64_t encoding = 0;
  std::string shown;
  std::string numbering_source;
  double first_number_offset = 0;
  std::unique_ptr<cStringChunks> chunks;
  rElementRoutines* button_image = nullptr;  // not owned

private:
  void DrawRole(cRendererSurface* surface, rSkinObject* root, cHitTest* hit, bool preview,
                const rAffineMatrix* matrix, double offset_x, double offset_y);
  void DrawShown(cRendererSurface* surface, std::string text, cHitTest* hit, bool preview,
                 const rAffineMatrix* matrix, double offset_x, double offset_y);
  void DrawAlarm(cRendererSurface* surface, rSkinObject* root, cHitTest* hit, double offset_x, double offset_y);
  void DrawTimeText(cRendererSurface* surface, rSkinObject* root, cHitTest* hit, const std::string& text,
                    bool preview, const rAffineMatrix* matrix, double offset_x, double offset_y);
  void DrawWedge(cRendererSurface& surface, cHitTest* hit, double p1x, double p1y, double p2x, double p2y,
                 double angle_offset, double space_offset, double length_offset);

  uint32_t mRichChecksum = 0;
  uint64_t mButtonImageAt = 0;  // draw_entries_changes() when the button image was found
};

// The object element of an entry, or null.
rObject* object_of_entry(const rDrawEntry* entry);

// Reads the properties of an entry ~{object <...>} into the object, raising the box's tags
// (cnObjectKeys) and "PE120" to "PE134".
void object_read_properties(rObject& object, const rTCToken* token, rSkinObject* root, cDrawEntries* list);

// A number as plain text at a point.
void object_draw_number(cRendererSurface* surface, int32_t number, cHitTest* hit, double x, double y);
