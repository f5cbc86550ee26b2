// The string element (draw entries of kind 6): one line of text drawn with the font, text
// colour, alignment and text mode in force, at a point (turned and scaled), along a path
// element or between two. With a locale the text is shaped for its script; a text that
// holds "#" insertions (text chunks) shows their current expansion at every draw.
//
//   ~[draw_string <entry;x=10;y=20;angle=0;scx=1.000;scy=1.000;text="Hello";lang="en";
//                  cntr="US";vrnt="";onpath=no;UseHRef=no;href="">]
//     ~{animation@anCX <used=yes;kind=LINEAR;...>}
//   ~]
//
// Documents write the structure form above; older ones carry the entry form
// ~{draw_string <...>}, which the tree reader reads itself (string_read_entry).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "elements/model/com_skins.h"
#include "elements/model/com_skins_placebox.h"

class cAnimation;
class cFont;
class cScriptText;
class cStoredTextPage;
class cStringChunks;
struct rAffineMatrix;
struct rLocaleEntry;
struct rTCToken;

// A string's box: the point it is drawn at and the angle (degrees) it is turned by there.
// The entry form raises the tags; the structure form passes failing setters over.
inline constexpr rPlaceKey cnStringKeys[] = {
    {PLACE_X, "x", VALUE_USE_POSITION, "PE65", "PE66"},
    {PLACE_Y, "y", VALUE_USE_POSITION, "PE67", "PE68"},
    {PLACE_ANGLE, "angle", VALUE_USE_SIZE, "PE67b", "PE68b"},
};

class rObjString : public rElementRoutines {
public:
  rObjString();
  ~rObjString() override;

  // The length: a text makes an expression, a number a constant size.
  bool SetLength(std::string_view text, rSkinObject* root, const cDrawEntries* list);
  bool SetLengthNumber(rSkinObject* root, double number);
  // The guide path (and the second path): true when the name finds a path element with at
  // least one command; otherwise the reference is dropped and the answer is false.
  bool SetPath1(std::string_view name, const cDrawEntries* list);
  bool SetPath2(std::string_view name, const cDrawEntries* list);
  // Stores the text and drops the shaped text.
  void SetText(std::string_view value);
  // Stores the locale codes and drops the shaped text and the locale found.
  void SetLocale(std::string_view language, std::string_view country, std::string_view variant);
  bool IsOnPath() const { return onpath != 0 && path1 != nullptr; }
  // Drops the cached values of the box.
  void Invalidate();
  // Parses the box's expressions again against the list and drops the shaped text.
  void Rebind(rSkinObject* root, const cDrawEntries* list);

  // The structure form; the entries inside it after the head are written by their owners.
  void Write(cWriteFlow& flow, const rDrawEntry& entry, std::string_view indentation) const override;
  // The structure ~[draw_string <...>] ... ~]: its properties, then the tokens up to its
  // close, where the cursor ends. False when the cursor is on anything else.
  bool Read(const rTCToken*& cursor, rSkinObject* root, rDrawEntry& entry, cDrawEntries* list) override;
  void Draw(cRendererSurface* surface, rSkinObject* root) override;
  void DrawHit(cRendererSurface* surface, rSkinObject* root, cHitTest* hit) override;
  void ResetExpressions() override { Invalidate(); }
  void Reparse(rSkinObject* root, const cDrawEntries* list) override { Rebind(root, list); }
  // The designer's preview: chunks expanded only while the root's alarm state is set; on a
  // path the plain paths, moved by the matrix when given; at a point the angle plus the
  // offset, the scales without animations, the point moved by the offset.
  void DrawAt(cRendererSurface* surface, rSkinObject* root, cHitTest* hit, const rAffineMatrix* matrix,
              double angle_offset, double dx, double dy);

  // The text to show: the expansion of its chunks when the text holds "#" (the chunk list
  // parsed again only when the text changed), else the text itself.
  std::string ShownText(rSkinObject* root);
  // Builds the shaped text for the shown text when a locale resolves; the shown text
  // becomes a message when its locale's code page or the font cannot show it.
  void PrepareScript(cRendererSurface* surface, std::string& shown);

  std::string text;
  rPlaceBox box{cnStringKeys};
  double scx = 1, scy = 1;
  uint8_t onpath = 0;
  std::string lang, cntr, vrnt;
  std::unique_ptr<rObjRefByName> path1, path2;
  uint8_t fixed = 1, lcut = 1, xscale = 1;
  std::unique_ptr<rAValue> length;
  uint8_t align = 0;  // stored and written, not applied by the element itself
  uint8_t use_href = 0;
  std::string href;
  // Animations of x, y, the angle (the box's) and the two scales; written inside the
  // structure form.
  std::unique_ptr<cAnimation> anCX, anCY, anAn, anSX, anSY;

  // The caches drawing fills.
  std::unique_ptr<cScriptText> script;
  const rLocaleEntry* locale = nullptr;
  int64_t encoding = 0;
  std::unique_ptr<cStringChunks> chunks;
  uint32_t shown_checksum = 0;

private:
  // The expansion of the text's chunks, parsed again only when the text changed.
  std::string ExpandedText(rSkinObject* root);
  void Render(cRendererSurface* surface, rSkinObject* root, cHitTest* hit, bool preview, const rAffineMatrix* matrix,
              double angle_offset, double dx, double dy);
  void DrawShown(cRendererSurface* surface, cHitTest* hit, const std::string& shown, double at_x, double at_y,
                 double turn, double sx, double sy);
};

// The string element of an entry, or null.
rObjString* string_of_entry(const rDrawEntry* entry);

// Reads the properties of an entry ~{draw_string <...>} (no href, no animations), raising
// the box's tags (cnStringKeys) and "PE69" to "PE75".
void string_read_entry(rObjString& string, const rTCToken* token, rSkinObject* root, cDrawEntries* list);

// The shaping shared by the string and object elements: with the font's face registered for
// the locale (found on the first call from the codes, the defaults when the language is
// empty), a shaped text is made for the shown text when none is kept. The text is in its
// stored form (element_text_page): through the locale's code page when it has one, its
// references shown as the characters they stand for. When the code page cannot hold the
// text or the font cannot lay it out, the shown text becomes the message that says so and
// is shaped instead; when even that fails no shaped text is kept. Without a code page the
// text is read by its own detection; without a locale it stays plain 8-bit text (nothing
// is made), unless it holds references, whose characters are then shaped with the font's
// face for every script. Without font nothing is made.
void element_script_prepare(cFont* font, std::string& shown, std::unique_ptr<cScriptText>& script,
                            const rLocaleEntry*& locale, int64_t& encoding, std::string_view language,
                            std::string_view country, std::string_view variant);

// The page the texts of an element with these locale codes are stored in (typed text in
// any script: framework/text/zef_stored_text.h): the locale's, the program's default locale
// for an empty language (as drawing detects it), Windows-1252 for "No Encoding" and codes
// the table lacks.
const cStoredTextPage& element_text_page(std::string_view language, std::string_view country,
                                         std::string_view variant);
