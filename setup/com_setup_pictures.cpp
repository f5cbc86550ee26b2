/*
 * Registers the compiled-in pictures in one call, from a count and parallel arrays in which one
 * index stands for one picture, and builds the labels' font.
 */
#include "setup/com_setup_pictures.h"

#include <QFont>

#include <cstdint>

#include "framework/core/zef_base_lists.h"

// The pictures compiled in (generated from resources/setup/ by the build).
extern const int32_t cnSetupPictureFileCount;
extern const char* const cnSetupPictureFileNames[];
extern const unsigned char* const cnSetupPictureFileData[];
extern const int64_t cnSetupPictureFileSizes[];

bool setup_pictures_register() {
  return resource_add_table(cnSetupPictureFileCount, cnSetupPictureFileNames, cnSetupPictureFileData,
                            cnSetupPictureFileSizes);
}

QFont setup_arial_pixels(int32_t pixels, bool bold) {
  QFont font(QStringLiteral("Arial"));
  // A size in pixels keeps the labels' height independent of the screen's DPI.
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}
