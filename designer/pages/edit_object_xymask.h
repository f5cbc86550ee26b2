// TEditObjectXYMask: the page of the masked-text objects whose main property is a point
// (kind 42, rObject): the hour number (7), the AM and PM labels (12, 13), the text running
// on a circle (ALARM, 18) and the dial buttons (26 to 33). One form serves them all: a table
// by role says which rows show, what they are called, and what some of them edit.
//
// Layout (286 x 280): "x" valX, "y" valY, "Rotation" valAn; "Scaling X" valScX with okScX and
// "1:1" btSc11; "Scaling Y" valScY with okScY; useBackward; lbText over valText; "Locale"
// textLocale; "radius" valRadius.
//
// The rotation and perspective buttons (27, 29) edit their sizing (scale x), an alternative
// function (the on-path flag), the function text (the mask) and an image (the language
// field, an entry name the element looks up, never a file). The alarm's radius is its space
// value, made "0" by show when missing or empty, unreported.
#pragma once

#include "designer/pages/edit_object_rules.h"

// What a role shows of the page: which rows, and their captions (null: the form's).
struct rXYMaskRole {
  bool angle = false, scale_x = false, scale_y = false, backward = false, text = false, locale = false,
       radius = false;
  bool scale_buttons = false;  // okScX, okScY and "1:1"
  bool image = false;          // the radius row edits the language field as an image name
  const char *angle_caption = nullptr, *scale_x_caption = nullptr, *backward_caption = nullptr,
             *text_caption = nullptr, *radius_caption = nullptr;
};
rXYMaskRole xymask_role(uint8_t role);

class TEditObjectXYMask : public TEditObjectPage {
public:
  explicit TEditObjectXYMask(iPageHost& host);
  ~TEditObjectXYMask() override;

  QCheckBox* UseBackward() const { return mBackward; }
  QLabel* Caption(const char* row) const;
  TQLNButton* OkScX() const { return mOkScX; }
  TQLNButton* OkScY() const { return mOkScY; }

protected:
  void FormShow() override;

private:
  void ApplyRadius(TPageValueField& field);
  void BackwardClicked();

  struct rRow {
    const char* name;
    QLabel* label;
    std::vector<QWidget*> widgets;
  };
  std::vector<rRow> mRows;
  QCheckBox* mBackward = nullptr;
  TQLNButton* mOkScX = nullptr;
  TQLNButton* mOkScY = nullptr;
  TPageValueField* mRadius = nullptr;
  bool mImage = false;
};
