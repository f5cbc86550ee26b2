// The file dialog's filters as Qt takes them.
#include "library/panels/com_file_dialog.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FileDialog, FilterPatternsMatchInAnyCase) {
  struct Case {
    std::string filter, expected;
  };
  const Case cases[] = {
      {"Quellon Pictavon Screenshot Composition|*.Screenshot",
       "Quellon Pictavon Screenshot Composition (*.[sS][cC][rR][eE][eE][nN][sS][hH][oO][tT])"},
      {"Images|*.jpg;*.png;", "Images (*.[jJ][pP][gG] *.[pP][nN][gG])"},
      {"Bare caption", "Bare caption"},
      // Several filters: one for each caption and its patterns, as Qt lists them.
      {"PNG|*.png|JPEG|*.jpg;*.jpeg|BMP|*.bmp",
       "PNG (*.[pP][nN][gG]);;JPEG (*.[jJ][pP][gG] *.[jJ][pP][eE][gG]);;BMP (*.[bB][mM][pP])"},
  };
  for (const Case& c : cases) EXPECT_EQ(file_dialog_filter(c.filter), c.expected);
}

}  // namespace
