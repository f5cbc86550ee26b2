// The BMP writer: an image's current bitmap as an uncompressed 24-bit Windows bitmap file.
#pragma once

#include <memory>

#include "framework/raster/zef_bitmaps.h"

// Codes of the unit.
enum : int32_t {
  errBMPError = 299,
};

// Names the unit's codes and hands the others to the base provider.
std::unique_ptr<cExceptionString> bmp_error_string(int32_t code);

// Write-only: Open answers false and reads nothing.
class cImageBMP : public cImage {
  ZEF_KIND(cImageBMP, cImage)

public:
  explicit cImageBMP(tImageProgress callback = nullptr);

  cImage* Clone(bool deep, cImage* target) override;
  bool Open(cFlow* flow) override;
  // Writes Bitmap(0) of the image (a 24-bit or 32-bit format) at the flow's position: file
  // and information headers, then the rows bottom-up as blue, green, red, each padded to
  // a multiple of 4 bytes. The flow must be able to seek back to complete the headers.
  bool SaveFrom(cFlow* flow, cImage* image) override;
};
