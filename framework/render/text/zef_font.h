// The renderer's font: a face name, a height in pixels, a style, a resolution for point
// sizes, line metrics, and a table that gives each writing script a face of its own, so
// that text in several scripts is shaped with a suitable face per script.
//
// cFontWinTT is the font the system draws with: its faces come through fontconfig and
// AGG's FreeType engine, whose outlines its glyph cache serves; the script text asks it
// for the font instance that serves each script run (SubFont) and shapes the run with
// that instance's HarfBuzz font.
//
//   cFontWinTT font;
//   font.Select("Arial", TEXT_BOLD, 16);    // the face drawn with, its metrics
//   font.AddScriptFace("Arab", "DejaVu Sans");
//   font.AddScriptFace("Xxxx", "Droid Sans Fallback");  // every script without its own
//   int32_t status = LE_NO_ERROR;
//   hb_font_t* arabic = font.SubFont(script_code("Arab"), status);
//
// Script faces follow the font: Select, SetHeight and SetStyle move every script's face
// to the new height and style (re-homing), keeping each script's face name.
//
// A character that no face of the font has is drawn in an installed face that has it
// (InstalledFaceFor, which the text layout asks): the font's own faces go first wherever
// they have the glyph.
//
// The face entries, with the face files their instances draw from, are shared: a laid-out
// text keeps the entries it refers to (SharedFaces), so it can be drawn after the font's
// faces were cleared or the font itself is gone, by any font, in the faces it was laid out
// with.
//
// AGG, FreeType and HarfBuzz stay out of this header; the glyph cache's type is in
// zef_font_engine.h, which only the renderer's sources include.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/core/zef_base.h"
#include "framework/render/text/zef_font_files.h"

class cFaceFiles;
class cFontEngine;
class cFontInstance;
class cGlyphCache;
struct hb_font_t;

// The style byte: bit 0 bold (weight 700, else 400), bit 1 italic.
using sTextStyle = uint8_t;
enum : uint8_t {
  TEXT_BOLD = 1,
  TEXT_ITALIC = 2,
};

class cFontScripts;
struct rScriptFace;
// Face entries of one face name, by style and height.
using tFaceHeights = std::map<std::pair<sTextStyle, double>, rScriptFace*>;

// One face registered for scripts: a face name at a height and style, with its font
// instance once one was needed.
struct rScriptFace {
  rScriptFace();
  ~rScriptFace();
  rScriptFace(const rScriptFace&) = delete;
  rScriptFace& operator=(const rScriptFace&) = delete;

  cFontInstance* instance = nullptr;  // owned; null until created
  std::string faceName;
  double height = 0;
  sTextStyle style = 0;
  std::unique_ptr<cFontScripts> scripts;
  tFaceHeights* siblings = nullptr;  // the entries of the same face name, itself included
};

// One script of a face. For every script at most one entry over all faces is active: the
// one that serves it.
struct rFontScript {
  std::string scriptName;  // ISO 15924 ("Latn")
  int32_t scriptCode = 0;  // the text layout's code; 0 when unknown
  rScriptFace* face = nullptr;
  bool active = false;
};

// The scripts of one face. Entries never move: the script table refers to them.
class cFontScripts {
public:
  int32_t Count() const { return int32_t(mItems.size()); }
  rFontScript* Item(int32_t index) const { return mItems[size_t(index)].get(); }  // 0-based
  // The entry of a script name (letter case and trailing blanks ignored); null when none.
  rFontScript* Find(std::string_view name) const;
  rFontScript* Add(std::string_view name, int32_t code, rScriptFace* face);

private:
  std::vector<std::unique_ptr<rFontScript>> mItems;
};

// The faces registered for scripts. Entries never move: script entries and layouts refer to
// them. A font that draws many sizes and styles gathers many entries: they are found through
// an index by name, style and height.
class cScriptFaces {
public:
  // resources: what the entries' font instances draw from (a font's face files), kept for
  // as long as the entries.
  explicit cScriptFaces(std::shared_ptr<const void> resources = nullptr) : mResources(std::move(resources)) {}
  cScriptFaces(const cScriptFaces&) = delete;
  cScriptFaces& operator=(const cScriptFaces&) = delete;

  int32_t Count() const { return int32_t(mItems.size()); }
  rScriptFace* Item(int32_t index) const { return mItems[size_t(index)].get(); }  // 0-based
  // The entry of a face name (letter case and trailing blanks ignored), height (compared
  // as float_equal does) and style; null when none.
  rScriptFace* Find(std::string_view face, double height, sTextStyle style) const;
  // The entry of those values, appended when there is none.
  rScriptFace* Ensure(std::string_view face, double height, sTextStyle style);
  // The same for the face name of an entry.
  rScriptFace* EnsureLike(const rScriptFace& like, double height, sTextStyle style);
  const std::shared_ptr<const void>& Resources() const { return mResources; }

private:
  static rScriptFace* FindIn(const tFaceHeights& siblings, double height, sTextStyle style);
  rScriptFace* Append(std::string_view face, tFaceHeights& siblings, double height, sTextStyle style);

  // Declared first: it goes after the entries, whose instances use it to the end.
  std::shared_ptr<const void> mResources;
  std::vector<std::unique_ptr<rScriptFace>> mItems;
  // By face name as names are compared (upper-cased, right-trimmed).
  std::unordered_map<std::string, std::unique_ptr<tFaceHeights>> mIndex;
};

// The script tag of the face that serves every script without one of its own.
constexpr std::string_view cnFallbackScript = "Xxxx";

class cFont : public cBase {
  ZEF_KIND(cFont, cBase)

public:
  cFont();
  ~cFont() override;
  cFont(const cFont&) = delete;
  cFont& operator=(const cFont&) = delete;

  // ---- the face drawn with ----

  // Makes the font draw with a face at a style and height (pixels; negative: glyph y axis
  // pointing up; 0: the 12-point default) and moves the script faces to that height and
  // style. Other units call this selection SelectFace.
  virtual void Select(std::string_view face, sTextStyle style, double height);
  virtual void SetFaceName(std::string_view face) = 0;
  virtual void FaceName(std::string& face) const = 0;
  // Sets the height (pixels, negative flips the y axis) and moves the script faces to it.
  virtual void SetHeight(double height);
  // The height in pixels, always positive.
  virtual double Height() const = 0;
  // Sets the style and moves the script faces to it.
  virtual void SetStyle(sTextStyle style);
  virtual sTextStyle Style() const = 0;
  virtual void SetHinting(bool) {}
  virtual bool Hinting() const { return false; }
  // The outlines of the face drawn with; null for a font without glyphs.
  virtual cGlyphCache* GlyphCache() { return nullptr; }
  // Creates the font instance of a face entry unless it has one; status as the
  // instance's Init sets it.
  virtual void CreateFaceInstance(rScriptFace& face, int32_t& status) = 0;
  // Line metrics from the glyph boxes: ascent the top of "H", descent the deepest bottom
  // of "Q", "g", "j", "p", "q", "y", line gap the rest of the height.
  virtual void UpdateMetrics();

  // ---- resolution and point sizes ----

  void SetResolution(int32_t dpi_x, int32_t dpi_y);
  int32_t DpiX() const { return mDpiX; }
  int32_t DpiY() const { return mDpiY; }
  // 12 points at the vertical resolution; 16 without one.
  double DefaultHeight() const;
  void SetSizePt(double points);
  double SizePt() const;
  bool FlipY() const { return mFlipY; }
  // For a caller that changed the engine's face behind the font's back: the next face
  // selection reloads even when nothing changed.
  void SetForceReload() { mForceReload = true; }

  // ---- line metrics, in pixels ----

  double LineSpacing() const { return mLineSpacing; }  // cell height + line gap
  double CellHeight() const { return mCellHeight; }    // ascent + descent
  double Ascent() const { return mAscent; }
  double Descent() const { return mDescent; }
  double LineGap() const { return mLineGap; }  // external leading

  // The locale of the font: empty, as nothing sets it.
  void Language(std::string& text) const { text = mLanguage; }
  void Country(std::string& text) const { text = mCountry; }
  void Variant(std::string& text) const { text = mVariant; }
  void Keywords(std::string& text) const { text = mKeywords; }

  // ---- faces per script ----

  // Registers a face for a script (ISO 15924; "Xxxx" is the fallback of every script
  // without an active face of its own) at the current height and style. The entry serves
  // the script unless another face already does.
  void AddScriptFace(std::string_view script, std::string_view face);
  // Makes a face registered for the script at the current height and style the one that
  // serves it; nothing when there is none.
  void SelectScriptFace(std::string_view script, std::string_view face);
  // Removes every face with its scripts; no script is served afterwards. Layouts made
  // before keep the entries they refer to.
  void ClearFaces();
  // The face name that serves the script; empty when none.
  void FaceForScript(std::string_view script, std::string& face) const;

  // The HarfBuzz font of the face instance that serves a script code (0: the fallback),
  // made on first need; null when the status already was a failure, or with status
  // LE_ILLEGAL_ARGUMENT_ERROR for a code outside 0..103, LE_FONT_FILE_NOT_FOUND_ERROR when
  // no face serves the script, or the status of the instance's Init.
  hb_font_t* SubFont(int32_t script_code, int32_t& status);

  // The largest ascent, descent and leading of the face instances over every active
  // script (the filter empty) or one script name; cached under the filter.
  int32_t MaxAscent(std::string_view filter = {});
  int32_t MaxDescent(std::string_view filter = {});
  int32_t MaxLeading(std::string_view filter = {});

  // A face of the installed fonts with a glyph for the character, for text that no face of
  // the font has one for: the family font_family_with_character finds for the font's face
  // and style, at the font's height and style, its instance made. Null when no installed
  // face has the glyph (the text then shows its face's missing-glyph box).
  rScriptFace* InstalledFaceFor(int32_t character);

  const cScriptFaces& Faces() const { return *mFaces; }
  // The face entries, for a layout that refers to them to keep.
  std::shared_ptr<const cScriptFaces> SharedFaces() const { return mFaces; }
  // The entry serving a script code 1..scriptCount, or the fallback for 0; null when none
  // or out of range.
  const rFontScript* ScriptEntry(int32_t script_code) const;
  const rFontScript* FallbackEntry() const { return mFallbackEntry; }
  int32_t ScriptCount() const { return mScriptCount; }

protected:
  // Moves the faces that serve scripts to a height and style (the part of Select,
  // SetHeight and SetStyle shared by every font). height and style < 0 keep the entry's.
  void Rehome(double height, int style);
  // The height that a requested height stands for: its absolute value, the default for 0.
  double EffectiveHeight(double height) const;
  // Whether a requested height can be drawn at all: finite and at most 65535 pixels (the
  // font engines' limit); other requests change nothing.
  static bool UsableHeight(double height);
  void SetLineMetrics(double ascent, double descent, double line_gap);
  // Gives the face entries what their instances draw from (a font's face files); for a
  // font's constructor, before any face is registered.
  void SetFaceResources(std::shared_ptr<const void> resources);

  bool mFlipY = false;
  bool mForceReload = false;

private:
  void RebuildScriptTable();
  void DropMetricsCache();
  // The maxima under the filter, recomputed when the filter changed or the asked one (a
  // field of this font) is 0 or less.
  int32_t Maxima(std::string_view filter, int32_t cFont::*maximum);

  // Every active script entry: those that Select, SetHeight and SetStyle move.
  std::vector<rFontScript*> mServing;
  int32_t mDpiX = 96;
  int32_t mDpiY = 96;
  double mLineSpacing = 0;
  double mCellHeight = 0;
  double mAscent = 0;
  double mDescent = 0;
  double mLineGap = 0;
  // Replaced, never emptied in place, when the faces are cleared: layouts may hold it.
  std::shared_ptr<cScriptFaces> mFaces;
  // The entry serving each script code, as its place in mServing (-1: none); empty until
  // the first rebuild. Moving a serving entry replaces it in its place.
  std::vector<int32_t> mScriptTable;
  int32_t mScriptCount;
  rFontScript* mFallbackEntry = nullptr;
  std::string mMetricsKey = "?";
  int32_t mMaxLineHeight = 0;
  int32_t mMaxCellHeight = 0;
  int32_t mMaxAscent = 0;
  int32_t mMaxDescent = 0;
  int32_t mMaxLeading = 0;
  std::string mLanguage;
  std::string mCountry;
  std::string mVariant;
  std::string mKeywords;
};

// The font on the installed fonts: a face found by fontconfig and drawn through a FreeType
// glyph engine, with the platform's text metrics (OS/2 table) where the face has them. Its
// face files (zef_font_faces.h) serve the engine and the script faces' instances alike:
// each file is opened once, so a change of face, height or style selects a face, never
// loads one twice.
class cFontWinTT : public cFont {
  ZEF_KIND(cFontWinTT, cFont)

public:
  cFontWinTT();
  ~cFontWinTT() override;

  void Select(std::string_view face, sTextStyle style, double height) override;
  void SetFaceName(std::string_view face) override;
  void FaceName(std::string& face) const override { face = mFaceName; }
  void SetHeight(double height) override;
  double Height() const override { return mHeight; }
  void SetStyle(sTextStyle style) override;
  sTextStyle Style() const override { return mStyle; }
  void SetHinting(bool on) override;
  bool Hinting() const override;
  cGlyphCache* GlyphCache() override { return mCache.get(); }
  void CreateFaceInstance(rScriptFace& face, int32_t& status) override;
  // The platform's text metrics of the loaded face at its em height in whole pixels; the
  // glyph rule when the face has none.
  void UpdateMetrics() override;
  // The face files the font opened (each once), for the glyph engine and the instances.
  const cFaceFiles& FaceFiles() const { return *mFiles; }

private:
  // Loads face at style and height (the requested value, sign and 0 included); false,
  // with nothing changed, when it cannot be loaded.
  bool Load(std::string_view face, sTextStyle style, double height);
  // Stores height and flip without a loaded face to apply them to.
  void StoreHeight(double height);
  bool Loaded() const { return !mFaceName.empty(); }

  // Shared with the face entries, which a layout may keep after the font is gone.
  std::shared_ptr<cFaceFiles> mFiles;
  std::unique_ptr<cFontEngine> mEngine;
  std::unique_ptr<cGlyphCache> mCache;
  std::string mFaceName;
  double mHeight = 0;
  sTextStyle mStyle = 0;
};
