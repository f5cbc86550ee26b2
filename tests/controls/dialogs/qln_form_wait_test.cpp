/*
 * Checks the wait window as it stands right after wait_window_show returns: visible, fixed flags
 * and size, title, heading text and place on the screen.
 */
#include "controls/dialogs/qln_form_wait.h"

#include <gtest/gtest.h>

#include "controls/scenes/qln_commons.h"
#include "controls/widgets/qln_heading.h"
#include "tests/controls/qln_test_scenes.h"

using namespace qln_test;

TEST(WaitWindow, ShowsAtOnceOnTopCentredWithTheMessage) {
  std::unique_ptr<TFormWait> wait = wait_window_show("    Saving Selected Image ... ", nullptr);
  ASSERT_TRUE(wait);
  EXPECT_TRUE(wait->isVisible());
  EXPECT_TRUE(wait->windowFlags() & Qt::WindowStaysOnTopHint);
  // Qt::Tool is several bits and shares one with every Qt::Window, so a nonzero AND would prove
  // nothing; the comparison asks for all of them.
  EXPECT_TRUE((wait->windowFlags() & Qt::Tool) == Qt::Tool);
  EXPECT_FALSE(wait->windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint));
  EXPECT_EQ(wait->size(), QSize(400, 42));
  EXPECT_EQ(wait->windowTitle().toStdString(), "Wait Please ...");
  EXPECT_EQ(wait->Heading()->HeadingScene().caption_text, "    Saving Selected Image ... ");
  const rMonitorLayout layout = monitors_current();
  const QRect frame = wait->frameGeometry();
  EXPECT_NEAR(frame.center().x(), layout.screen_width / 2, 3);
  EXPECT_NEAR(frame.center().y(), layout.screen_height / 2, 3);
}
