// TEditObjTextAlign: the page of the text alignment command (kind 27), whose entry keeps two
// eAlign bytes inline: the horizontal (keywords[0]) and the vertical (keywords[1]) alignment
// of the text drawn after it. A click stores the option's byte at once and tells the designer
// when the byte changed. A byte outside the table shows the option it falls back to, and
// nothing is written until a click.
//
// Layout (286 x 115): the group " Vertical " with verTop "Top", verCenter "Middle",
// verBottom "Bottom"; the group " Horizontal " with horLeft "Left", horCenter "Center",
// horRight "Right".
#pragma once

#include <cstdint>

#include "designer/pages/edit_obj_base.h"

class QButtonGroup;
class QGroupBox;
class QRadioButton;

// The option a byte ticks, 0 to 2 in the order of the page:
//   vertical:   4 (top) 0, 3 (centre) 1, anything else 2 (bottom)
//   horizontal: 1 (left) 0, 3 (centre) 1, anything else 2 (right)
int32_t text_align_vertical_option(uint8_t align);
int32_t text_align_horizontal_option(uint8_t align);
// The byte an option stores: vertical 4, 3, 5; horizontal 1, 3, 2.
uint8_t text_align_vertical_value(int32_t option);
uint8_t text_align_horizontal_value(int32_t option);

class TEditObjTextAlign : public TEditObjBase {
public:
  explicit TEditObjTextAlign(iPageHost& host);
  ~TEditObjTextAlign() override;

  // The entry's two bytes, horizontal then vertical; null while the entry is no alignment.
  uint8_t* Element() const { return mAlign; }
  // Top, Middle, Bottom and Left, Center, Right by option 0 to 2.
  QRadioButton* Vertical(int32_t option) const;
  QRadioButton* Horizontal(int32_t option) const;
  QGroupBox* VerticalGroup() const { return mVerticalGroup; }
  QGroupBox* HorizontalGroup() const { return mHorizontalGroup; }

protected:
  void FormShow() override;

private:
  void ShowChecks();
  void Clicked(bool vertical, int32_t option);

  uint8_t* mAlign = nullptr;
  QGroupBox* mVerticalGroup = nullptr;
  QGroupBox* mHorizontalGroup = nullptr;
  QButtonGroup* mVertical = nullptr;
  QButtonGroup* mHorizontal = nullptr;
};
