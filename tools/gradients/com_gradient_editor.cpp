/*
 * Holds the state behind a gradient editing window: a working copy of the caller's gradient,
 * changed control by control, at random, by animation or from a file. A table gives each control
 * its range, scale and repaint flags, and Write returns those flags so the window knows what to
 * redraw. Randomize, Undo and Redo share mHistory, mCursor, mBefore and mBrowsing and depend on
 * one another's bookkeeping. The caller's gradient is written only by Apply.
 */
#include "tools/gradients/com_gradient_editor.h"

#include <algorithm>
#include <cmath>

#include "framework/raster/zef_colors.h"
#include "framework/render/context/zef_gradient.h"
#include "tools/gradients/com_gradient_files.h"

namespace {

// The flags Write and WriteKind return to say what has to be redrawn; a control whose entry has 0
// changes its field without a repaint.
constexpr uint8_t cnPreview = GRAD_REPAINT_PREVIEW;
constexpr uint8_t cnPreviewTransform = GRAD_REPAINT_PREVIEW | GRAD_REPAINT_TRANSFORM;
constexpr uint8_t cnPreviewRamp = GRAD_REPAINT_PREVIEW | GRAD_REPAINT_RAMP;

// By eGradControl. The distortion does not live in the renderer gradient: it only repaints.
const rGradControlInfo cnGradControls[GRAD_CTL_COUNT] = {
    {"Fit To", 0, 1, 0, 1, 1, cnPreview, true},
    {"Tie To", 0, 1, 0, 1, 1, cnPreview, true},
    {"D1", 0, 9999, 0, 1, 1, cnPreviewTransform, true},
    {"D2", 0, 9999, 0, 1, 1, cnPreviewTransform, true},
    {"Gradient Transparency", 0, 255, 0, 1, 1, cnPreview, true},
    {"Steps", 2, 4096, 0, 1, 1, cnPreviewRamp, true},
    {"Pattern", 0, 2, 0, 1, 1, cnPreview, true},
    {"Use Gradient Distortion ", 0, 1, 0, 1, 1, cnPreview, false},
    {"Distortion", 0, 3, 0, 1, 1, cnPreview, false},
    {"Center X", -99999, 99999, 0, 1, 1, cnPreview, false},
    {"Center Y", -99999, 99999, 0, 1, 1, cnPreview, false},
    {"Period", -99999, 99999, 0, 1, 100, cnPreview, false},
    {"+/-", 0, 1, 0, 1, 1, cnPreview, false},
    {"Period Step", -99999, 99999, 0, 1, 100, cnPreview, false},
    {"Amplitude", -99999, 99999, 0, 1, 10, cnPreview, false},
    {"+/-", 0, 1, 0, 1, 1, cnPreview, false},
    {"Amplitude Step", -99999, 99999, 0, 1, 10, cnPreview, false},
    {"Phase", -99999, 99999, 0, 1, 10, cnPreview, false},
    {"+/-", 0, 1, 0, 1, 1, cnPreview, false},
    {"Phase Step", -99999, 99999, 0, 1, 10, cnPreview, false},
    {"Animate At (ms)", 0, 60000, 0, 1, 1, 0, false},
    {"Offset X", -1e6, 1e6, 2, 10, 1, cnPreviewTransform, true},
    {"Offset Y", -1e6, 1e6, 2, 10, 1, cnPreviewTransform, true},
    {"Widening", -1e6, 1e6, 2, 100, 1, cnPreviewTransform, true},
    {"Heightening", -1e6, 1e6, 2, 100, 1, cnPreviewTransform, true},
    {"Skew X", -1e3, 1e3, 2, 0.1, 1, cnPreviewTransform, true},
    {"Skew Y", -1e3, 1e3, 2, 0.1, 1, cnPreviewTransform, true},
    {"Rotation Angle", 0, 360, 2, 1, 1, cnPreviewTransform, true},
    {"Focus X", -1e6, 1e6, 2, 10, 1, cnPreviewTransform, true},
    {"Focus Y", -1e6, 1e6, 2, 10, 1, cnPreviewTransform, true},
    {"&& Stops Too, max:", 0, 1, 0, 1, 1, 0, false},
    {"Max Stops", 1, 99, 0, 1, 1, 0, false},
};

struct rKindButton {
  const char* caption;
  uint8_t kind;
};
// A row's position is its button number, so reordering rows renumbers the buttons;
// cnGradKindBitmapButton has to stay in step with the Bitmap row.
const rKindButton cnKindButtons[cnGradKindButtons] = {
    {"Linear X", GRADIENT_LINEAR_X}, {"Linear Y", GRADIENT_LINEAR_Y},      {"Radial", GRADIENT_RADIAL},
    {"Radial Focus", GRADIENT_RADIAL_FOCUS}, {"Conic", GRADIENT_CONIC},    {"Conic Angle", GRADIENT_CONIC_ANGLE},
    {"Diamond", GRADIENT_DIAMOND},   {"XY", GRADIENT_XY},                   {"XY Sqrt", GRADIENT_XY_SQRT},
    {"Contour", GRADIENT_AUTO_CONTOUR}, {"Bitmap", GRADIENT_BITMAP},
};

}  // namespace

// A control past the end gets the last entry instead of reading outside the table. Write refuses
// such a control beforehand, so it does not change Max Stops by this route.
const rGradControlInfo& grad_control_info(eGradControl control) {
  return cnGradControls[std::min<size_t>(control, GRAD_CTL_COUNT - 1)];
}

const char* grad_kind_button_caption(int32_t button) {
  return button >= 0 && button < cnGradKindButtons ? cnKindButtons[button].caption : "";
}

// A button outside the table counts as bitmap, which mirrors grad_kind_button answering the bitmap
// button for an unlisted kind.
uint8_t grad_kind_of_button(int32_t button) {
  return button >= 0 && button < cnGradKindButtons ? cnKindButtons[button].kind : uint8_t(GRADIENT_BITMAP);
}

int32_t grad_kind_button(uint8_t kind) {
  for (int32_t i = 0; i < cnGradKindButtons; ++i)
    if (cnKindButtons[i].kind == kind) return i;
  return cnGradKindBitmapButton;
}

const char* grad_flip_caption(uint8_t kind) { return kind == GRADIENT_BITMAP ? "Bitmap" : "Flip Stops"; }

bool grad_focus_visible(uint8_t kind) { return kind == GRADIENT_RADIAL_FOCUS; }

// ---- the editor ----

cGradientEditor::cGradientEditor(rGradient* caller, std::mt19937 random)
    : mCaller(caller), mWorking(caller ? caller->Clone() : nullptr), mRandom(random) {
  // Covers both a missing caller and a clone that came back empty, so the other methods can use
  // mWorking without a test.
  if (!mWorking) mWorking = rGradient::Create();
}

// Answers in the control's units, not the field's. The factors 100 and 10 are written out here
// while Write divides by the table's scale, so the two must be changed together. Rounding removes
// binary residue: 0.29 * 100 falls just below 29 and would otherwise show a fraction.
double cGradientEditor::Value(eGradControl control) const {
  const rGradient& g = *mWorking;
  switch (control) {
    case GRAD_CTL_FITTO: return g.fitto;
    case GRAD_CTL_TIETO: return g.tieto;
    case GRAD_CTL_D1: return std::round(g.d1);
    case GRAD_CTL_D2: return std::round(g.d2);
    case GRAD_CTL_ALPHA: return g.alpha;
    case GRAD_CTL_STEPS: return g.steps;
    case GRAD_CTL_PATT: return g.patt;
    case GRAD_CTL_DUSE: return g.duse;
    // A distortion beyond the last known one is shown as wave; the field itself keeps its value
    // until the control is written.
    case GRAD_CTL_DIST: return g.dist <= GRADIENT_DIST_SWIRL_WAVE ? g.dist : uint8_t(GRADIENT_DIST_WAVE);
    case GRAD_CTL_DSCX: return g.dscx;
    case GRAD_CTL_DSCY: return g.dscy;
    case GRAD_CTL_DSPE: return std::round(g.dspe * 100);
    case GRAD_CTL_DXPE: return g.dxpe;
    case GRAD_CTL_DIPE: return std::round(g.dipe * 100);
    case GRAD_CTL_DSAM: return std::round(g.dsam * 10);
    case GRAD_CTL_DXAM: return g.dxam;
    case GRAD_CTL_DIAM: return std::round(g.diam * 10);
    case GRAD_CTL_DSPH: return std::round(g.dsph * 10);
    case GRAD_CTL_DXPH: return g.dxph;
    case GRAD_CTL_DIPH: return std::round(g.diph * 10);
    case GRAD_CTL_DSMS: return g.dsms;
    case GRAD_CTL_OFSX: return g.ofsx;
    case GRAD_CTL_OFSY: return g.ofsy;
    case GRAD_CTL_SZDX: return g.szdx;
    case GRAD_CTL_SZDY: return g.szdy;
    case GRAD_CTL_SKWX: return g.skwx;
    case GRAD_CTL_SKWY: return g.skwy;
    case GRAD_CTL_RANG: return g.rang;
    case GRAD_CTL_FX: return g.fx;
    case GRAD_CTL_FY: return g.fy;
    case GRAD_CTL_STOO: return g.stoo;
    case GRAD_CTL_MAXS: return g.maxs;
    case GRAD_CTL_COUNT: break;
  }
  // Reached for GRAD_CTL_COUNT and for values outside the enumeration.
  return 0;
}

// Puts a control's value into its field and answers the repaint flags, or 0 with nothing changed
// when the control is unknown or the value is not finite. NaN has to be refused here, because
// clamp would let it through to the integer conversions.
uint8_t cGradientEditor::Write(eGradControl control, double value) {
  if (control >= GRAD_CTL_COUNT || !std::isfinite(value)) return 0;
  const rGradControlInfo& info = grad_control_info(control);
  // Limits apply in control units, before scaling: a Period of 25 is stored as 0.25, and one of
  // 200000 is cut to 99999 and stored as 999.99.
  const double v = std::clamp(value, info.min, info.max);
  const double field = v / info.scale;
  // Fractions are cut, not rounded, so 2.9 steps become 2. A flag is set by whatever is not 0
  // after clamping: 0.4 gives 1 and -3 gives 0.
  const auto whole = [&] { return int32_t(std::trunc(v)); };
  const auto flag = [&] { return uint8_t(v != 0 ? 1 : 0); };
  rGradient& g = *mWorking;
  switch (control) {
    case GRAD_CTL_FITTO: g.fitto = flag(); break;
    case GRAD_CTL_TIETO: g.tieto = flag(); break;
    case GRAD_CTL_D1: g.d1 = v; break;
    case GRAD_CTL_D2: g.d2 = v; break;
    case GRAD_CTL_ALPHA: g.alpha = whole(); break;
    case GRAD_CTL_STEPS: g.steps = whole(); break;
    case GRAD_CTL_PATT: g.patt = uint8_t(whole()); break;
    case GRAD_CTL_DUSE: g.duse = flag(); break;
    case GRAD_CTL_DIST: g.dist = uint8_t(whole()); break;
    case GRAD_CTL_DSCX: g.dscx = v; break;
    case GRAD_CTL_DSCY: g.dscy = v; break;
    case GRAD_CTL_DSPE: g.dspe = field; break;
    // Switching an animated value on or off restarts its running step.
    case GRAD_CTL_DXPE: g.dxpe = flag(); g.step_period = g.dipe; break;
    // Leaves step_period alone; the running step takes over the new setting when its switch is
    // written or StartAnimation runs. The amplitude and phase steps work the same way.
    case GRAD_CTL_DIPE: g.dipe = field; break;
    case GRAD_CTL_DSAM: g.dsam = field; break;
    case GRAD_CTL_DXAM: g.dxam = flag(); g.step_amplitude = g.diam; break;
    case GRAD_CTL_DIAM: g.diam = field; break;
    case GRAD_CTL_DSPH: g.dsph = field; break;
    case GRAD_CTL_DXPH: g.dxph = flag(); g.step_phase = g.diph; break;
    case GRAD_CTL_DIPH: g.diph = field; break;
    case GRAD_CTL_DSMS: g.dsms = whole(); break;
    case GRAD_CTL_OFSX: g.ofsx = v; break;
    case GRAD_CTL_OFSY: g.ofsy = v; break;
    case GRAD_CTL_SZDX: g.szdx = v; break;
    case GRAD_CTL_SZDY: g.szdy = v; break;
    case GRAD_CTL_SKWX: g.skwx = v; break;
    case GRAD_CTL_SKWY: g.skwy = v; break;
    case GRAD_CTL_RANG: g.rang = v; break;
    case GRAD_CTL_FX: g.fx = v; break;
    case GRAD_CTL_FY: g.fy = v; break;
    case GRAD_CTL_STOO: g.stoo = flag(); break;
    case GRAD_CTL_MAXS: g.maxs = whole(); break;
    case GRAD_CTL_COUNT: break;
  }
  // Dropped after the field is written, for the values a renderer gradient is built from; a kept
  // one would go on showing the old value.
  if (info.drops) g.DropRenderer();
  return info.repaint;
}

// Unlike grad_kind_of_button, an unknown button is ignored here instead of selecting the bitmap
// kind.
uint8_t cGradientEditor::WriteKind(int32_t button) {
  if (button < 0 || button >= cnGradKindButtons) return 0;
  mWorking->kind = grad_kind_of_button(button);
  mWorking->DropRenderer();
  return cnPreviewTransform;
}

// ---- randomizer ----

int32_t cGradientEditor::Random(int32_t n) {
  // Besides answering 0 for a single choice, this keeps an upper bound below 0 away from the
  // distribution, which does not allow it.
  if (n <= 1) return 0;
  // Both bounds are inclusive, so Random(1000) gives 0 to 999.
  return std::uniform_int_distribution<int32_t>(0, n - 1)(mRandom);
}

uint32_t cGradientEditor::RandomColor() {
  // Separate declarators are evaluated left to right, so one seed gives one colour; as arguments
  // of a single call their order would be open. Each channel runs from 0 to 254.
  const auto r = uint8_t(Random(255)), g = uint8_t(Random(255)), b = uint8_t(Random(255));
  return color_rgb(r, g, b);
}

// The stops are copied, so later edits of the working gradient do not reach the set in the
// history, which may be restored again.
void cGradientEditor::Restore(const rStopsDef& set) {
  mWorking->c1 = set.c1;
  mWorking->c2 = set.c2;
  mWorking->stops = color_entries_copy(set.stops.get());
  mWorking->DropRenderer();
}

// Saves the shown colours before replacing them. Sets are numbered from 1 and mCursor is the set
// the next Undo shows: going from A to B to C leaves A and B saved and mCursor at 2. While
// browsing, the set last restored is already in the history, so it is not added again.
void cGradientEditor::Randomize() {
  rGradient& g = *mWorking;
  if (!mBrowsing) mHistory.AddSet(g.c1, g.c2, g.stops.get());
  mBefore = mCursor;
  mCursor = mHistory.Count();
  if (g.stoo) {
    // The extra 1 makes the maximum reachable: with maxs at 5 the count is 0 to 5. A count of 0
    // removes the stops altogether.
    const int32_t count = Random(std::clamp(g.maxs, 1, 99) + 1);
    auto stops = std::make_unique<cColorEntries>();
    // Positions fall between 0 and 0.999; the colour 0 is a placeholder that the loop further down
    // replaces.
    for (int32_t i = 0; i < count; ++i) stops->AddStop(Random(1000) / 1000.0, 0);
    g.stops = count > 0 ? std::move(stops) : nullptr;
  }
  // With stoo off, existing stops keep their positions and only get new colours.
  g.c1 = RandomColor();
  g.c2 = RandomColor();
  if (g.stops)
    for (int32_t i = 1; i <= g.stops->Count(); ++i) g.stops->At(i)->color = RandomColor();
  // The new colours are not in the history yet, so the next Undo has to save them first.
  mBrowsing = false;
  g.DropRenderer();
}

// Steps back one set. With A and B saved and C shown, the first Undo adds C as set 3, restores set
// 2 and leaves mCursor at 1; the second restores set 1 and leaves 0, where Undo ends.
void cGradientEditor::Undo() {
  const int32_t last = mHistory.Count();
  // After a Redo to the newest set, mCursor names the set already on show, so it is stepped over;
  // otherwise this Undo would change nothing.
  if (mBrowsing && mCursor == last) {
    mBefore = mCursor;
    mCursor = mCursor - 1;
  }
  if (mCursor <= 0) return;
  if (!mBrowsing && mCursor == last) {
    // Redo must be able to come back to what is shown now.
    mHistory.AddSet(mWorking->c1, mWorking->c2, mWorking->stops.get());
    mBrowsing = true;
  }
  Restore(*mHistory.At(mCursor));
  // mBefore now names the shown set and mCursor the one before it; Redo tells from this pair that
  // it follows an Undo.
  mBefore = mCursor;
  mCursor = mCursor - 1;
}

// Steps forward one set. After one Undo from C to B, mBefore is 2 and mCursor is 1: the next set
// is 2, already shown, so the cursor moves onto it and then to 3, which restores C.
void cGradientEditor::Redo() {
  const int32_t last = mHistory.Count();
  // Everything was undone and set 1 is shown, so counting starts from it and the step below leads
  // to set 2. An empty history leaves the cursor at 0 and restores nothing.
  if (mCursor <= 0) {
    mBefore = 0;
    mCursor = last > 0 ? 1 : 0;
  }
  if (mCursor > 0) {
    const int32_t next = mCursor < last ? mCursor + 1 : 0;
    // Coming back from an Undo: the shown set is the next one, so step over it.
    if (next != 0 && mBefore == next) mCursor = next;
    mBefore = mCursor;
    mCursor = mCursor < last ? mCursor + 1 : 0;
  }
  if (mCursor > 0) Restore(*mHistory.At(mCursor));
}

bool cGradientEditor::UndoEnabled() const { return mCursor > 0; }

// A cursor at 0 means all was undone, so saved sets lie ahead; otherwise sets must remain beyond
// the cursor. Right after Randomize the cursor equals the count, which disables Redo.
bool cGradientEditor::RedoEnabled() const {
  return mCursor > 0 ? mCursor < mHistory.Count() : mHistory.Count() > 0;
}

// ---- animation ----

void cGradientEditor::StartAnimation() {
  // Running steps begin from the settings, because writing a step setting does not update them.
  mWorking->step_period = mWorking->dipe;
  mWorking->step_amplitude = mWorking->diam;
  mWorking->step_phase = mWorking->diph;
  mAnimating = true;
}

// A dsms of 0 is allowed by its control, so the interval is held at 1 ms or more.
int32_t cGradientEditor::AnimationInterval() const { return std::max(mWorking->dsms, 1); }

// Moves only the values whose switch is on. The renderer gradient is kept, as the distortion is
// not part of it. mAnimating is not tested here, so stopping is up to whoever calls Tick.
void cGradientEditor::Tick() {
  rGradient& g = *mWorking;
  if (g.dxpe) gradient_animation_step(g.dspe, g.step_period, g.dipe, cnAnimPeriodLimit);
  if (g.dxam) gradient_animation_step(g.dsam, g.step_amplitude, g.diam, cnAnimAmplitudeLimit);
  if (g.dxph) gradient_animation_step(g.dsph, g.step_phase, g.diph, cnAnimPhaseLimit);
}

// ---- whole gradients ----

void cGradientEditor::New() { mWorking = rGradient::Create(); }

// Like New, this leaves the random history and its cursor alone, so an Undo afterwards still
// restores colours saved earlier, into the gradient now being edited.
bool cGradientEditor::Load(std::string_view file_name, bool just_colors) {
  return gradient_load_file(file_name, mWorking, just_colors);
}

// A library item is loaded into the working gradient first and so replaces what was edited there.
// Without a caller, or when the load fails, the answer is 0 and the caller's gradient is not
// written.
int32_t cGradientEditor::Apply(std::string_view library_item, bool just_colors) {
  if (!mCaller) return 0;
  if (!library_item.empty() && !Load(library_item, just_colors)) return 0;
  mCaller->Take(mWorking.get());
  return cnGradientApplied;
}
