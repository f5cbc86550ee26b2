// The gradient record: its block as written and read back, the name tables, the renderer
// gradient it builds from its values, and what it puts on a drawing context.
#include "elements/model/com_gradient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_graphics_state.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "tests/elements/zef_test_elements.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_image.h"
#include "tests/support/zef_test_render.h"

namespace {

using zef_test::ParsedDocument;
using zef_test::rCanvas;
using zef_test::write_text;

// The default of two blanks matches the head in cnDefaultHead, so a caller who passes nothing can
// compare with that text directly. The extra keys go through Write untouched and come out before
// kind.
std::string gradient_text(const rGradient& g, std::string_view indentation = "  ", std::string_view name = "",
                     std::string_view extra = "") {
  return write_text([&](cWriteFlow& flow) { g.Write(flow, indentation, name, extra); });
}

// Reads the first structure of the text into g; the answer, and the type of the token the
// cursor was left on (-1 for none).
struct rBlockRead {
  bool answer;
  int32_t end_type;
};
// Read moves the cursor it is given, so the same variable shows afterwards where reading stopped.
// The token type is copied out as a number because the parsed document is local and ends with this
// call.
rBlockRead read_block(rGradient& g, const std::string& text, std::string_view name = "") {
  ParsedDocument document(text);
  const rTCToken* cursor = document.FirstStructure();
  const bool answer = g.Read(cursor, name);
  return {answer, cursor ? int32_t(cursor->type) : -1};
}

// The text stops after the head's line end, so a test appends its stop lines and the closing "
// ~]" itself. It fixes key order, number format and defaults at once: lengths have two decimals,
// the distortion factors four, and colours are red, green, blue, alpha, so 0xFF000000 is
// [0,0,0,255]. A new key or a changed default has to be entered here too.
const char* const cnDefaultHead =
    "  ~[gradient <kind=LINEAR_X;used=no;patt=NONE;fitto=yes;tieto=yes;flips=no;alpha=255;steps=256;d1=0.00;"
    "d2=1000.00;fx=0.00;fy=0.00;c1=[255,255,255,255];c2=[0,0,0,255];ofsx=0.00;ofsy=0.00;skwx=0.00;skwy=0.00;"
    "szdx=0.00;szdy=0.00;rang=0.00;bmpfn=\"\";duse=no;dist=WAVE;dscx=0.00;dscy=0.00;dsms=10;dspe=1.0000;"
    "dipe=0.5000;dsam=100.0000;diam=0.5000;dsph=0.0000;diph=0.1000;dxpe=no;dxam=no;dxph=yes;stoo=no;maxs=5;"
    "refn=0>]\r\n";

// Each row changes a fresh record and compares the text byte for byte, line ends included, because
// the block is a stored format.
TEST(GradientBlock, WritesTheDefaultsStopsAndClose) {
  struct Row {
    const char* name;
    std::function<void(rGradient&)> change;
    std::string_view indentation, block_name, extra;
    std::string expected;
  } rows[] = {
      {"a default record at two blanks", nullptr, "  ", "", "", std::string(cnDefaultHead) + "  ~]\r\n"},
      {"three stops in list order at four blanks",
       [](rGradient& g) {
         // Stops are written two blanks deeper than the record, in the order they were added: 0.7
         // stays before 0.25, and 1.5 is written as it is, not cut to 1. The colour argument is
         // 0xAARRGGBB, so 0x80102030 becomes [16,32,48,128], and a colour of 0 is written as none.
         g.stops = std::make_unique<cColorEntries>();
         g.stops->AddStop(0.7, 0xFFFF0000);
         g.stops->AddStop(0.25, 0x80102030);
         g.stops->AddStop(1.5, 0);
       },
       "  ", "", "",
       std::string(cnDefaultHead) +
           "    ~{color_stop <offs=0.700000;color=[255,0,0,255]>}\r\n"
           "    ~{color_stop <offs=0.250000;color=[16,32,48,128]>}\r\n"
           "    ~{color_stop <offs=1.500000;color=none>}\r\n"
           "  ~]\r\n"},
      {"a block name and extra keys before kind", nullptr, "", "bc_bckgrd", "gbox=no;",
       "~[gradient@bc_bckgrd <gbox=no;kind=LINEAR_X;used=no;"},
  };
  for (const Row& row : rows) {
    auto g = rGradient::Create();
    if (row.change) row.change(*g);
    const std::string text = gradient_text(*g, row.indentation, row.block_name, row.extra);
    // An expected text that ends in a line end is the whole block; otherwise it is just the
    // beginning, as in the row with the block name. back() needs a text that is not empty, so a
    // new row must give one.
    if (row.expected.back() == '\n')
      EXPECT_EQ(text, row.expected) << row.name;
    else
      EXPECT_EQ(text.substr(0, row.expected.size()), row.expected) << row.name;
  }
  // The first and the last key groups of the default head, as they stand.
  const std::string head = gradient_text(*rGradient::Create());
  // rfind with position 0 can match at the start alone, which makes this a test for the beginning
  // of the text.
  EXPECT_EQ(head.rfind("  ~[gradient <kind=LINEAR_X;used=no;patt=NONE;fitto=yes;tieto=yes;flips=no;alpha=255;"
                       "steps=256;d1=0.00;d2=1000.00;",
                       0),
            0u);
  // The closing line follows directly on the head, so a record without stops writes nothing
  // between them.
  EXPECT_NE(head.find(";dxpe=no;dxam=no;dxph=yes;stoo=no;maxs=5;refn=0>]\r\n  ~]\r\n"), std::string::npos);
}

// Writes a record, reads the text into a fresh one and writes that again. A key that Read ignores
// keeps its default in the second record and shows up as a difference in the two texts.
TEST(GradientBlock, AWrittenRecordReadsBackToTheSameText) {
  struct Row {
    const char* name;
    std::function<void(rGradient&)> change;
  } rows[] = {
      {"the defaults", nullptr},
      {"every value changed",
       [](rGradient& g) {
         // Each value here has to differ from its default. One left at the default would pass even
         // if Read skipped its key, since the second record starts from the same defaults.
         g.used = 1;
         g.kind = GRADIENT_RADIAL_FOCUS;
         g.patt = GRADIENT_REFLECT;
         g.fitto = 0;
         g.tieto = 0;
         g.flips = 1;
         g.alpha = 128;
         g.steps = 64;
         g.d1 = -12.5;
         g.d2 = 333.25;
         g.fx = 1.5;
         g.fy = -2.75;
         g.c1 = 0x80FF8040;
         g.c2 = 0;
         g.ofsx = 10;
         g.ofsy = -20;
         g.skwx = 0.25;
         g.skwy = -0.5;
         g.szdx = 100;
         g.szdy = -250;
         g.rang = 45.5;
         // The quotes inside the name check that a quoted value containing quotes comes through
         // both writing and reading.
         g.bmpfn = "tiles \"old\".png";
         g.duse = 1;
         g.dist = GRADIENT_DIST_SWIRL_WAVE;
         g.dscx = 50;
         g.dscy = 60;
         g.dsms = 40;
         g.dspe = 2.125;
         g.dipe = -0.0625;
         g.dsam = 99.5;
         g.diam = 1.25;
         g.dsph = 3.1416;
         g.diph = 0.001;
         g.dxpe = 1;
         g.dxam = 1;
         g.dxph = 0;
         g.stoo = 1;
         g.maxs = 9;
         g.refn = 3;
       }},
      {"stops outside 0..1 and a transparent one",
       [](rGradient& g) {
         // Offsets are written with six decimals, so 0.123456 loses nothing. The values 1.5 and
         // -0.2 must come back as they are, because the record stores offsets outside 0..1.
         g.stops = std::make_unique<cColorEntries>();
         g.stops->AddStop(1.5, 0xFF00FF00);
         g.stops->AddStop(-0.2, 0);
         g.stops->AddStop(0.123456, 0x01020304);
       }},
      {"each kind name",
       [](rGradient& g) {
         // One further name from each of the three tables. The full run over the kind names is in
         // the GradientNames test.
         g.kind = GRADIENT_GOURAUD_TRIANGLES;
         g.patt = GRADIENT_REPEAT;
         g.dist = GRADIENT_DIST_WAVE_SWIRL;
       }},
  };
  for (const Row& row : rows) {
    auto g = rGradient::Create();
    if (row.change) row.change(*g);
    const std::string text = gradient_text(*g);
    auto back = rGradient::Create();
    const rBlockRead read = read_block(*back, text);
    EXPECT_TRUE(read.answer) << row.name;
    // Read leaves the cursor on the closing token of the block, not behind it, so whoever goes on
    // reading has to step over that token.
    EXPECT_EQ(read.end_type, TCT_STRUCTURE_END) << row.name;
    EXPECT_EQ(gradient_text(*back), text) << row.name;
  }
}

// Separates two outcomes that are easily confused. A text that is no known name sets the field to
// its table's fallback: kind=radial gives NONE, not the default LINEAR_X. A value of the wrong
// type leaves the field alone: kind=5 keeps LINEAR_X. The exception is bmpfn, which is emptied.
TEST(GradientBlock, ReadsNamesExactlyAndKeysWhateverTheirCase) {
  struct Row {
    const char* name;
    std::string block;
    // Receives the record after reading. Colours may lack their alpha, which then counts as 255,
    // so [1,2,3] is 0xFF010203. Switches take ON and True in any case, another word such as nope
    // turns them off, and a number such as fitto=5 leaves them as they were.
    std::function<bool(const rGradient&)> holds;
  } rows[] = {
      {"a kind in lower case reads NONE", "~[gradient <kind=radial>]~]",
       [](const rGradient& g) { return g.kind == GRADIENT_NONE; }},
      {"a kind as written", "~[gradient <kind=CONIC_ANGLE>]~]",
       [](const rGradient& g) { return g.kind == GRADIENT_CONIC_ANGLE; }},
      {"an unknown dist reads 3", "~[gradient <dist=ripple>]~]",
       [](const rGradient& g) { return g.dist == GRADIENT_DIST_SWIRL_WAVE; }},
      {"a dist in lower case reads 3", "~[gradient <dist=wave>]~]",
       [](const rGradient& g) { return g.dist == GRADIENT_DIST_SWIRL_WAVE; }},
      {"a patt in lower case reads 0", "~[gradient <patt=reflect>]~]",
       [](const rGradient& g) { return g.patt == GRADIENT_PAD; }},
      {"keys in any case", "~[gradient <KIND=RADIAL;Alpha=7;C1=red;D2=5>]~]",
       [](const rGradient& g) { return g.kind == GRADIENT_RADIAL && g.alpha == 7 && g.c1 == 0xFFFF0000 && g.d2 == 5; }},
      {"a kind that is no text leaves the field", "~[gradient <kind=5>]~]",
       [](const rGradient& g) { return g.kind == GRADIENT_LINEAR_X; }},
      {"values of the wrong type leave their fields", "~[gradient <alpha=\"x\";d1=red;c2=7;fitto=5>]~]",
       [](const rGradient& g) { return g.alpha == 255 && g.d1 == 0 && g.c2 == 0xFF000000 && g.fitto == 1; }},
      {"booleans are on only for true, on and yes", "~[gradient <used=ON;fitto=nope;tieto=no;duse=True>]~]",
       [](const rGradient& g) { return g.used == 1 && g.fitto == 0 && g.tieto == 0 && g.duse == 1; }},
      {"an integer d2 and an rgb colour", "~[gradient <d2=50;c2=[1,2,3]>]~]",
       [](const rGradient& g) { return g.d2 == 50 && g.c2 == 0xFF010203; }},
      {"bmpfn that is no text is emptied", "~[gradient <bmpfn=5>]~]",
       [](const rGradient& g) { return g.bmpfn.empty(); }},
      {"stops without offs or colour, other entries skipped",
       "~[gradient <>]~{color_stop <color=blue>}~{other <offs=0.5>}~{color_stop <offs=0.5;alpha=9>}~]",
       [](const rGradient& g) {
         // At counts from 1. The entry named other adds no stop, so two remain; a missing offs
         // reads as 0, and so does a missing colour. The list pointer is tested first because the
         // calls behind it need a list.
         return g.stops && g.stops->Count() == 2 && g.stops->At(1)->offs == 0 && g.stops->At(1)->color == 0xFF0000FF &&
                g.stops->At(2)->offs == 0.5 && g.stops->At(2)->color == 0;
       }},
  };
  for (const Row& row : rows) {
    auto g = rGradient::Create();
    // A fresh record already has an empty name, so without this value the row with bmpfn=5 could
    // not show that the name is emptied.
    g->bmpfn = "kept.png";
    const rBlockRead read = read_block(*g, row.block);
    EXPECT_TRUE(read.answer) << row.name;
    EXPECT_TRUE(row.holds(*g)) << row.name << "\n" << gradient_text(*g);
  }
}

// The name asked for is compared without regard to case or trailing blanks, so "BC_Bckgrd  " finds
// bc_bckgrd. An empty name stands for a block without a class and does not act as a wildcard, and
// a class asked for does not fall back to an unnamed block.
TEST(GradientBlock, AClassMatchesOnlyWhenNamed) {
  struct Row {
    const char* block;
    const char* name;
    bool found;
  } rows[] = {
      {"~[gradient@bc_bckgrd <kind=RADIAL>]~]", "bc_bckgrd", true},
      {"~[gradient@bc_bckgrd <kind=RADIAL>]~]", "BC_Bckgrd  ", true},
      {"~[gradient@bc_bckgrd <kind=RADIAL>]~]", "", false},
      {"~[gradient@bc_bckgrd <kind=RADIAL>]~]", "txt_grad", false},
      {"~[gradient <kind=RADIAL>]~]", "bc_bckgrd", false},
      {"~[gradient <kind=RADIAL>]~]", "", true},
      {"~[matrix <kind=RADIAL>]~]", "", false},
  };
  for (const Row& row : rows) {
    auto g = rGradient::Create();
    // The stop is there to be lost: a block that is found but holds no stops must clear what the
    // record had before.
    g->stops = std::make_unique<cColorEntries>();
    g->stops->AddStop(0.5, 1);
    const rBlockRead read = read_block(*g, row.block, row.name);
    EXPECT_EQ(read.answer, row.found) << row.block << " as " << row.name;
    // Not found: nothing changes, the cursor stays on the block.
    EXPECT_EQ(g->kind, row.found ? GRADIENT_RADIAL : GRADIENT_LINEAR_X) << row.block << " as " << row.name;
    // Count is called in both cases, so the list itself still exists after a successful read and
    // is merely empty. Code that tells "no list" from "empty list", as color_entries_equal does,
    // sees a difference here.
    EXPECT_EQ(g->stops->Count(), row.found ? 0 : 1) << row.block << " as " << row.name;
    if (!row.found) {
      // The cursor still stands on the opening token, so the caller can try the same block under
      // another name or with another reader.
      EXPECT_EQ(read.end_type, TCT_STRUCTURE) << row.block;
    }
  }
}

// Numbers past the end of a table must give a fixed name instead of reading beyond it: kind 15
// gives NONE and distortion 7 gives SWIRL_WAVE. The fallbacks differ by table, and they decide
// what a damaged block turns into when it is read.
TEST(GradientNames, TablesFallBackToTheirFixedValues) {
  EXPECT_EQ(gradient_kind_name(0), "NONE");
  EXPECT_EQ(gradient_kind_name(12), "BITMAP");
  EXPECT_EQ(gradient_kind_name(13), "GOURAUD_TRIANGLES");
  EXPECT_EQ(gradient_kind_name(14), "GOURAUD_RECTANGLES");
  EXPECT_EQ(gradient_kind_name(15), "NONE");
  // Going from number to name and back proves that the names of kinds 0 to 14 are distinct and
  // that both directions agree. A kind added to one direction alone would break it.
  for (uint8_t kind = 0; kind < 15; ++kind) EXPECT_EQ(gradient_kind_from_name(gradient_kind_name(kind)), kind);
  // Pattern 3 is past the last pattern and gives NONE, the same name the default pattern is
  // written with.
  EXPECT_EQ(gradient_pattern_name(3), "NONE");
  EXPECT_EQ(gradient_pattern_from_name("REFLECT"), 2);
  EXPECT_EQ(gradient_distortion_name(2), "WAVE_SWIRL");
  EXPECT_EQ(gradient_distortion_name(7), "SWIRL_WAVE");
  EXPECT_EQ(gradient_distortion_from_name("SWIRL"), 1);
  EXPECT_EQ(gradient_distortion_from_name(""), 3);
}

// Clone has to copy the stop list itself, not the pointer to it, and must leave the renderer cache
// and the set flags behind, since those belong to the one record that built them or was put on a
// context.
TEST(GradientRecord, CloneCopiesValuesAndStopsButNoCaches) {
  auto g = rGradient::Create();
  g->kind = GRADIENT_DIAMOND;
  g->ofsy = 7;
  g->step_phase = -0.1;
  g->stops = std::make_unique<cColorEntries>();
  g->stops->AddStop(0.5, 0xFF00FF00);
  // The original needs a built cache and a set flag at the time of cloning, otherwise finding them
  // empty in the copy would prove nothing.
  ASSERT_NE(g->RendererGradient(), nullptr);
  g->fill_set = true;
  std::unique_ptr<rGradient> copy(g->Clone());
  EXPECT_EQ(gradient_text(*copy), gradient_text(*g));
  // step_phase has no key in the written block, so the comparison of the texts above cannot cover
  // it.
  EXPECT_EQ(copy->step_phase, -0.1);
  EXPECT_EQ(copy->renderer_cache, nullptr);
  EXPECT_FALSE(copy->fill_set);
  ASSERT_NE(copy->stops, nullptr);
  EXPECT_NE(copy->stops.get(), g->stops.get());
  // Freeing the original's parts and then counting the copy's stops shows that the two records
  // share no list.
  g->FreeParts();
  EXPECT_EQ(g->stops, nullptr);
  EXPECT_EQ(g->renderer_cache, nullptr);
  EXPECT_EQ(copy->stops->Count(), 1);
}

// Each row makes one change to a clone of the same base and states whether the two still count as
// equal. A new stored field needs a row here, or a comparison that forgets it goes unnoticed.
TEST(GradientRecord, EqualsComparesEveryStoredValueButRefn) {
  auto base = rGradient::Create();
  base->stops = std::make_unique<cColorEntries>();
  base->stops->AddStop(0.25, 0xFF00FF00);
  base->stops->AddStop(0.75, 0x80FF0000);
  struct Row {
    const char* name;
    std::function<void(rGradient&)> change;
    // Tiny differences are not treated alike. An ofsx of 1e-15 against 0 still counts as equal,
    // and so does a stop offset moved by as much, but step_phase moved by 1e-15 does not. Adding
    // 1e-13 to a d2 of 1000 also makes a difference: neighbouring doubles there lie about 1.1e-13
    // apart, so the sum rounds to the next one.
    bool equal;
  } rows[] = {
      {"used", [](rGradient& g) { g.used = 1; }, false},
      {"kind", [](rGradient& g) { g.kind = GRADIENT_RADIAL; }, false},
      {"patt", [](rGradient& g) { g.patt = GRADIENT_REPEAT; }, false},
      {"fitto", [](rGradient& g) { g.fitto = 0; }, false},
      {"tieto", [](rGradient& g) { g.tieto = 0; }, false},
      {"flips", [](rGradient& g) { g.flips = 1; }, false},
      {"alpha", [](rGradient& g) { g.alpha = 254; }, false},
      {"steps", [](rGradient& g) { g.steps = 255; }, false},
      {"d1", [](rGradient& g) { g.d1 = 0.01; }, false},
      {"d2", [](rGradient& g) { g.d2 = 999; }, false},
      {"fx", [](rGradient& g) { g.fx = 1; }, false},
      {"fy", [](rGradient& g) { g.fy = 1; }, false},
      {"c1", [](rGradient& g) { g.c1 = 0xFFFFFFFE; }, false},
      {"c2", [](rGradient& g) { g.c2 = 0; }, false},
      {"ofsx", [](rGradient& g) { g.ofsx = 1; }, false},
      {"ofsy", [](rGradient& g) { g.ofsy = 1; }, false},
      {"skwx", [](rGradient& g) { g.skwx = 1; }, false},
      {"skwy", [](rGradient& g) { g.skwy = 1; }, false},
      {"szdx", [](rGradient& g) { g.szdx = 1; }, false},
      {"szdy", [](rGradient& g) { g.szdy = 1; }, false},
      {"rang", [](rGradient& g) { g.rang = 1; }, false},
      {"bmpfn in case only", [](rGradient& g) { g.bmpfn = "A.PNG"; }, false},
      {"duse", [](rGradient& g) { g.duse = 1; }, false},
      {"dist", [](rGradient& g) { g.dist = GRADIENT_DIST_SWIRL; }, false},
      {"dscx", [](rGradient& g) { g.dscx = 1; }, false},
      {"dscy", [](rGradient& g) { g.dscy = 1; }, false},
      {"dsms", [](rGradient& g) { g.dsms = 11; }, false},
      {"dspe", [](rGradient& g) { g.dspe = 1.0001; }, false},
      {"dipe", [](rGradient& g) { g.dipe = 0.5001; }, false},
      {"dsam", [](rGradient& g) { g.dsam = 100.0001; }, false},
      {"diam", [](rGradient& g) { g.diam = 0.5001; }, false},
      {"dsph", [](rGradient& g) { g.dsph = 0.0001; }, false},
      {"diph", [](rGradient& g) { g.diph = 0.1001; }, false},
      {"dxpe", [](rGradient& g) { g.dxpe = 1; }, false},
      {"dxam", [](rGradient& g) { g.dxam = 1; }, false},
      {"dxph", [](rGradient& g) { g.dxph = 0; }, false},
      {"stoo", [](rGradient& g) { g.stoo = 1; }, false},
      {"maxs", [](rGradient& g) { g.maxs = 6; }, false},
      {"a running step by 1e-15", [](rGradient& g) { g.step_phase += 1e-15; }, false},
      {"no stops against two", [](rGradient& g) { g.stops.reset(); }, false},
      {"a stop fewer", [](rGradient& g) { g.stops->DeleteLast(1); }, false},
      {"a stop's colour", [](rGradient& g) { g.stops->At(2)->color = 0x81FF0000; }, false},
      {"a stop's offset", [](rGradient& g) { g.stops->At(1)->offs = 0.26; }, false},
      {"a stop's offset by 1e-15", [](rGradient& g) { g.stops->At(1)->offs += 1e-15; }, true},
      {"the stops in another order",
       [](rGradient& g) {
         // The same two stops as in the base, added the other way round. The lists are compared
         // place by place, so order counts although the ramp drawn would be sorted by offset.
         g.stops = std::make_unique<cColorEntries>();
         g.stops->AddStop(0.75, 0x80FF0000);
         g.stops->AddStop(0.25, 0xFF00FF00);
       },
       false},
      {"ofsx by 1e-15", [](rGradient& g) { g.ofsx += 1e-15; }, true},
      {"d2 by 1e-13", [](rGradient& g) { g.d2 += 1e-13; }, false},
      {"refn", [](rGradient& g) { g.refn = 7; }, true},
      {"a cache, set flags and file loading",
       [](rGradient& g) {
         // What a record builds or notes while it is being used is not part of its value, so none
         // of these three may influence the comparison.
         g.RendererGradient();
         g.fill_set = true;
         g.file_loading = false;
       },
       true},
  };
  // Set before the loop makes its clones, so that the row with A.PNG differs from the base in case
  // alone.
  base->bmpfn = "a.png";
  for (const Row& row : rows) {
    std::unique_ptr<rGradient> changed(base->Clone());
    // Checked before the change, so that an unequal result afterwards can come from the row's
    // change and from nothing else.
    EXPECT_TRUE(changed->Equals(base.get())) << row.name;
    row.change(*changed);
    EXPECT_EQ(changed->Equals(base.get()), row.equal) << row.name;
    // Asked from both sides, because a comparison that looks at one side's stops alone could
    // answer differently when turned round.
    EXPECT_EQ(base->Equals(changed.get()), row.equal) << row.name;
  }
  EXPECT_FALSE(base->Equals(nullptr));
  EXPECT_TRUE(rGradient::Create()->Equals(rGradient::Create().get()));
}

// Offsets 1e-15 apart count as equal, but a list with one more stop does not, even when the extra
// stop repeats the one before it. Two missing lists are equal, and a missing list differs from one
// that exists.
TEST(GradientRecord, ColorEntriesEqualByLengthOffsetsAndColours) {
  cColorEntries one, same, other;
  one.AddStop(0.5, 0xFF102030);
  same.AddStop(0.5 + 1e-15, 0xFF102030);
  other.AddStop(0.5, 0xFF102030);
  other.AddStop(0.5, 0xFF102030);
  EXPECT_TRUE(color_entries_equal(nullptr, nullptr));
  EXPECT_FALSE(color_entries_equal(&one, nullptr));
  EXPECT_FALSE(color_entries_equal(nullptr, &one));
  EXPECT_TRUE(color_entries_equal(&one, &same));
  EXPECT_FALSE(color_entries_equal(&one, &other));
  // An empty list is a list: not the same as none.
  cColorEntries empty;
  EXPECT_FALSE(color_entries_equal(&empty, nullptr));
  EXPECT_TRUE(color_entries_equal(&empty, &empty));
}

// Equality after a round trip holds only for values that fit the written decimals: two for d1,
// four for dspe and diph, six for a stop's offset. A d1 of -12.255 would come back as another
// number, so new test values must be chosen to fit.
TEST(GradientRecord, AWrittenRecordReadsBackEqual) {
  auto g = rGradient::Create();
  g->kind = GRADIENT_CONIC;
  g->d1 = -12.25;
  g->dspe = 2.125;
  g->diph = 0.0625;
  g->bmpfn = "tiles \"old\".png";
  g->c1 = 0x80FF8040;
  g->refn = 4;
  g->stops = std::make_unique<cColorEntries>();
  g->stops->AddStop(0.123456, 0x01020304);
  g->stops->AddStop(-0.2, 0);
  auto back = rGradient::Create();
  ASSERT_TRUE(read_block(*back, gradient_text(*g)).answer);
  EXPECT_TRUE(back->Equals(g.get()));
  // Equals passes over refn, so this value has to be checked by itself.
  EXPECT_EQ(back->refn, 4);
  // A clone is equal and, like its original, may not load files.
  g->file_loading = false;
  std::unique_ptr<rGradient> copy(g->Clone());
  EXPECT_TRUE(copy->Equals(g.get()));
  // Equals ignores file_loading too, hence the separate check that the ban on loading files goes
  // over to the clone.
  EXPECT_FALSE(copy->file_loading);
}

// The sorted stops of the renderer gradient: offset and 0xAARRGGBB.
std::vector<std::pair<double, uint32_t>> ramp_stops(cGradient* gradient) {
  std::vector<std::pair<double, uint32_t>> stops;
  // The cast gives null for a missing gradient as well as for one without a colour ramp, and both
  // end in an empty list.
  auto* ramp = dynamic_cast<cGradientColorRamp*>(gradient);
  if (!ramp) return stops;
  // NextStop takes no argument, so the ramp itself keeps the place in the list; do not start a
  // second walk over the same ramp inside this loop. The colour bytes lie as red, green, blue,
  // alpha, which is why index 3 goes to the top.
  for (const rColorStop* stop = ramp->FirstStop(); stop; stop = ramp->NextStop())
    stops.emplace_back(stop->offset, uint32_t(stop->color[3]) << 24 | uint32_t(stop->color[0]) << 16 |
                                         uint32_t(stop->color[1]) << 8 | stop->color[2]);
  return stops;
}

TEST(GradientRenderer, BuildsTheKindWithClampedAndFlippedStops) {
  // The kinds without a renderer gradient give none; every other gives its class.
  for (uint8_t kind = 0; kind < 20; ++kind) {
    auto g = rGradient::Create();
    g->kind = kind;
    cGradient* gradient = g->RendererGradient();
    // BITMAP, kind 12, has a renderer class but gives none here because a fresh record names no
    // file. Kinds 15 to 19 are past the last name and must give none as well.
    const bool none = kind == GRADIENT_NONE || kind == GRADIENT_CONTOUR || kind >= GRADIENT_BITMAP;
    EXPECT_EQ(gradient == nullptr, none) << int(kind);
    if (gradient) {
      // The number is cast to int for the message because a uint8_t would be printed as a
      // character.
      EXPECT_EQ(gradient_kind(gradient), kind) << int(kind);
    }
  }
  struct Row {
    const char* name;
    bool flips;
    // The expected ramp also holds c1 and c2, which the record adds as its end stops: white at 0
    // and black at 1. Flipping turns an offset o into 1 - o, so 0.25 becomes 0.75 and the two end
    // colours change places.
    std::vector<std::pair<double, uint32_t>> stops, expected;
  } rows[] = {
      {"offsets beyond 0..1 drawn at the ends", false, {{1.5, 0xFFFF0000}, {-0.2, 0xFF00FF00}},
       {{0, 0xFFFFFFFF}, {0, 0xFF00FF00}, {1, 0xFFFF0000}, {1, 0xFF000000}}},
      {"flipped: c1 at 1 and 0.25 at 0.75", true, {{0.25, 0xFF0000FF}},
       {{0, 0xFF000000}, {0.75, 0xFF0000FF}, {1, 0xFFFFFFFF}}},
      {"not a number counts as 0", false, {{std::nan(""), 0xFF0000FF}},
       {{0, 0xFFFFFFFF}, {0, 0xFF0000FF}, {1, 0xFF000000}}},
  };
  for (const Row& row : rows) {
    auto g = rGradient::Create();
    g->flips = row.flips ? 1 : 0;
    g->stops = std::make_unique<cColorEntries>();
    for (const auto& [offs, color] : row.stops) g->stops->AddStop(offs, color);
    auto stops = ramp_stops(g->RendererGradient());
    // Stops of one offset keep the order they were added in; compare as sets per offset.
    std::sort(stops.begin(), stops.end());
    auto expected = row.expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(stops, expected) << row.name;
    // Clamping and flipping touch the renderer's stops alone; the record keeps 1.5 as it was
    // given. The second condition is needed because a NaN does not compare equal even to itself.
    EXPECT_EQ(g->stops->At(1)->offs == row.stops[0].first || std::isnan(row.stops[0].first), true) << row.name;
  }
  // Values go on in their order and the object is kept until dropped.
  auto g = rGradient::Create();
  g->kind = GRADIENT_RADIAL_FOCUS;
  g->d2 = 80;
  g->fx = 5;
  g->fy = 6;
  // Values outside the renderer's range are limited on the way: alpha 300 arrives as 255 and steps
  // of -4 as 2 colours.
  g->alpha = 300;
  g->steps = -4;
  g->patt = GRADIENT_REPEAT;
  g->fitto = 0;
  cGradient* gradient = g->RendererGradient();
  ASSERT_NE(gradient, nullptr);
  auto* focus = static_cast<cGradientRadialFocus*>(gradient);
  EXPECT_EQ(focus->Radius(), 80);
  EXPECT_EQ(focus->FocusX(), 5);
  EXPECT_EQ(focus->Variant(), 1);
  EXPECT_EQ(gradient->Alpha(), 255);
  EXPECT_EQ(gradient->ColorCount(), 2u);
  EXPECT_EQ(gradient->Pattern(), GRADIENT_REPEAT);
  EXPECT_FALSE(gradient->FitTo());
  // The second call must return the same object, because a drawing context refers to it by
  // pointer.
  EXPECT_EQ(g->RendererGradient(), gradient);
  // From here on the local pointer must not be used any more; the next call to RendererGradient
  // would have to build a new object.
  g->DropRenderer();
  EXPECT_EQ(g->renderer_cache, nullptr);
}

// Two conditions have to be met, a file name and the permission to load. With either missing there
// is no renderer gradient, and with loading switched off the bitmap cache stays empty too.
TEST(GradientRenderer, ABitmapGradientLoadsItsFileOnlyWhenAllowed) {
  auto g = rGradient::Create();
  g->kind = GRADIENT_BITMAP;
  EXPECT_EQ(g->RendererGradient(), nullptr);
  g->bmpfn = zef_test::fixture("render/shapes.png");
  g->file_loading = false;
  EXPECT_EQ(g->RendererGradient(), nullptr);
  EXPECT_EQ(g->bitmap_cache, nullptr);
  // The refusals before this are not remembered: the same record builds its gradient as soon as
  // loading is allowed.
  g->file_loading = true;
  ASSERT_NE(g->RendererGradient(), nullptr);
  EXPECT_NE(g->bitmap_cache, nullptr);
  EXPECT_EQ(gradient_kind(g->RendererGradient()), GRADIENT_BITMAP);
}

// Runs the four ways of putting a record on a context through the same steps. They differ in two
// points, pen or fill and whether the gradient's box is kept, and the two flags of the row stand
// for these.
TEST(GradientSurface, SetsFillAndPenAndTakesThemOff) {
  struct Row {
    const char* name;
    std::function<bool(rGradient&, cRendererSurface&)> set;
    bool pen;
    bool keeps_box;
  } rows[] = {
      {"fill",
       [](rGradient& g, cRendererSurface& rs) {
         // For this form success is read from fill_set, which stays false when the kind has no
         // renderer gradient.
         g.SetFill(rs);
         return g.fill_set;
       },
       false, false},
      {"fill keeping the box", [](rGradient& g, cRendererSurface& rs) { return g.SetFillKeepBox(rs); }, false, true},
      {"pen", [](rGradient& g, cRendererSurface& rs) { return g.SetPen(rs); }, true, false},
      {"pen keeping the box", [](rGradient& g, cRendererSurface& rs) { return g.SetPenKeepBox(rs); }, true, true},
  };
  for (const Row& row : rows) {
    // A kind without a renderer gradient leaves the context as it was.
    {
      rCanvas canvas(100, 60);
      canvas.rs.NoFill();
      canvas.rs.NoPen();
      // The state is recorded after NoFill and NoPen, so that a refused call which still switches
      // a fill or pen on would show.
      const auto before = zef_test::state_fields(canvas.rs.State());
      auto none = rGradient::Create();
      none->kind = GRADIENT_CONTOUR;
      EXPECT_FALSE(row.set(*none, canvas.rs)) << row.name;
      EXPECT_EQ(zef_test::state_fields(canvas.rs.State()), before) << row.name;
    }
    rCanvas canvas(100, 60);
    canvas.rs.NoFill();
    canvas.rs.NoPen();
    canvas.rs.AddSwirl();  // reset by the keep-box forms before their own distortion
    auto g = rGradient::Create();
    // With duse on, setting the gradient must bring the record's distortion along: dspe becomes
    // the period and dsam the amplitude.
    g->duse = 1;
    g->dist = GRADIENT_DIST_WAVE;
    g->dspe = 3;
    g->dsam = 7;
    cGradient* gradient = g->RendererGradient();
    // A box is put on the gradient beforehand, so that the plain forms can be seen to remove it
    // and the others to leave it.
    gradient->SetBounds(true, 1, 2, 3, 4);
    ASSERT_TRUE(row.set(*g, canvas.rs)) << row.name;
    const rGraphicsState& state = canvas.rs.State();
    EXPECT_EQ(gradient->HasBounds(), row.keeps_box) << row.name;
    if (row.pen) {
      EXPECT_EQ(state.penGradient, gradient) << row.name;
      // The pen was switched off above, so setting a pen gradient must also switch a solid line
      // on, or nothing would be stroked.
      EXPECT_TRUE(canvas.rs.IsSolidLine()) << row.name;
      EXPECT_TRUE(canvas.rs.GetPenDistortion()) << row.name;
      EXPECT_TRUE(g->pen_set) << row.name;
    } else {
      EXPECT_EQ(canvas.rs.GetFillGradient(), gradient) << row.name;
      EXPECT_TRUE(canvas.rs.HasFill()) << row.name;
      EXPECT_TRUE(g->fill_set) << row.name;
    }
    EXPECT_TRUE(canvas.rs.HasDistortion()) << row.name;
    EXPECT_EQ(state.distortionPeriod, 3) << row.name;
    EXPECT_EQ(state.distortionAmplitude, 7) << row.name;
    // The context holds the gradient by pointer and outlives the record, being declared before it.
    // Unset therefore has to come before the record goes.
    g->Unset(canvas.rs);
    EXPECT_FALSE(g->pen_set || g->fill_set) << row.name;
    EXPECT_FALSE(canvas.rs.HasDistortion()) << row.name;
    // The context no longer refers to the gradient.
    EXPECT_NE(canvas.rs.GetFillGradient(), gradient) << row.name;
    EXPECT_NE(canvas.rs.State().penGradient, gradient) << row.name;
  }
}

// Text drawn with a gradient: glyphs filled with it and not stroked, each run spanned or one
// box for the whole block; Unset gives the pen back only when it was on.
TEST(GradientSurface, TextFillSwitchesThePenOffAndUnsetGivesItBack) {
  struct Row {
    const char* name;
    bool in_box;
    bool pen_on;
  } rows[] = {{"per run, pen on", false, true}, {"per run, pen off", false, false}, {"in a box, pen on", true, true}};
  for (const Row& row : rows) {
    rCanvas canvas(100, 60);
    // A new canvas has its pen on, so just the rows without a pen need a call.
    if (!row.pen_on) canvas.rs.NoPen();
    auto g = rGradient::Create();
    cGradient* gradient = g->RendererGradient();
    // This box must disappear when runs are filled one by one, and must be replaced by the one
    // starting at 10, 20 when the block is filled as a whole.
    gradient->SetBounds(true, 1, 2, 3, 4);
    ASSERT_TRUE(row.in_box ? g->SetTextFillInBox(canvas.rs, 10, 20, 30, 40) : g->SetTextFill(canvas.rs)) << row.name;
    EXPECT_EQ(canvas.rs.GetTextMode(), TEXT_FULL) << row.name;
    EXPECT_FALSE(canvas.rs.HasPen()) << row.name;
    EXPECT_EQ(canvas.rs.GetFillGradient(), gradient) << row.name;
    EXPECT_EQ(gradient->HasBounds(), row.in_box) << row.name;
    if (row.in_box) {
      double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
      gradient->GetBounds(x1, y1, x2, y2);
      EXPECT_EQ(x1, 10) << row.name;
      EXPECT_EQ(y1, 20) << row.name;
    }
    g->Unset(canvas.rs);
    EXPECT_EQ(canvas.rs.GetTextMode(), TEXT_FLAT) << row.name;
    // The record has to remember whether it was the one that switched the pen off. Turning it on
    // regardless would give outlines to a caller who had none.
    EXPECT_EQ(canvas.rs.HasPen(), row.pen_on) << row.name;
    EXPECT_NE(canvas.rs.GetFillGradient(), gradient) << row.name;
  }
  rCanvas canvas(10, 10);
  auto none = rGradient::Create();
  none->kind = GRADIENT_CONTOUR;
  // A refused text fill must leave the text mode alone, since no Unset would follow to put it
  // back.
  EXPECT_FALSE(none->SetTextFill(canvas.rs));
  EXPECT_EQ(canvas.rs.GetTextMode(), TEXT_FLAT);
}

// ---- the colour button's gradient ----

TEST(GradientAsButtonFill, FillsTheNextShapeAndUnsetLeavesASolidFill) {
  rCanvas c(100, 60);
  c.rs.NoPen();
  auto record = rGradient::Create();
  record->kind = GRADIENT_LINEAR_Y;
  record->c1 = 0xFFFF0000u;
  record->c2 = 0xFF0000FFu;
  // The fields are filled in while the record is still held by its own type. release then hands it
  // to the interface pointer, which becomes the sole owner, and record is empty from here on.
  tGradientFillPtr g(record.release());
  // Green occurs in neither end colour, so finding it after Unset proves that the earlier solid
  // fill is back.
  c.rs.SetFillColor(0xFF00FF00u);
  g->SetFill(c.rs);
  c.rs.Rectangle(nullptr, 0, 0, 40, 20);  // red at its top, blue at its bottom
  g->Unset(c.rs);
  EXPECT_EQ(c.rs.GetFillGradient(), nullptr);
  EXPECT_TRUE(c.rs.IsSolidFill());
  c.rs.Rectangle(nullptr, 0, 20, 40, 40);  // the solid fill again
  // Rows 0 and 19 are the first and last of the shape. Taken at the middle of a row, the ramp is
  // 1/40 of its length from its end there, about 249 of 255, so the limits 220 and 35 leave room
  // for colour steps and rounding.
  const zef_test::rRGBA top = zef_test::pixel_at(*c.bitmap, 20, 0), bottom = zef_test::pixel_at(*c.bitmap, 20, 19);
  EXPECT_GT(top.r, 220);
  EXPECT_LT(top.b, 35);
  EXPECT_LT(bottom.r, 35);
  EXPECT_GT(bottom.b, 220);
  const zef_test::rRGBA after = zef_test::pixel_at(*c.bitmap, 20, 30);
  EXPECT_EQ(after.g, 255);
  EXPECT_EQ(after.r, 0);
}

TEST(GradientAsButtonFill, TheInterfaceCarriesTheUsedFlagPenAndTextFills) {
  auto record = rGradient::Create();
  // Taken before the record is handed over. The pointer stays good because the record keeps its
  // cache and lives on in g.
  cGradient* gradient = record->RendererGradient();
  tGradientFillPtr g(record.release());
  EXPECT_FALSE(g->InUse());
  static_cast<rGradient*>(g.get())->used = 1;
  EXPECT_TRUE(g->InUse());
  rCanvas c(100, 60);
  ASSERT_TRUE(g->SetTextFillInBox(c.rs, 10, 20, 30, 40));
  EXPECT_EQ(c.rs.GetTextMode(), TEXT_FULL);
  EXPECT_EQ(c.rs.GetFillGradient(), gradient);
  EXPECT_TRUE(gradient->HasBounds());
  g->Unset(c.rs);
  ASSERT_TRUE(g->SetTextFill(c.rs));
  // The text fill before this put a box on the same renderer gradient, so this also checks that
  // filling by runs clears what an earlier use left.
  EXPECT_FALSE(gradient->HasBounds());
  g->Unset(c.rs);
  EXPECT_EQ(c.rs.GetTextMode(), TEXT_FLAT);
  EXPECT_TRUE(c.rs.HasPen());
  ASSERT_TRUE(g->SetPen(c.rs));
  g->Unset(c.rs);
  EXPECT_EQ(c.rs.GetFillGradient(), nullptr);
}

TEST(GradientAsButtonFill, ACopyOutlivesItsOriginalAndFreesItsParts) {
  tGradientFillPtr copy;
  {
    auto record = rGradient::Create();
    // Both ends and the stop are the same green, so a pixel anywhere in the shape can be tested
    // without regard to how the ramp is placed.
    record->c1 = record->c2 = 0xFF00FF00u;
    record->stops = std::make_unique<cColorEntries>();
    record->stops->AddStop(0.5, 0xFF00FF00u);
    tGradientFillPtr original(record.release());
    rCanvas c(100, 60);
    original->SetFill(c.rs);  // the original has built its renderer gradient
    original->Unset(c.rs);
    // Cloned after the original has built its renderer gradient, which gives the check for an
    // empty cache below its meaning.
    copy.reset(original->Clone());
  }
  // A view without ownership, good until copy.reset(). FreeParts releases the parts but not the
  // record, so the stops can still be looked at after it.
  auto* held = static_cast<rGradient*>(copy.get());
  EXPECT_EQ(held->renderer_cache, nullptr);
  ASSERT_NE(held->stops, nullptr);
  rCanvas c(100, 60);
  c.rs.NoPen();
  copy->SetFill(c.rs);
  c.rs.Rectangle(nullptr, 0, 0, 100, 60);
  copy->Unset(c.rs);
  EXPECT_EQ(zef_test::pixel_at(*c.bitmap, 20, 20).g, 255);
  EXPECT_EQ(zef_test::pixel_at(*c.bitmap, 20, 20).r, 0);
  // FreeParts twice does nothing more; the holder's release frees the rest.
  copy->FreeParts();
  copy->FreeParts();
  EXPECT_EQ(held->stops, nullptr);
  copy.reset();
}

}  // namespace
