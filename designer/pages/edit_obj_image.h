// TEditObjImage: the page of a bitmap image (element kind 7, rObjImage, "Draw Image"): a
// picture drawn into a box (x, y, width, height, rotation), cut by crop margins, clipped to
// a path element fitted to the box, framed, or fetched from a web address. It edits the
// name (with the "hidden_" and "iftrue_" prefixes), the five values, the clip path, the
// switches and the web address; it loads a JPEG, PNG or JNG file ("Load"), drops the
// picture ("Discard"), fits the crop margins to the box ("Auto Fit"), puts the box on the
// clip path's bounds ("Align") and opens the crop dialog ("Crop", form_edit_crop.h).
//
// A picture file is outside input: image_load_file reads it read-only through the fuzzed
// codecs, refusing a file larger than it opens; anything that fails shows "Can't Load" and
// leaves the picture and its crop as they were. A web address goes to the web image loader
// of the element (qln_commons_url_image.h: http and https only, each fetch bounded in time
// and size).
//
// Layout (286 x 433): "Image Name" imgName and "Discard" imgDiscard; "x" valX1, "y" valY1,
// "width" valX2, "height" valY2, "rotation" valCR; "clip to" clipTo with okClip and
// "Align" btnAlign; "Border" useBorder; "Load" btnLoad, "Auto Fit" btn11, "Crop" btnCrop;
// the switch indCR "Web Camera JPEG Image " over indPanel with "URL:" webURL, "Refresh
// every" useRefresh and valRefresh (seconds); "Source Image is Premultiplied"
// isPremultiply; "Discard After Use" discAfUse.
#pragma once

#include <cstdint>

#include "designer/pages/edit_obj_base.h"
#include "designer/pages/form_edit_crop.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QSpinBox;
class rObjImage;

// ---- the rules, without widgets ----

// "Auto Fit": the margins that leave of a bw x bh picture the part with the proportions of
// an ew x eh box, cut equally from both sides of one direction, so that the part scaled
// evenly covers the box; rounded to the nearest pixel, halves to even. False, with the
// margins untouched, for a picture or a box without width or height.
bool auto_fit_margins(int32_t bw, int32_t bh, double ew, double eh, rCropMargins& margins);

class TEditObjImage : public TEditObjBase {
public:
  explicit TEditObjImage(iPageHost& host);
  ~TEditObjImage() override;

  rObjImage* Element() const { return mElement; }
  TPageNameField& ImgName() const { return *mName; }
  TQLNButton* ImgDiscard() const { return mDiscard; }
  TPageReferenceCombo& ClipTo() const { return *mClip; }
  TQLNButton* BtnAlign() const { return mAlign; }
  QCheckBox* UseBorder() const { return mBorder; }
  TQLNButton* BtnLoad() const { return mLoad; }
  TQLNButton* BtnAutoFit() const { return mAutoFit; }
  TQLNButton* BtnCrop() const { return mCrop; }
  QCheckBox* IndCR() const { return mWebCamera; }
  QGroupBox* IndPanel() const { return mWebPanel; }
  QLineEdit* WebURL() const { return mURL; }
  QCheckBox* UseRefresh() const { return mRefresh; }
  QSpinBox* ValRefresh() const { return mInterval; }
  QCheckBox* IsPremultiply() const { return mPremultiplied; }
  QCheckBox* DiscAfUse() const { return mDiscardAfterUse; }
  // The width and height fields, which the crop dialog writes with "Set Crop Size".
  TPageValueField& WidthField() const { return *mWidth; }
  TPageValueField& HeightField() const { return *mHeight; }

  // "Load": the file question ("Load Image", from path_bimg or the data folder's
  // "Images/"), the wait window, the picture into the element (its crop margins 0).
  void LoadClicked();
  void DiscardClicked();
  // "Auto Fit" on the element's picture (auto_fit_margins); told only when a margin changed.
  void AutoFitClicked();
  // "Align": x, y, width and height from the clip path's bounds and a rotation of 0;
  // nothing when the box is on them already.
  void AlignClicked();
  // "Crop": the crop dialog, modal.
  void CropClicked();
  // The address applied: on Enter always (a new fetch), on leaving only when it differs from
  // the stored one.
  void ApplyAddress(bool always);

protected:
  void FormShow() override;

private:
  void ShowWebPart();
  void FlagClicked(QCheckBox* box);
  void WebCameraClicked();
  void RefreshChanged();
  void ApplyClip();

  rObjImage* mElement = nullptr;
  TPageNameField* mName = nullptr;
  TQLNButton* mDiscard = nullptr;
  TPageValueField* mWidth = nullptr;
  TPageValueField* mHeight = nullptr;
  TPageReferenceCombo* mClip = nullptr;
  TQLNButton* mAlign = nullptr;
  QCheckBox* mBorder = nullptr;
  TQLNButton* mLoad = nullptr;
  TQLNButton* mAutoFit = nullptr;
  TQLNButton* mCrop = nullptr;
  QCheckBox* mWebCamera = nullptr;
  QGroupBox* mWebPanel = nullptr;
  QLineEdit* mURL = nullptr;
  QCheckBox* mRefresh = nullptr;
  QSpinBox* mInterval = nullptr;
  QCheckBox* mPremultiplied = nullptr;
  QCheckBox* mDiscardAfterUse = nullptr;
};
