/*
 * Tests the defaults, reset groups and alpha arithmetic of the graphics state, along with the dash
 * and clip lists it holds. The state tests mostly work on text: state_fields turns a state into a
 * map from field name to printed value, and two such maps are compared name by name. The reset
 * test first fills a state with values that are not defaults, runs one group, and checks both what
 * changed and what stayed. The tests for markers, pen scale, alpha and lists read members and
 * results directly, because there the order of steps or exact numbers matter.
 */
#include "framework/render/context/zef_graphics_state.h"

#include <agg_path_storage.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "framework/render/context/zef_surface.h"
#include "support/zef_test_render.h"

namespace {

using zef_test::state_fields;

// Every field of a state set to a value no group gives it.
void scramble(rGraphicsState& s) {
  // The value 7 and this colour serve as "not a default": no entry in the Defaults table equals
  // them. A field added to the state needs a line here too, since one left at its default would
  // pass the reset check even if its group forgot it.
  const rPaintColor odd = paint_color(1, 2, 3, 4);
  s.antiAlias = 7;
  s.skipInvisible = 7;
  s.compositionMode = 7;
  s.masterAlpha = 7;
  s.gamma = 7;
  s.pixelSnapOn = 7;
  s.pixelSnapX = 7;
  s.pixelSnapY = 7;
  s.effectOn = 7;
  // An empty lambda is enough, because the dump prints "none" for a state without a callback, so
  // having one at all is what differs.
  s.effectCallback = [](cBitmap*, bool&) {};
  s.effectMargin = 7;
  s.penPaintMode = 7;
  s.fillPaintMode = 7;
  s.shadowPaintMode = 7;
  s.tintColor = odd;
  s.tintAlpha = 7;
  s.svgColor = odd;
  s.svgAlpha = 7;
  // Lists are changed by adding an entry. The dump shows an empty one as 0, so a group that fails
  // to clear its list is noticed.
  s.transformations.Add(TRANSFORM_AFFINE);
  s.stateMatrix.tx = 7;
  s.clipOn = 7;
  s.clipDirty = 7;
  s.clipInside = 7;
  s.clipEachEntry = 7;
  s.clipEntries.Add(CLIP_RECT, 1, 2, 3, 4);
  s.clipReserved = 7;
  s.keptLineStyle = 7;
  s.lineStyle = 7;
  s.penGradientOn = 7;
  s.penColor = odd;
  s.penAlpha = 7;
  s.lineCap = 7;
  s.lineJoin = 7;
  s.penReserved1 = 7;
  s.miterLimit = 7;
  s.lineWidth = 7;
  s.markerBaseScale = 7;
  s.pipelineTransforms = 7;
  s.penReserved3 = 7;
  s.penDistortion = 7;
  s.penReserved4 = 7;
  // The dash default prints as "0 from 0", so both the segments and the start are changed here; a
  // reset that cleared just one of them would still differ from the default.
  s.dashes.Add(4, 2);
  s.dashes.SetStart(7);
  s.markersOn = 7;
  s.beginMarkerOn = 7;
  s.finalMarkerOn = 7;
  s.markerSize = 7;
  s.markerSizeOn = 7;
  s.beginMarkerScale = 7;
  s.finalMarkerScale = 7;
  s.beginMarker.Add(CUSTOM_MOVE_TO, 1, 1);
  s.finalMarker.Add(CUSTOM_MOVE_TO, 1, 1);
  s.vertexMarkersOn = 7;
  s.vertexMarkerValue1 = 7;
  s.vertexMarkerValue2 = 7;
  s.vertexMarkerValue3 = 7;
  s.vertexMarker.Add(CUSTOM_MOVE_TO, 1, 1);
  s.vertexMarkerAtFirst = 7;
  s.vertexMarkerAtLast = 7;
  s.vertexMarkerRotate = 7;
  s.vertexMarkerColor = odd;
  s.vertexMarkerAlpha = 7;
  s.imageLineOn = 7;
  s.imageLineSettings[3] = 7;
  s.imageLineValue1 = 7;
  s.imageLineValue2 = 7;
  s.penGradientKind = 7;
  // The address is merely a handy non-null value, and no gradient lives there. Nothing that runs
  // on a scrambled state, neither the dump nor a reset group, may follow or free this pointer. The
  // same holds for the other pointers set from &s below.
  s.penGradient = reinterpret_cast<cGradient*>(&s);
  s.keptFillMode = 7;
  s.fillMode = 7;
  s.fillColor = odd;
  s.fillAlpha = 7;
  s.fillRule = 7;
  s.patternOn = 7;
  s.patternOption1 = 7;
  s.patternValue1 = 7;
  s.patternValue2 = 7;
  s.patternOption2 = 7;
  s.fillGradientKind = 7;
  s.fillGradient = reinterpret_cast<cGradient*>(&s);
  s.distortionOn = 7;
  s.waveOrder = 7;
  s.swirlOrder = 7;
  s.distortionCenterX = 7;
  s.distortionCenterY = 7;
  s.distortionPeriod = 7;
  s.distortionAmplitude = 7;
  s.distortionPhase = 7;
  s.keptShadowMode = 7;
  s.shadowMode = 7;
  s.shadowEffect = 7;
  s.shadowDirection = 7;
  s.shadowColor = odd;
  s.shadowAlpha = 7;
  s.shadowBlur = 7;
  s.shadowDistance = 7;
  // Changes the last of the five numbers the dump prints for this array, so a reset that stopped
  // short of the end would show.
  s.shadowCast[4] = 7;
  s.shadowFromFill = 7;
  s.shadowGradient = reinterpret_cast<cGradientColorRamp*>(&s);
  s.imageFilter = 7;
  s.imageTintMode = 7;
  s.imageTintColor = odd;
  s.pixelZoomMode = 7;
  s.pixelZoomLimitX = 7;
  s.pixelZoomLimitY = 7;
  s.textMode = 7;
  s.textColor = odd;
  s.textAlpha = 7;
  s.font = reinterpret_cast<cFont*>(&s);
  s.textAlignH = 7;
  s.textAlignV = 7;
  s.textAngle = 7;
  s.textScaleX = 7;
  s.textScaleY = 7;
  s.lineSpacing = 7;
  s.textGradientMode = 7;
  s.glyphHinting = 7;
  s.kerning = 7;
  s.textBackgroundOn = 7;
  s.textBackgroundReserved = 7;
  s.textBackgroundColor = odd;
  s.textBackgroundAlpha = 7;
  s.underline = 7;
  s.underlineWordsOnly = 7;
  s.underlinePercent = 7;
  s.underlineReserved = &s;
  s.strikeout = 7;
  s.strikeoutWordsOnly = 7;
  s.strikeoutPercent = 7;
  s.strikeoutReserved = &s;
}

// Pins the values of a newly built state to literal text. The table need not name every dumped
// field: kerning, for instance, is absent, and is held just to whatever a fresh state has by the
// reset test below.
TEST(GraphicsState, Defaults) {
  const rGraphicsState s;
  // One entry may join several members. The default underline reads "0 0 30 null", covering its
  // switch, the words-only flag, the percentage and the reserved pointer, so a change to any of
  // them alters that text.
  const std::map<std::string, std::string> fields = state_fields(s);
  // name, default as the dump writes it
  const std::pair<const char*, const char*> cases[] = {
      {"antiAlias", "1"},
      {"skipInvisible", "0"},
      {"compositionMode", "0"},
      {"masterAlpha", "255"},
      {"gamma", "1"},
      {"pixelSnapOn", "0"},
      {"pixelSnapX", "-1"},
      {"pixelSnapY", "-1"},
      {"effectOn", "0"},
      {"effectCallback", "none"},
      {"effectMargin", "0"},
      {"penPaintMode", "1"},
      {"fillPaintMode", "1"},
      {"shadowPaintMode", "1"},
      {"tintColor", "0,0,0,0/0"},
      {"svgColor", "0,0,0,0/0"},
      {"transformations", "0"},
      {"stateMatrix", "1,0,0,1,0,0"},
      {"clipOn", "0"},
      {"clipDirty", "0"},
      {"clipInside", "1"},
      {"clipEachEntry", "1"},
      {"clipEntries", "0"},
      {"keptLineStyle", "1"},
      {"lineStyle", "1"},
      {"penGradientOn", "0"},
      {"penColor", "0,0,0,255/255"},
      {"lineCap", "0"},
      {"lineJoin", "0"},
      {"miterLimit", "4"},
      {"lineWidth", "1"},
      {"markerBaseScale", "1"},
      {"pipelineTransforms", "1"},
      {"dashes", "0 from 0"},
      {"markersOn", "0"},
      {"markerSize", "0"},
      {"beginMarkerScale", "1"},
      {"finalMarkerScale", "1"},
      {"beginMarker", "0"},
      {"finalMarker", "0"},
      {"vertexMarker", "0"},
      {"vertexMarkerRotate", "1"},
      {"vertexMarkerColor", "0,0,255,255/255"},
      {"imageLineSettings", "0 0 1"},
      {"penGradient", "0/null"},
      {"keptFillMode", "1"},
      {"fillMode", "1"},
      {"fillColor", "255,255,255,255/255"},
      {"fillRule", "0"},
      {"patternOn", "0"},
      {"patternOption1", "1"},
      {"patternOption2", "1"},
      {"fillGradient", "0/null"},
      {"distortion", "0 0 0 0,0 1 10 0"},
      {"keptShadowMode", "0"},
      {"shadowMode", "0"},
      {"shadowEffect", "1"},
      {"shadowDirection", "3"},
      {"shadowColor", "127,127,127,255/255"},
      {"shadowBlur", "5"},
      {"shadowDistance", "5"},
      {"shadowCast", "0,0,0,0,0"},
      {"shadowFromFill", "1"},
      {"shadowGradient", "null"},
      {"imageFilter", "0"},
      {"imageTintMode", "3"},
      {"imageTintColor", "0,0,0,255"},
      {"pixelZoom", "0 0.35 0.35"},
      {"textMode", "0"},
      {"textColor", "0,0,0,255/255"},
      {"font", "null"},
      {"textAlign", "1 5"},
      {"textAngle", "0"},
      {"textScale", "1 1"},
      {"lineSpacing", "5"},
      {"textBackgroundColor", "255,255,0,255/255"},
      {"underline", "0 0 30 null"},
      {"strikeout", "0 0 50 null"},
  };
  for (const auto& [name, expected] : cases) {
    // Must stop the test, as at() below throws for a missing key; a field renamed in the dump is
    // then reported by name.
    ASSERT_TRUE(fields.count(name)) << name;
    EXPECT_EQ(fields.at(name), expected) << name;
  }
}

// Each reset group gives exactly its own fields their defaults and leaves the others.
TEST(GraphicsState, EachResetGroupSetsItsOwnFields) {
  // The std::function lets a pointer to a member function be called as c.reset(s), which runs that
  // method on s. The names in fields are those of the dump, not of the members, so a joined entry
  // such as distortion stands for all the members printed in it.
  struct Case {
    const char* group;
    std::function<void(rGraphicsState&)> reset;
    std::set<std::string> fields;
  } cases[] = {
      {"General", &rGraphicsState::ResetGeneral,
       {"antiAlias", "skipInvisible", "compositionMode", "masterAlpha", "gamma", "pixelSnapOn", "pixelSnapX",
        "pixelSnapY", "effectOn", "effectCallback", "effectMargin"}},
      {"Tint", &rGraphicsState::ResetTint, {"tintColor"}},
      {"SvgColor", &rGraphicsState::ResetSvgColor, {"svgColor"}},
      {"Transformations", &rGraphicsState::ResetTransformations, {"transformations", "stateMatrix"}},
      {"Clip", &rGraphicsState::ResetClip,
       {"clipOn", "clipDirty", "clipInside", "clipEachEntry", "clipEntries", "clipReserved"}},
      {"Pen", &rGraphicsState::ResetPen,
       {"penPaintMode", "keptLineStyle", "lineStyle", "penGradientOn", "lineCap", "lineJoin", "penReserved1",
        "miterLimit", "lineWidth", "markerBaseScale", "pipelineTransforms", "penReserved3", "penDistortion",
        "penReserved4"}},
      {"PenColor", &rGraphicsState::ResetPenColor, {"penColor"}},
      {"PenGradient", &rGraphicsState::ResetPenGradient, {"penGradient"}},
      {"Dashes", &rGraphicsState::ResetDashes, {"dashes"}},
      {"MarkerScales", &rGraphicsState::ResetMarkerScales,
       {"markerSize", "markerSizeOn", "beginMarkerScale", "finalMarkerScale"}},
      {"VertexMarkers", &rGraphicsState::ResetVertexMarkers,
       {"vertexMarkersOn", "vertexMarker", "vertexMarkerAtFirst", "vertexMarkerAtLast", "vertexMarkerRotate"}},
      {"VertexMarkerColor", &rGraphicsState::ResetVertexMarkerColor, {"vertexMarkerColor"}},
      {"VertexMarkerValues", &rGraphicsState::ResetVertexMarkerValues, {"vertexMarkerValues"}},
      {"LinePattern", &rGraphicsState::ResetLinePattern, {"imageLineOn", "imageLineSettings"}},
      {"Fill", &rGraphicsState::ResetFill, {"fillPaintMode", "keptFillMode", "fillMode", "fillRule"}},
      {"FillColor", &rGraphicsState::ResetFillColor, {"fillColor"}},
      {"FillGradient", &rGraphicsState::ResetFillGradient, {"fillGradient"}},
      {"FillPattern", &rGraphicsState::ResetFillPattern,
       {"patternOn", "patternOption1", "patternValues", "patternOption2"}},
      {"Distortion", &rGraphicsState::ResetDistortion, {"distortion"}},
      {"Shadow", &rGraphicsState::ResetShadow,
       {"shadowPaintMode", "keptShadowMode", "shadowMode", "shadowEffect", "shadowDirection", "shadowBlur",
        "shadowDistance", "shadowCast", "shadowFromFill", "shadowGradient"}},
      {"ShadowColor", &rGraphicsState::ResetShadowColor, {"shadowColor"}},
      {"Image", &rGraphicsState::ResetImage, {"imageFilter", "imageTintMode", "pixelZoom"}},
      {"ImageTint", &rGraphicsState::ResetImageTint, {"imageTintColor"}},
      {"Text", &rGraphicsState::ResetText,
       {"textMode", "font", "textAlign", "textAngle", "textScale", "lineSpacing", "textGradientMode",
        "glyphHinting", "kerning", "textBackgroundOn", "textBackgroundReserved", "underline", "strikeout"}},
      {"TextColor", &rGraphicsState::ResetTextColor, {"textColor"}},
      {"TextBackground", &rGraphicsState::ResetTextBackground, {"textBackgroundColor"}},
  };
  // The reference is a fresh state rather than the table of the previous test, so changing a
  // default on purpose means editing that table but nothing here.
  const rGraphicsState fresh;
  const auto defaults = state_fields(fresh);
  std::set<std::string> covered;
  for (const Case& c : cases) {
    // Each group gets its own scrambled state; reusing one would leave fields at their defaults
    // from an earlier group and hide what this group misses or wrongly touches.
    rGraphicsState s;
    scramble(s);
    // Taken after scrambling and before the reset, so it is the reference for the fields that must
    // not move.
    const auto before = state_fields(s);
    c.reset(s);
    const auto after = state_fields(s);
    for (const auto& [name, value] : after) {
      // For ResetTint, tintColor has to read "0,0,0,0/0" afterwards, while svgColor has to keep
      // its scrambled text although its default is the same.
      if (c.fields.count(name)) {
        EXPECT_EQ(value, defaults.at(name)) << c.group << ": " << name;
        covered.insert(name);
      } else {
        EXPECT_EQ(value, before.at(name)) << c.group << " changed " << name;
      }
    }
  }
  // The markers have groups that read each other (next test); every other field belongs
  // to a group above.
  for (const auto& [name, value] : defaults) {
    // With both ends on, resetting one of them leaves markersOn set, so a single group cannot be
    // expected to bring that field to its default as the loop above demands.
    if (name == "markersOn" || name == "beginMarkerOn" || name == "finalMarkerOn" || name == "beginMarker" ||
        name == "finalMarker") {
      continue;
    }
    // A field newly added to the dump fails here until some group in the table lists it.
    EXPECT_TRUE(covered.count(name)) << name << " is reset by no group";
  }
}

// markersOn is shared by both ends and has to stay set as long as either one is on. The begin
// marker is therefore reset first, while the final one is still on, and the final marker second.
TEST(GraphicsState, MarkerGroupsKeepTheOtherEnd) {
  rGraphicsState s;
  s.beginMarkerOn = 1;
  s.finalMarkerOn = 1;
  s.markersOn = 1;
  s.beginMarker.Add(CUSTOM_MOVE_TO, 1, 1);
  s.ResetBeginMarker();
  EXPECT_EQ(s.beginMarkerOn, 0);
  EXPECT_EQ(s.markersOn, 1);  // the final marker is still on
  EXPECT_EQ(s.beginMarker.Count(), 0);
  s.finalMarker.Add(CUSTOM_MOVE_TO, 1, 1);
  // The begin marker is already off, so this removes the last end that is on and markersOn has to
  // drop to 0 with it.
  s.ResetFinalMarker();
  EXPECT_EQ(s.finalMarkerOn, 0);
  EXPECT_EQ(s.markersOn, 0);
  EXPECT_EQ(s.finalMarker.Count(), 0);
}

// The marker scale depends on the line width, so ResetPen has to leave the two in agreement: width
// 1 with scale 1. A scale kept from before, or worked out while the width was still 8, would not
// match the new width.
TEST(GraphicsState, ResetPenComputesTheMarkerScaleFromTheNewWidth) {
  rGraphicsState s;
  s.lineWidth = 8;
  s.markerBaseScale = 4.28;
  s.ResetPen();
  EXPECT_EQ(s.lineWidth, 1.0);
  EXPECT_EQ(s.markerBaseScale, 1.0);
}

// Without anti-aliasing the expected result is own * master / 255 rounded to the nearest integer:
// 128 * 128 / 255 = 64.25 gives 64, and 51 * 3 / 255 = 0.6 gives 1. With anti-aliasing the own
// alpha comes back unchanged. An exact half cannot occur, because 255 is odd.
TEST(GraphicsState, PaintAlpha) {
  struct Case {
    uint8_t own, master;
    bool anti_alias;
    uint8_t expected;
  } cases[] = {
      {255, 128, true, 255},   // the master alpha goes through gamma instead
      {255, 255, false, 255},  // nothing to scale
      {255, 128, false, 128},  {128, 128, false, 64},  // 64.25
      {1, 254, false, 1},      // 0.996: halves and above go up
      {3, 85, false, 1},       // exactly 1
      {255, 0, false, 0},      {0, 255, false, 0},
      {51, 5, false, 1},       // exactly 1.0
      {51, 3, false, 1},       // 0.6
      {51, 2, false, 0},       // 0.4
  };
  for (const Case& c : cases) {
    // The casts to int in the message are needed because a stream prints a uint8_t as a character.
    EXPECT_EQ(paint_alpha(c.own, c.master, c.anti_alias), c.expected)
        << int(c.own) << " " << int(c.master) << " " << c.anti_alias;
  }
  // v is a grey level weighted by channel: white gives 255 and pure red 76, about 0.3 of full
  // scale. The alpha of 0 in both calls does not lower it.
  EXPECT_EQ(paint_color(255, 255, 255, 0).v, 255);
  EXPECT_EQ(paint_color(255, 0, 0, 0).v, 76);
  // The packed form holds red in the lowest byte and alpha in the highest, so 0x80402010 unpacks
  // to red 0x10, green 0x20, blue 0x40 and alpha 0x80.
  EXPECT_EQ(paint_color_packed(0x80402010u), paint_color(0x10, 0x20, 0x40, 0x80));
}

TEST(DashSegments, CopyToReplacesTheTarget) {
  cDashSegments source;
  source.Add(4, 2);
  source.Add(1, 3);
  source.SetStart(2.5);
  cDashSegments target;
  // Gives the target content of its own, so that a copy which appended would end with more than
  // two segments.
  target.Add(9, 9);
  ASSERT_TRUE(source.CopyTo(target));
  ASSERT_TRUE(source.CopyTo(target));  // twice: one copy
  ASSERT_EQ(target.Count(), 2);
  // Positions count from 1: At(1) is the pair 4, 2 and At(2) is the pair 1, 3.
  EXPECT_EQ(target.At(1)->dash, 4);
  EXPECT_EQ(target.At(2)->gap, 3);
  EXPECT_EQ(target.Start(), 2.5);
  // Copying a list onto itself has to succeed and change nothing; clearing the target before
  // reading the source would empty both.
  EXPECT_TRUE(source.CopyTo(source));
  EXPECT_EQ(source.Count(), 2);
}

TEST(ClipSegments, OwnTheirPaths) {
  // The sanitizer build sees a path that is not freed with its entry.
  cClipSegments list;
  list.Add(CLIP_RECT, 0, 0, 10, 10);
  rClipSegment* entry = list.Add(CLIP_PATH, 3, 4, 0, 0);
  // The pointer is followed right below, so a failed Add has to end the test here.
  ASSERT_NE(entry, nullptr);
  entry->path = std::make_unique<cPath>();
  entry->path->MoveTo(0, 0);
  entry->path->LineTo(5, 5);
  // The rectangle entry has no path, and giving one to its neighbour must not alter that.
  EXPECT_EQ(list.At(1)->path, nullptr);

  // A copy of an entry has a path of its own.
  rClipSegment copy = *entry;
  ASSERT_NE(copy.path, nullptr);
  EXPECT_NE(copy.path.get(), entry->path.get());
  // Two vertices, one from MoveTo and one from LineTo, show that the contents were cloned and not
  // just an empty path created.
  EXPECT_EQ(copy.path->Vertices().total_vertices(), 2u);
  EXPECT_EQ(copy.a, 3);
  // Removes the path entry at position 2 and leaves the rectangle. From here on entry points at a
  // removed element and must not be used, while copy still owns its path until the test ends.
  list.Delete(2, 1);
  EXPECT_EQ(list.Count(), 1);
}

}  // namespace
