#include "framework/render/text/zef_font.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/render/text/zef_font_engine.h"
#include "framework/render/text/zef_font_faces.h"
#include "framework/render/text/zef_font_instance.h"
#include "framework/system/zef_i18n.h"
#include "support/zef_test.h"
#include "support/zef_test_file.h"
#include "support/zef_test_fonts.h"

namespace {

const int32_t cnLatin = script_code("Latn");
const int32_t cnArabic = script_code("Arab");
const int32_t cnHan = script_code("Hani");

std::string face_for(const cFont& font, const char* script) {
  std::string face;
  font.FaceForScript(script, face);
  return face;
}

std::string face_of(const rFontScript* entry) { return entry ? entry->face->faceName : std::string("(none)"); }

// The active script entries of every face, as "script:face/height/style" in face order.
std::string active_entries(const cFont& font) {
  std::string out;
  const cScriptFaces& faces = font.Faces();
  for (int32_t i = 0; i < faces.Count(); ++i) {
    const rScriptFace& face = *faces.Item(i);
    for (int32_t k = 0; k < face.scripts->Count(); ++k) {
      const rFontScript& entry = *face.scripts->Item(k);
      if (!entry.active) continue;
      if (!out.empty()) out += " ";
      out += entry.scriptName + ":" + face.faceName + "/" + std::to_string(int(face.height)) + "/" +
             std::to_string(face.style);
    }
  }
  return out;
}

TEST(Font, PointSizes) {
  const struct {
    int32_t dpi;
    double points;
    double height;
    double default_height;
  } rows[] = {
      {96, 12, 16, 16},
      {96, 9, 12, 16},
      {72, 12, 12, 12},
      {120, 10.5, 17.5, 20},
  };
  for (const auto& row : rows) {
    cFontWinTT font;
    font.SetResolution(row.dpi, row.dpi);
    EXPECT_DOUBLE_EQ(font.DefaultHeight(), row.default_height) << row.dpi;
    font.SetSizePt(row.points);
    EXPECT_DOUBLE_EQ(font.Height(), row.height) << row.dpi << " " << row.points;
    EXPECT_DOUBLE_EQ(font.SizePt(), row.points) << row.dpi << " " << row.points;
  }
  cFontWinTT font;
  EXPECT_EQ(font.DpiX(), 96);
  EXPECT_EQ(font.DpiY(), 96);
  font.SetResolution(0, 0);
  EXPECT_DOUBLE_EQ(font.DefaultHeight(), 16);
  EXPECT_DOUBLE_EQ(font.SizePt(), 0);
}

TEST(Font, SelectLoadsTheFace) {
  cFontWinTT font;
  EXPECT_TRUE(font.Identify(cFont::TypeId()));
  EXPECT_NE(font.GlyphCache(), nullptr);
  font.Select("Liberation Sans", 0, 16);
  std::string face;
  font.FaceName(face);
  EXPECT_EQ(face, "Liberation Sans");
  EXPECT_DOUBLE_EQ(font.Height(), 16);
  EXPECT_FALSE(font.FlipY());
  // The platform's metrics at 16 px from the OS/2 table (Windows ascent 1854 and descent 434
  // of 2048 units: 14.48 and 3.39 px), each within a pixel.
  EXPECT_NEAR(font.Ascent(), 1854.0 * 16 / 2048, 1.0);
  EXPECT_NEAR(font.Descent(), 434.0 * 16 / 2048, 1.0);
  EXPECT_DOUBLE_EQ(font.CellHeight(), font.Ascent() + font.Descent());
  EXPECT_DOUBLE_EQ(font.LineSpacing(), font.CellHeight() + font.LineGap());

  // A negative height turns the glyph y axis up; the height is kept positive.
  font.Select("Liberation Sans", 0, -20);
  EXPECT_TRUE(font.FlipY());
  EXPECT_DOUBLE_EQ(font.Height(), 20);
  // Restyling keeps the flip, as changing the face does.
  font.SetStyle(TEXT_BOLD);
  EXPECT_TRUE(font.FlipY());
  EXPECT_EQ(font.Style(), TEXT_BOLD);
  font.SetFaceName("DejaVu Sans");
  EXPECT_TRUE(font.FlipY());
  EXPECT_DOUBLE_EQ(font.Height(), 20);
  font.SetHeight(12);
  EXPECT_FALSE(font.FlipY());
  EXPECT_DOUBLE_EQ(font.Height(), 12);

  // Height 0 is the 12-point default; an empty face only sets height and style.
  font.Select("DejaVu Sans", 0, 0);
  EXPECT_DOUBLE_EQ(font.Height(), 16);
  font.Select("", TEXT_ITALIC, 30);
  font.FaceName(face);
  EXPECT_EQ(face, "DejaVu Sans");
  EXPECT_DOUBLE_EQ(font.Height(), 30);
  EXPECT_EQ(font.Style(), TEXT_ITALIC);

  // Heights no engine can draw change nothing.
  for (double height : {1e9, -1e9, std::nan(""), double(INFINITY)}) {
    font.Select("Liberation Sans", 0, height);
    font.SetHeight(height);
    EXPECT_DOUBLE_EQ(font.Height(), 30) << height;
  }
  font.FaceName(face);
  EXPECT_EQ(face, "DejaVu Sans");
}

// A face whose file cannot be opened leaves the face, height and style drawn before, and
// the engine draws with that face still.
TEST(Font, FailedLoadKeepsThePreviousFace) {
  zef_test::TempDir dir;
  const std::string copy = dir / "Vanishing.ttf";
  std::string bytes = zef_test::read_file("/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf");
  for (size_t at = bytes.find("Liberation Serif"); at != std::string::npos; at = bytes.find("Liberation Serif", at)) {
    bytes.replace(at, 16, "Vanishing Serif!");
  }
  zef_test::write_file(copy, bytes);
  zef_test::ExtraFontFolder fonts(dir.path().string());
  rFontFile file;
  ASSERT_TRUE(font_file_find("Vanishing Serif!", false, false, file));
  ASSERT_EQ(file.path, copy);

  cFontWinTT font;
  font.Select("DejaVu Sans", 0, 16);
  const double ascent = font.Ascent();
  const unsigned dejavu_w = font.GlyphCache()->glyph('W')->glyph_index;
  std::filesystem::remove(copy);  // fontconfig still names the file
  font.Select("Vanishing Serif!", TEXT_BOLD, 40);
  std::string face;
  font.FaceName(face);
  EXPECT_EQ(face, "DejaVu Sans");
  EXPECT_DOUBLE_EQ(font.Height(), 16);
  EXPECT_EQ(font.Style(), 0);
  EXPECT_DOUBLE_EQ(font.Ascent(), ascent);
  EXPECT_EQ(font.GlyphCache()->glyph('W')->glyph_index, dejavu_w);
  // A glyph not cached before comes from the face too.
  const agg::glyph_cache* x = font.GlyphCache()->glyph('X');
  ASSERT_NE(x, nullptr);
  EXPECT_NE(x->glyph_index, 0u);
  EXPECT_LT(x->advance_x, 16);  // still at 16 px
}

// Styles and heights select faces: each file is opened once, however often the text goes
// back and forth, and the script faces' instances share the files with the font.
TEST(Font, StyleAndHeightChangesOpenEachFileOnce) {
  cFontWinTT font;
  font.Select("DejaVu Sans", 0, 16);
  font.AddScriptFace("Latn", "DejaVu Sans");
  EXPECT_EQ(font.FaceFiles().OpenedCount(), 1);
  for (int i = 0; i < 500; ++i) {
    font.SetStyle(i % 2 ? TEXT_BOLD : i % 3 ? TEXT_ITALIC : 0);
    font.SetHeight(10 + i % 9);
    ASSERT_NE(font.GlyphCache()->glyph('g'), nullptr);
    int32_t status = LE_NO_ERROR;
    ASSERT_NE(font.SubFont(script_code("Latn"), status), nullptr);
  }
  EXPECT_EQ(font.FaceFiles().OpenedCount(), 3);  // regular, bold, oblique
  // Each height drawn at its own size.
  font.SetStyle(0);
  font.SetHeight(10);
  const double small = font.GlyphCache()->glyph('W')->advance_x;
  font.SetHeight(18);
  EXPECT_NEAR(font.GlyphCache()->glyph('W')->advance_x, small * 1.8, 0.6);
}

// A font switched among faces, more than it keeps open for their metrics, gives each face
// the metrics a font of that face alone gives, in any order and again.
TEST(Font, SwitchingFacesKeepsEachFacesMetrics) {
  const struct {
    const char* face;
    sTextStyle style;
  } faces[] = {{"Liberation Sans", 0},  {"Liberation Sans", TEXT_BOLD}, {"DejaVu Sans", 0},
               {"Liberation Serif", 0}, {"DejaVu Sans Mono", 0},        {"Liberation Mono", 0}};
  struct rMetrics {
    double ascent, descent, gap;
  };
  std::vector<rMetrics> alone;
  for (const auto& f : faces) {
    cFontWinTT font;
    font.Select(f.face, f.style, 20);
    alone.push_back({font.Ascent(), font.Descent(), font.LineGap()});
  }
  // Forwards, backwards, then every other face.
  const std::vector<size_t> order = {0, 1, 2, 3, 4, 5, 5, 4, 3, 2, 1, 0, 0, 2, 4, 1, 3, 5};
  cFontWinTT font;
  for (size_t n = 0; n < order.size(); ++n) {
    const size_t i = order[n];
    font.Select(faces[i].face, faces[i].style, 20);
    EXPECT_DOUBLE_EQ(font.Ascent(), alone[i].ascent) << faces[i].face << " " << n;
    EXPECT_DOUBLE_EQ(font.Descent(), alone[i].descent) << faces[i].face << " " << n;
    EXPECT_DOUBLE_EQ(font.LineGap(), alone[i].gap) << faces[i].face << " " << n;
  }
}

// Without a face to load, the font keeps what it is given for the next load.
TEST(Font, ValuesBeforeAFace) {
  cFontWinTT font;
  font.SetHeight(-24);
  EXPECT_DOUBLE_EQ(font.Height(), 24);
  EXPECT_TRUE(font.FlipY());
  font.SetStyle(TEXT_BOLD | TEXT_ITALIC);
  EXPECT_EQ(font.Style(), TEXT_BOLD | TEXT_ITALIC);
  font.SetFaceName("DejaVu Sans");
  EXPECT_DOUBLE_EQ(font.Height(), 24);
  EXPECT_TRUE(font.FlipY());
  EXPECT_EQ(font.Style(), TEXT_BOLD | TEXT_ITALIC);
  EXPECT_GT(font.Ascent(), 0);
}

// The glyph rule: ascent from the box of "H", descent the deepest of "Qgjpqy", the line gap
// what the height leaves. The same magnitudes with the glyph y axis up.
TEST(Font, GlyphMetrics) {
  for (double height : {32.0, -32.0}) {
    cFontWinTT font;
    font.Select("DejaVu Sans", 0, height);
    font.cFont::UpdateMetrics();
    // DejaVu Sans: cap height 1493 and descender 483 units of 2048, about 23.3 and 7.5 px.
    EXPECT_NEAR(font.Ascent(), 23.3, 1.0) << height;
    EXPECT_NEAR(font.Descent(), 7.5, 1.0) << height;
    EXPECT_DOUBLE_EQ(font.LineGap(), 32 - font.Ascent() - font.Descent()) << height;
    EXPECT_DOUBLE_EQ(font.LineSpacing(), 32) << height;
  }
  // A height smaller than the glyph boxes leaves no line gap.
  cFontWinTT font;
  font.SetHinting(false);
  font.Select("DejaVu Sans", 0, 3);
  font.cFont::UpdateMetrics();
  EXPECT_GT(font.Ascent() + font.Descent(), 3);
  EXPECT_DOUBLE_EQ(font.LineGap(), 0);
}

TEST(Font, AddScriptFaceSetsTheDefaultHeight) {
  cFontWinTT font;
  EXPECT_DOUBLE_EQ(font.Height(), 0);
  font.AddScriptFace("Latn", "DejaVu Sans");
  EXPECT_DOUBLE_EQ(font.Height(), 16);
  ASSERT_EQ(font.Faces().Count(), 1);
  EXPECT_DOUBLE_EQ(font.Faces().Item(0)->height, 16);
  EXPECT_EQ(face_of(font.ScriptEntry(cnLatin)), "DejaVu Sans");
  // The same script and face again adds nothing.
  font.AddScriptFace("LATN", "dejavu sans");
  EXPECT_EQ(font.Faces().Count(), 1);
  EXPECT_EQ(font.Faces().Item(0)->scripts->Count(), 1);
}

TEST(Font, FallbackServesUnregisteredScripts) {
  cFontWinTT font;
  font.Select("DejaVu Sans", 0, 16);
  font.AddScriptFace("Xxxx", "Droid Sans Fallback");
  font.AddScriptFace("Latn", "Liberation Sans");
  ASSERT_NE(font.FallbackEntry(), nullptr);
  EXPECT_EQ(face_of(font.FallbackEntry()), "Droid Sans Fallback");
  EXPECT_EQ(font.FallbackEntry()->scriptCode, 0);
  EXPECT_EQ(face_of(font.ScriptEntry(cnLatin)), "Liberation Sans");
  EXPECT_EQ(face_of(font.ScriptEntry(cnHan)), "Droid Sans Fallback");
  EXPECT_EQ(face_of(font.ScriptEntry(cnArabic)), "Droid Sans Fallback");
  EXPECT_EQ(face_of(font.ScriptEntry(0)), "Droid Sans Fallback");

  int32_t status = LE_NO_ERROR;
  hb_font_t* han = font.SubFont(cnHan, status);
  EXPECT_EQ(status, LE_NO_ERROR);
  EXPECT_NE(han, nullptr);
  EXPECT_EQ(font.SubFont(0, status), han);
  EXPECT_EQ(font.SubFont(cnArabic, status), han);
  hb_font_t* latin = font.SubFont(cnLatin, status);
  EXPECT_NE(latin, nullptr);
  EXPECT_NE(latin, han);
  EXPECT_EQ(status, LE_NO_ERROR);
  // The instance is made on first need and kept.
  EXPECT_NE(font.FallbackEntry()->face->instance, nullptr);
  EXPECT_EQ(font.SubFont(cnHan, status), han);
}

// Without a fallback, scripts without a face of their own go to the Latin face, and
// without one to the first face that serves a script.
TEST(Font, DefaultEntryWithoutFallback) {
  cFontWinTT font;
  font.Select("DejaVu Sans", 0, 16);
  font.AddScriptFace("Cyrl", "DejaVu Sans");
  EXPECT_EQ(face_of(font.ScriptEntry(cnHan)), "DejaVu Sans");
  font.AddScriptFace("Latn", "Liberation Sans");
  EXPECT_EQ(face_of(font.ScriptEntry(cnHan)), "Liberation Sans");
  EXPECT_EQ(face_of(font.ScriptEntry(script_code("Cyrl"))), "DejaVu Sans");
  EXPECT_EQ(font.FallbackEntry(), nullptr);
  int32_t status = LE_NO_ERROR;
  EXPECT_EQ(font.SubFont(0, status), nullptr);
  EXPECT_EQ(status, LE_FONT_FILE_NOT_FOUND_ERROR);
}

TEST(Font, SecondFaceForAScriptStaysInactiveUntilSelected) {
  cFontWinTT font;
  font.Select("DejaVu Sans", 0, 16);
  font.AddScriptFace("Latn", "DejaVu Sans");
  font.AddScriptFace("Latn", "Liberation Sans");
  EXPECT_EQ(face_for(font, "Latn"), "DejaVu Sans");
  EXPECT_EQ(face_of(font.ScriptEntry(cnLatin)), "DejaVu Sans");
  font.SelectScriptFace("Latn", "Liberation Sans");
  EXPECT_EQ(face_for(font, "latn"), "Liberation Sans");
  EXPECT_EQ(face_of(font.ScriptEntry(cnLatin)), "Liberation Sans");
  EXPECT_EQ(active_entries(font), "Latn:Liberation Sans/16/0");
  // A face that is not registered for the script, or not at this height, changes nothing.
  font.SelectScriptFace("Latn", "Droid Sans Fallback");
  font.SetHeight(20);
  font.SelectScriptFace("Latn", "DejaVu Sans");
  EXPECT_EQ(face_for(font, "Latn"), "Liberation Sans");
  EXPECT_EQ(face_for(font, "Grek"), "");
}

TEST(Font, FallbackFollowsTheSelectedFace) {
  cFontWinTT font;
  font.Select("DejaVu Sans", 0, 16);
  font.AddScriptFace("Xxxx", "DejaVu Sans");
  font.AddScriptFace("Xxxx", "Droid Sans Fallback");
  EXPECT_EQ(face_of(font.FallbackEntry()), "DejaVu Sans");
  font.SelectScriptFace("Xxxx", "Droid Sans Fallback");
  EXPECT_EQ(face_of(font.FallbackEntry()), "Droid Sans Fallback");
  EXPECT_EQ(face_of(font.ScriptEntry(cnHan)), "Droid Sans Fallback");
}

// Select, SetHeight and SetStyle move the faces that serve scripts to the new height and
// style; each keeps its face name, the fallback goes along.
TEST(Font, ScriptFacesFollowTheFont) {
  const struct {
    const char* name;
    void (*change)(cFont&);
    const char* active;
    int32_t faces;
  } rows[] = {
      {"bold select", [](cFont& f) { f.Select("DejaVu Sans", TEXT_BOLD, 16); },
       "Latn:Liberation Sans/16/1 Xxxx:Droid Sans Fallback/16/1", 4},
      {"select of the same values", [](cFont& f) { f.Select("DejaVu Sans", 0, 16); },
       "Latn:Liberation Sans/16/0 Xxxx:Droid Sans Fallback/16/0", 2},
      {"select of another face and height", [](cFont& f) { f.Select("Liberation Sans", TEXT_ITALIC, -24); },
       "Latn:Liberation Sans/24/2 Xxxx:Droid Sans Fallback/24/2", 4},
      {"height", [](cFont& f) { f.SetHeight(30); }, "Latn:Liberation Sans/30/0 Xxxx:Droid Sans Fallback/30/0", 4},
      {"style", [](cFont& f) { f.SetStyle(TEXT_ITALIC); },
       "Latn:Liberation Sans/16/2 Xxxx:Droid Sans Fallback/16/2", 4},
      {"point size", [](cFont& f) { f.SetSizePt(9); }, "Latn:Liberation Sans/12/0 Xxxx:Droid Sans Fallback/12/0", 4},
  };
  for (const auto& row : rows) {
    cFontWinTT font;
    font.Select("DejaVu Sans", 0, 16);
    font.AddScriptFace("Latn", "Liberation Sans");
    font.AddScriptFace("Xxxx", "Droid Sans Fallback");
    int32_t status = LE_NO_ERROR;
    ASSERT_NE(font.SubFont(cnLatin, status), nullptr) << row.name;
    row.change(font);
    EXPECT_EQ(active_entries(font), row.active) << row.name;
    EXPECT_EQ(font.Faces().Count(), row.faces) << row.name;
    // The table and the fallback name the moved entries, whose instances are made anew.
    const rFontScript* latin = font.ScriptEntry(cnLatin);
    ASSERT_NE(latin, nullptr) << row.name;
    EXPECT_TRUE(latin->active) << row.name;
    EXPECT_TRUE(font.FallbackEntry()->active) << row.name;
    EXPECT_EQ(font.ScriptEntry(cnHan), font.FallbackEntry()) << row.name;
    hb_font_t* moved = font.SubFont(cnLatin, status);
    EXPECT_NE(moved, nullptr) << row.name;
    EXPECT_EQ(latin->face->instance->Size(), int32_t(latin->face->height)) << row.name;
  }
}

// Moving back finds the entries left behind instead of adding new ones.
TEST(Font, RehomingBackReusesEntries) {
  cFontWinTT font;
  font.Select("DejaVu Sans", 0, 16);
  font.AddScriptFace("Latn", "Liberation Sans");
  font.AddScriptFace("Qaaa", "Liberation Sans");  // unknown to the layout: code 0
  font.AddScriptFace("Xxxx", "Liberation Sans");
  font.SetStyle(TEXT_BOLD);
  font.SetStyle(0);
  EXPECT_EQ(font.Faces().Count(), 2);
  EXPECT_EQ(active_entries(font), "Latn:Liberation Sans/16/0 Qaaa:Liberation Sans/16/0 Xxxx:Liberation Sans/16/0");
  EXPECT_EQ(font.Faces().Item(0)->scripts->Count(), 3);
  EXPECT_EQ(font.Faces().Item(1)->scripts->Count(), 3);
  EXPECT_EQ(font.FallbackEntry()->scriptName, "Xxxx");
}

TEST(Font, ClearFacesLeavesNoScriptServed) {
  cFontWinTT font;
  font.Select("DejaVu Sans", 0, 16);
  font.AddScriptFace("Latn", "Liberation Sans");
  font.AddScriptFace("Xxxx", "Droid Sans Fallback");
  int32_t status = LE_NO_ERROR;
  ASSERT_NE(font.SubFont(cnLatin, status), nullptr);
  ASSERT_GT(font.MaxAscent(), 0);
  font.ClearFaces();
  EXPECT_EQ(font.Faces().Count(), 0);
  EXPECT_EQ(font.FallbackEntry(), nullptr);
  EXPECT_EQ(font.ScriptEntry(cnLatin), nullptr);
  EXPECT_EQ(font.ScriptEntry(0), nullptr);
  EXPECT_EQ(face_for(font, "Latn"), "");
  for (int32_t code : {0, cnLatin, cnHan}) {
    status = LE_NO_ERROR;
    EXPECT_EQ(font.SubFont(code, status), nullptr) << code;
    EXPECT_EQ(status, LE_FONT_FILE_NOT_FOUND_ERROR) << code;
  }
  EXPECT_EQ(font.MaxAscent(), 0);
  // Registrations after the clear serve again.
  font.AddScriptFace("Latn", "DejaVu Sans");
  status = LE_NO_ERROR;
  EXPECT_NE(font.SubFont(cnHan, status), nullptr);
  EXPECT_EQ(face_of(font.ScriptEntry(cnLatin)), "DejaVu Sans");
}

TEST(Font, SubFontStatuses) {
  cFontWinTT font;
  font.Select("DejaVu Sans", 0, 16);
  int32_t status = LE_NO_ERROR;
  EXPECT_EQ(font.SubFont(cnLatin, status), nullptr);  // no table yet
  EXPECT_EQ(status, LE_FONT_FILE_NOT_FOUND_ERROR);
  font.AddScriptFace("Latn", "DejaVu Sans");
  const struct {
    const char* name;
    int32_t code;
    int32_t status_before;
    int32_t status;
    bool font;
  } rows[] = {
      {"served", cnLatin, LE_NO_ERROR, LE_NO_ERROR, true},
      {"served by the default entry", cnHan, LE_NO_ERROR, LE_NO_ERROR, true},
      {"last code", 103, LE_NO_ERROR, LE_NO_ERROR, true},
      {"below the codes", -1, LE_NO_ERROR, LE_ILLEGAL_ARGUMENT_ERROR, false},
      {"beyond the codes", 104, LE_NO_ERROR, LE_ILLEGAL_ARGUMENT_ERROR, false},
      {"no fallback", 0, LE_NO_ERROR, LE_FONT_FILE_NOT_FOUND_ERROR, false},
      {"failed before", cnLatin, LE_MISSING_FONT_TABLE_ERROR, LE_MISSING_FONT_TABLE_ERROR, false},
  };
  for (const auto& row : rows) {
    status = row.status_before;
    EXPECT_EQ(font.SubFont(row.code, status) != nullptr, row.font) << row.name;
    EXPECT_EQ(status, row.status) << row.name;
  }
}

// The maxima over the face instances that serve scripts, all of them or one script's.
TEST(Font, Maxima) {
  cFontWinTT font;
  font.Select("DejaVu Sans", 0, 16);
  font.AddScriptFace("Latn", "Liberation Sans");
  font.AddScriptFace("Xxxx", "Droid Sans Fallback");
  // Liberation Sans at 16 px: 14, 3, 1; Droid Sans Fallback: 17, 4, 0.
  EXPECT_EQ(font.MaxAscent(), 17);
  EXPECT_EQ(font.MaxDescent(), 4);
  EXPECT_EQ(font.MaxLeading(), 1);
  EXPECT_EQ(font.MaxAscent("Latn"), 14);
  EXPECT_EQ(font.MaxDescent("latn "), 3);
  EXPECT_EQ(font.MaxAscent("Xxxx"), 17);
  EXPECT_EQ(font.MaxLeading("Xxxx"), 0);
  EXPECT_EQ(font.MaxAscent("Grek"), 0);
  // The maxima follow the faces: a larger height moves the scripts and drops the cache.
  font.SetHeight(32);
  EXPECT_EQ(font.MaxAscent(), 33);
  EXPECT_EQ(font.MaxAscent("Latn"), 29);
}

}  // namespace
