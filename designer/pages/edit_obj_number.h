// The numbers of the style pages (pen width, text spacing, master alpha, font size, shadow
// offset and blur, arrow sizes, a lens's zoom): a spin edit and, for most, a slider that
// follow each other, written into the element through a slot of the page's delayed apply:
// a quarter second after the last move, at once on Enter, and when the page closes.
//
//   mWidth = new TPageNumberRow(this, Delayed(), UpdatingCount(), cnPenWidth, "valEdit", "valSlider");
//   mWidth->stored = [this] { return *mValue; };
//   mWidth->store = [this](double number) { *mValue = number; };
//   mWidth->root = [this] { return Root(); };
//   mWidth->Show();        // with the page's updating guard: nothing pending
//
// What the page shows for the stored number (rPageNumberKind::shown) is what applying that
// number again keeps: the alpha 0.33 shows 84, and 84 applied leaves 0.33 as it was; a font
// size of 10.5 shows 10 and stays 10.5 until another size is chosen. Halves round to even,
// for the slider and for whole numbers. A stored number outside the range (or not finite)
// shows held to it and stays stored until the user changes it.
//
// UI thread only.
#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class QDoubleSpinBox;
class QSlider;
class QWidget;
class cDelayedApply;
class rSkinObject;

// How a typed number becomes whole: kept (a number with decimals), rounded half to even, or
// truncated toward zero.
enum ePageWhole : uint8_t { WHOLE_KEEP = 0, WHOLE_ROUND = 1, WHOLE_TRUNC = 2 };

// One kind of number: the spin edit's range, step and decimals, the slider's maximum (0: no
// slider; it starts at the minimum) and tick, the suffix, how a typed number is made whole, and the scale between the
// stored and the shown number (the alpha's 255).
struct rPageNumberKind {
  double minimum = 0;
  double maximum = 0;
  double step = 1;
  int32_t decimals = 0;
  int32_t slider_maximum = 0;
  int32_t tick = 5;
  const char* suffix = "";
  ePageWhole whole = WHOLE_KEEP;
  double scale = 1;
};

// ---- the rules, without widgets ----

// Whether a typed number writes the locale's group separator: a comma where the locale writes
// a decimal point ("4,5" in English), a point where it writes a decimal comma ("4.5" in
// German). Such a text is refused, never read with the separator dropped (45). A decimal
// comma in a locale that writes one is its decimal point.
bool page_number_separator_refused(std::u16string_view typed, char16_t decimal_point, char16_t group_separator);
// What the field expects, for its tool tip when it refused a text: "A number from 0 to 999,
// with "." before its decimals, as 4.5" or, without decimals, "A whole number from 0 to 255".
std::string page_number_expected(double minimum, double maximum, int32_t decimals, char decimal_point);

// A number held to [minimum, maximum]; a number that is not finite gives the minimum, an
// infinity its own end.
double page_number_held(double number, double minimum, double maximum);
// A typed number made whole by the kind's rule and held to its range.
double page_number_typed(const rPageNumberKind& kind, double typed);
// The number the spin edit shows for the stored one: scaled, made whole (rounded half to
// even for WHOLE_ROUND and WHOLE_TRUNC alike: a stored number is shown, not truncated), held
// to the range, and at the spin edit's decimals.
double page_number_shown(const rPageNumberKind& kind, double stored);
// The slider's position for a shown number: rounded half to even, held to the slider's
// range, from the kind's minimum to its slider maximum.
int32_t page_slider_position(const rPageNumberKind& kind, double shown);
// What applying a typed number stores: the stored number itself when the typed one is what
// it shows (nothing changes), else the typed number made whole, divided by the scale.
double page_number_to_store(const rPageNumberKind& kind, double stored, double typed);

// ---- the row ----

class TPageNumberRow : public QObject {
public:
  // The spin edit (and the slider, when the kind has one) on the parent, named; the row's
  // slot in the page's delayed apply; updating is the page's updating count.
  TPageNumberRow(QWidget* parent, cDelayedApply& delayed, int32_t& updating, const rPageNumberKind& kind,
                 const char* spin_name, const char* slider_name = nullptr);

  // The spin edit at (x, y), width wide; the slider at (slider_x, slider_y), slider_width
  // wide.
  void Place(int32_t x, int32_t y, int32_t width, int32_t slider_x = 0, int32_t slider_y = 0,
             int32_t slider_width = 0);
  // Another kind (the style number page's kinds share one row); shows nothing.
  void SetKind(const rPageNumberKind& kind);
  const rPageNumberKind& Kind() const { return mKind; }

  // The element's number, asked under the root's lock (the page's apply holds it; Show
  // takes it through root): read and write.
  std::function<double()> stored;
  std::function<void(double number)> store;
  // The root whose lock Show takes around its read; empty or null: none.
  std::function<rSkinObject*()> root;
  // After every move of either control and after an apply: the preview follows.
  std::function<void()> OnMoved;

  // Shows the stored number in both controls, as the page's own update (nothing pending).
  void Show();
  // The shown number in both controls, as the page's own update.
  void ShowNumber(double shown);
  // The spin edit's number, as the user left it (not yet applied).
  double Value() const;
  // The number the apply would store; the element's when nothing would change.
  double ToStore() const;

  // The user's moves, as the controls' signals give them: the spin edit's number (typing
  // or the arrows), the slider's position, and Enter in the spin edit. A text with the
  // locale's group separator is refused (page_number_separator_refused): the spin edit is
  // marked red with a tool tip of what it takes, and Enter or leaving it applies nothing.
  void SpinChanged(double value);
  void SliderMoved(int position);
  void EnterPressed();

  int32_t Slot() const { return mSlot; }
  QDoubleSpinBox* Spin() const { return mSpin; }
  QSlider* Slider() const { return mSlider; }
  void SetEnabled(bool enabled);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // The slot's change, under the root's lock: true when the element's number changed.
  bool Apply();
  // Enter or leaving the spin edit after a refused text: the stored number shown again, the
  // tool tip shown; false when the text was not refused.
  bool RefuseTyped();

  cDelayedApply& mDelayed;
  int32_t& mUpdating;
  rPageNumberKind mKind;
  QDoubleSpinBox* mSpin = nullptr;
  QSlider* mSlider = nullptr;
  int32_t mSlot = -1;
};
