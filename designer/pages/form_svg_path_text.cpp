/*
 * Turns typed SVG path data and an optional matrix into path entries for the caller of a dialog.
 * Two state machines, svg_matrix_text_read and cSvgPathText, read the texts one character at a
 * time; the second hands whole commands to cSVGPathReader, which works on the vertices of a cPath.
 * svg_path_entries_build then folds matrix, move and scale into one matrix and appends the
 * vertices to the entries through it. ApplyClicked runs these steps in that order and closes the
 * dialog only when all succeed; when the path fails, it empties the entries and sets the caret
 * from the place the reader recorded.
 */
#include "designer/pages/form_svg_path_text.h"

#include <QCheckBox>
#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <agg_bounding_rect.h>
#include <agg_path_storage.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "controls/dialogs/qln_form_dlg.h"
#include "controls/scenes/qln_commons.h"
#include "controls/scenes/qln_shell.h"
#include "controls/widgets/qln_heading.h"
#include "elements/kinds/com_skins_path.h"
#include "elements/model/com_skins_object.h"
#include "framework/core/zef_base_text.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/vector/zef_svg_path.h"
#include "platform/zef_platform_qt.h"

// ---- the matrix ----

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool svg_matrix_text_read(std::string_view text, rAffineMatrix& matrix) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) {
    matrix = affine_identity();
    return true;
  }
  enum { BEFORE, NUMBER, AFTER_COMMA } state = BEFORE;
  std::vector<double> numbers;
  std::string number;
  for (const char c : text) {
    switch (state) {
      case BEFORE:
        if (c == '-' || is_digit(c)) {
          number.assign(1, c);
          state = NUMBER;
        }
        break;
      case NUMBER:
        if (c == ' ') break;
        if (c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e' || is_digit(c)) {
          number += c;
        } else if (c == ',') {
          numbers.push_back(text_to_float(number, TYPE_DOUBLE_RANGE, 0));
          state = AFTER_COMMA;
        } else {
          return false;
        }
        break;
      case AFTER_COMMA:
        if (c == ' ') break;
        // A seventh number, or anything but "-" or a digit, fails.
        if (numbers.size() >= 6 || !(c == '-' || is_digit(c))) return false;
        number.assign(1, c);
        state = NUMBER;
        break;
    }
  }
  // A number is stored when the comma after it arrives, so the sixth is still pending here:
  // "1,0,0,1,10,20" leaves 1, 0, 0, 1, 10 in numbers and "20" in number. BEFORE means no number
  // was found, AFTER_COMMA that the text ended in a comma. The caller's matrix is left untouched
  // on failure.
  if (state != NUMBER || numbers.size() != 5) return false;
  numbers.push_back(text_to_float(number, TYPE_DOUBLE_RANGE, 0));
  matrix = {numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]};
  return true;
}

// ---- the path ----

namespace {

bool is_command(char c) {
  switch (c) {
    case 'M': case 'L': case 'H': case 'V': case 'C': case 'S': case 'Q': case 'T': case 'A': case 'Z':
    case 'm': case 'l': case 'h': case 'v': case 'c': case 's': case 'q': case 't': case 'a': case 'z':
      return true;
    default:
      return false;
  }
}

bool is_separator(char c) { return c == ' ' || c == '\t' || c == ','; }

// The reading of one text: where it stands, the number it collects and the command whose
// numbers those are.
class cSvgPathText {
public:
  // The reader is bound to the vertices of the caller's path, so the path must outlive this
  // object.
  explicit cSvgPathText(cPath& path) : mPath(path), mReader(path.Vertices()) {}

  bool Read(std::string_view text, rSvgTextPlace& place) {
    const bool read = ReadAll(text);
    // Called after a failed reading too, since the commands run before the fault have already
    // changed the vertices.
    mPath.Changed();
    place = mPlace;
    return read;
  }

private:
  // The order matters: ReadAll takes every state from INTEGER on as being inside a number, so a
  // new state outside numbers belongs before INTEGER.
  enum eState : uint8_t { START, BETWEEN, INTEGER, FRACTION, EXPONENT_SIGN, EXPONENT_DIGITS };

  bool ReadAll(std::string_view text) {
    mPlace = {1, 0};
    for (const char c : text) {
      // Lines are read as one text: a line end separates nothing.
      if (c == '\n') {
        ++mPlace.line;
        // The next character counts itself before Step sees it, so the first one of a line is
        // column 1.
        mPlace.column = 0;
        continue;
      }
      if (c == '\r') continue;
      ++mPlace.column;
      if (!Step(c)) return false;
    }
    // The end: just after the last character.
    ++mPlace.column;
    // No separator or letter follows the last number and the last command, so both are finished
    // here. A text of separators alone never sets mCommand and succeeds without vertices.
    if (mState >= INTEGER && !EndNumber()) return false;
    return mCommand == 0 || Run();
  }

  bool Step(char c) {
    switch (mState) {
      case START:
        if (is_separator(c)) return true;
        if (!is_command(c)) return false;
        mCommand = c;
        mState = BETWEEN;
        return true;
      case BETWEEN:
        if (is_separator(c)) return true;
        if (c == '-' || is_digit(c)) return StartNumber(c);
        if (is_command(c)) return NextCommand(c);
        return false;
      case INTEGER:
        if (is_digit(c)) return Collect(c, INTEGER);
        if (c == '.') return Collect(c, FRACTION);
        return Ending(c);
      case FRACTION:
        if (is_digit(c)) return Collect(c, FRACTION);
        // A second point splits the number: "1.5.5" stores 1.5 and goes on with "0.". The added 0
        // counts as a digit, so the new number is valid even if nothing follows its point.
        if (c == '.') return EndNumber() && StartNumber('0') && Collect('.', FRACTION);
        if (c == 'e' || c == 'E') return Collect(c, EXPONENT_SIGN);
        return Ending(c);
      case EXPONENT_SIGN:
        // A sign is the only way on. A separator or command letter goes to Ending but fails in
        // EndNumber, as no digit has been added since the "e".
        if (c == '+' || c == '-') return Collect(c, EXPONENT_DIGITS);
        if (is_separator(c) || is_command(c)) return Ending(c);
        return false;
      case EXPONENT_DIGITS:
        if (is_digit(c)) return Collect(c, EXPONENT_DIGITS);
        return Ending(c);
    }
    return false;
  }

  // What ends a number the same way in every state of one: a separator, a sign (which
  // starts the next number) or a command letter; anything else fails.
  bool Ending(char c) {
    if (is_separator(c)) {
      if (!EndNumber()) return false;
      mState = BETWEEN;
      return true;
    }
    // A plus is dropped rather than collected: "10+5" stores 10 and starts an empty number that
    // then takes the 5. With no digit after it, EndNumber refuses that empty number.
    if (c == '+' || c == '-') return EndNumber() && StartNumber(c == '-' ? '-' : 0);
    if (is_command(c)) return EndNumber() && NextCommand(c);
    return false;
  }

  bool StartNumber(char first) {
    mNumber.clear();
    mDigits = 0;
    mState = INTEGER;
    return first == 0 || Collect(first, INTEGER);
  }

  bool Collect(char c, eState state) {
    mNumber += c;
    if (is_digit(c)) ++mDigits;
    // Remembers the digit count at the "e", for EndNumber to compare. "1.5e-3" has 2 digits here
    // and 3 at its end, so it passes; "1.5e-" still has 2 and fails.
    if (state == EXPONENT_SIGN) mDigitsBeforeExponent = mDigits;
    mState = state;
    return true;
  }

  // A number needs a digit, and one in its exponent when it has one.
  bool EndNumber() {
    const bool exponent = mState == EXPONENT_SIGN || mState == EXPONENT_DIGITS;
    if (mDigits == 0 || (exponent && mDigits == mDigitsBeforeExponent)) return false;
    mReader.Args().push_back(text_to_float(mNumber, TYPE_DOUBLE_RANGE, 0));
    mNumber.clear();
    mState = BETWEEN;
    return true;
  }

  // A command runs only when the next letter shows that its numbers are complete: in "M 0 0 L 5 5"
  // the L runs the M, and ReadAll runs the L at the end.
  bool NextCommand(char c) {
    if (!Run()) return false;
    mCommand = c;
    mState = BETWEEN;
    return true;
  }

  // The current command on the numbers collected for it.
  bool Run() {
    if ((mCommand == 'Z' || mCommand == 'z') && !mReader.Args().empty()) return false;
    // An exception from the reader becomes an ordinary refusal, so it does not escape through the
    // dialog's click handler.
    try {
      mReader.PathCommand(mCommand);
    } catch (const std::exception&) {
      return false;
    }
    return true;
  }

  cPath& mPath;
  cSVGPathReader mReader;
  rSvgTextPlace mPlace;
  eState mState = START;
  char mCommand = 0;
  std::string mNumber;
  int32_t mDigits = 0;
  int32_t mDigitsBeforeExponent = 0;
};

}  // namespace

bool svg_path_text_read(std::string_view text, cPath& path, rSvgTextPlace& place) {
  cSvgPathText reading(path);
  return reading.Read(text, place);
}

double svg_fit_scale(double width, double height, double design_size) {
  // Written as a negated comparison so that NaN gives 1 as well as zero and negative sizes.
  if (!(design_size > 0)) return 1;
  // The smaller factor makes both sides fit: a 200 by 100 box in a design size of 50 gives
  // min(0.25, 0.5) = 0.25, so 50 by 25.
  if (width > 0 && height > 0) return std::min(design_size / width, design_size / height);
  if (width > 0) return design_size / width;
  if (height > 0) return design_size / height;
  return 1;
}

bool svg_path_entries_build(const cPath& path, const rSvgPathPlacement& placement, rSkinObject* root,
                            const cDrawEntries* list, cPathEntries& entries) {
  entries.Clear();
  // A copy, so the move and the scale below never reach the caller's matrix.
  rAffineMatrix matrix = placement.matrix ? *placement.matrix : affine_identity();
  // The box of every vertex, control points included, before the matrix.
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // A path without vertices has no box; the move and the scale are then skipped.
  if (agg::bounding_rect_single(path.Vertices(), 0, &x1, &y1, &x2, &y2)) {
    // The move comes before the scale so that it is in unscaled units. Without a placement matrix,
    // a box from (10, 20) to (210, 120) is moved by (-10, -20), then scaled by 0.25 for a design
    // size of 50.
    if (!placement.keep_position) matrix_translate(matrix, -x1, -y1);
    if (placement.fit) {
      const double factor = svg_fit_scale(x2 - x1, y2 - y1, placement.design_size);
      matrix_scale(matrix, factor, factor);
    }
  }
  return path_entries_append_vertices(entries, path, &matrix, root, list);
}

// ---- the dialog ----

namespace {

constexpr int32_t cnClientWidth = 524, cnClientHeight = 275;
constexpr int32_t cnLeastWidth = 410, cnLeastHeight = 220;

QPoint centre_of(const QWidget* owner) {
  if (owner) return owner->frameGeometry().center();
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry().center() : QPoint(0, 0);
}

}  // namespace

// Only -1 for both left and top asks for centring; a single -1 is an ordinary coordinate.
TFormSvgPathText::TFormSvgPathText(QWidget* owner, const cDrawEntries* list, rSkinObject* root,
                                   cPathEntries* entries, int32_t left, int32_t top)
    : TFormEditTextBase(owner, left == -1 && top == -1 ? centre_of(owner).x() : left,
                        left == -1 && top == -1 ? centre_of(owner).y() : top, left == -1 && top == -1, false),
      mList(list),
      mRoot(root),
      mEntries(entries) {
  mApplyOnF2 = false;
  setObjectName("FormSvgPathText");
  // Build comes before the calls below that use the heading, the buttons and the memo, and after
  // the initialiser list has set mRoot, which AddBelowMemo reads.
  Build();
  setWindowTitle(qstring_from_text(gAppTitle));
  Heading()->SetCaptionText("SVG Path");
  ApplyButton()->setText("Add");
  ApplyButton()->setObjectName("textApply");
  CancelButton()->setObjectName("textCancel");
  Memo()->setObjectName("Memo1");
  QFont face("Arial");
  face.setPixelSize(14);
  Memo()->setFont(face);
  Memo()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setMinimumSize(cnLeastWidth, cnLeastHeight);
  resize(cnClientWidth, cnClientHeight);
}

TFormSvgPathText::~TFormSvgPathText() = default;

void TFormSvgPathText::AddBelowMemo(QVBoxLayout* layout) {
  auto* row = new QHBoxLayout();
  row->setSpacing(6);
  auto* label = new QLabel("Apply Matrix", this);
  mMatrix = new QLineEdit(this);
  mMatrix->setObjectName("matrix");
  label->setBuddy(mMatrix);
  row->addWidget(label);
  row->addWidget(mMatrix, 1);
  layout->addLayout(row);
  auto* switches = new QHBoxLayout();
  mFitPath = new QCheckBox("Fit path to the design area", this);
  mFitPath->setObjectName("fitPath");
  // Only a root designed at a size can fit a path into it; no tool root has one.
  mFitPath->setVisible(mRoot && mRoot->DesignSize() > 0);
  mKeepPos = new QCheckBox("Keep path position", this);
  mKeepPos->setObjectName("keepPos");
  switches->addWidget(mFitPath);
  switches->addWidget(mKeepPos);
  switches->addStretch(1);
  layout->addLayout(switches);
}

// Only the memo is cleared here; this override leaves the matrix and the two switches as they were
// at the last showing.
void TFormSvgPathText::showEvent(QShowEvent* event) {
  // Shown by its caller, not brought back from an icon: a fresh text.
  if (!event->spontaneous()) Memo()->clear();
  TFormEditTextBase::showEvent(event);
}

void TFormSvgPathText::Refuse(const std::string& text) {
  const rMessageBoxOptions box{.kind = 2, .title = "Can't Add", .text = text, .buttons = DLG_BIT_OK,
                               .width = 380, .height = 230, .owner_form = this, .position = PLACE_CENTER};
  // The result of either box is ignored, as OK is the only button.
  if (message)
    message(box);
  else
    message_box(box);
}

void TFormSvgPathText::ApplyClicked() {
  rAffineMatrix matrix;
  if (!svg_matrix_text_read(text_from_qstring(mMatrix->text()), matrix)) {
    Refuse("There is a problem with parsing the matrix definition.~(p)Please, enter six matrix values separated by "
           "commas.");
    return;
  }
  // The text's characters as they stand: anything outside ASCII stops the reading there.
  const QByteArray text = Memo()->toPlainText().toUtf8();
  cPath path;
  rSvgTextPlace place;
  // isHidden follows the explicit setVisible of AddBelowMemo, whereas isVisible would also depend
  // on the window being shown. The placement points at the local matrix, so it must not be kept
  // beyond this call.
  const rSvgPathPlacement placement{.matrix = matrix_is_identity(matrix) ? nullptr : &matrix,
                                    .keep_position = mKeepPos->isChecked(),
                                    .fit = !mFitPath->isHidden() && mFitPath->isChecked(),
                                    .design_size = mRoot ? mRoot->DesignSize() : 0};
  // The order of the conditions matters: the reading fills path and place before the entries are
  // built. If the building fails after a full reading, place is just past the last character and
  // the caret goes to the end.
  if (svg_path_text_read(std::string_view(text.constData(), size_t(text.size())), path, place) && mEntries &&
      svg_path_entries_build(path, placement, mRoot, mList, *mEntries)) {
    done(cnResultOk);
    return;
  }
  // A failed build may have appended some entries already; the caller must not find half a path.
  if (mEntries) mEntries->Clear();
  Refuse("There is a problem with reading the entered SVG Path.~(p)Please check, if the SVG Path data forms a "
         "proper SVG syntax.");
  Memo()->setFocus(Qt::OtherFocusReason);
  QTextCursor caret = Memo()->textCursor();
  const QTextBlock line = Memo()->document()->findBlockByNumber(place.line - 1);
  // Columns count UTF-8 bytes, but reading stops at the first byte outside ASCII, so up to there
  // they equal the memo's characters. In "L 5 x" the fault is at column 5, which puts the caret at
  // offset 4, before the x. The clamp keeps it within the line, whose length includes the line
  // end.
  if (line.isValid()) caret.setPosition(line.position() + std::clamp(place.column - 1, 0, line.length() - 1));
  Memo()->setTextCursor(caret);
  Memo()->ensureCursorVisible();
}
