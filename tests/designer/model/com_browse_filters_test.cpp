// The browse pane's filter rows in the menu's order, and the row a stored index chooses.
#include "designer/model/com_browse_filters.h"

#include <gtest/gtest.h>

namespace {

// Pins the filter table row by row, then checks that a stored index counts from one and that zero
// or a negative index falls back to the catch-all row.
TEST(BrowseFilters, TheRowsAndTheRowAnIndexChooses) {
  struct rRow {
    char kind;
    uint8_t subtype;
    const char* caption;
  };
  const rRow rows[] = {{'5', 0, "Callouts"}, {'7', 1, "Lines"}, {'7', 2, "Ellipses"},   {'7', 3, "Rectangles"},
                       {'7', 4, "Shapes"},   {'7', 5, "Text"},  {'6', 0, "Magnifiers"}, {0, 0, "All Tools"}};
  // Has to stop the test on a mismatch, since the loop below runs to the size of cnBrowseFilters
  // and indexes rows with it.
  ASSERT_EQ(std::size(rows), cnBrowseFilters.size());
  for (size_t i = 0; i < cnBrowseFilters.size(); ++i) {
    SCOPED_TRACE(rows[i].caption);
    EXPECT_EQ(cnBrowseFilters[i].kind, rows[i].kind);
    EXPECT_EQ(cnBrowseFilters[i].subtype, rows[i].subtype);
    EXPECT_EQ(cnBrowseFilters[i].caption, rows[i].caption);
  }
  struct rIndex {
    int32_t index;
    const char* caption;
  };
  // Index 1 gives rows[0], Callouts, and 8 gives rows[7].
  for (const rIndex& c : {rIndex{-1, "All Tools"}, rIndex{0, "All Tools"}, rIndex{1, "Callouts"}, rIndex{7, "Magnifiers"},
                          rIndex{8, "All Tools"}}) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(browse_filter(c.index).caption, c.caption);
  }
}

}  // namespace
