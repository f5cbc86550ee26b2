// A test of one property page from the page table, on the entry named "me" of a callout
// tool read from mark-up, over the recording host; the page is closed at the end and the
// root's lock must be free then.
//
//   struct CirclePage : page_test::PageOnEntry {};
//   TEST_F(CirclePage, ...) {
//     auto& page = Open<TEditObjCircle>("~{draw_circle <entry;name=me;x=5;y=5;r=4>}");
//     EXPECT_EQ(Field("valR").Text(), "4");
//     EXPECT_NE(Element().find("r=4"), std::string::npos);   // as the document keeps it
//   }
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "designer/pages/edit_obj_base.h"
#include "designer/pages/property_pages.h"
#include "tests/designer/pages/com_recording_page_host.h"
#include "tests/elements/zef_test_elements.h"

namespace page_test {

struct PageOnEntry : ::testing::Test {
  // The page the table makes for "me" (or, with a creator, that page), attached and shown.
  template <class T>
  T& Open(const std::string& entries, tPageCreate create = nullptr) {
    if (page) property_page_close(page);
    tool = tool_from(entries);
    EXPECT_TRUE(tool) << entries;
    entry = tool ? entry_named(tool->List(), "me") : nullptr;
    EXPECT_NE(entry, nullptr) << entries;
    page = create ? create(host) : property_page_create(entry, tool ? tool->List() : nullptr, host);
    EXPECT_NE(dynamic_cast<T*>(page.get()), nullptr) << entries;
    if (tool) host.Attach(*page, *tool, entry);
    page->show();
    return *static_cast<T*>(page.get());
  }
  TPageValueField& Field(const char* name) {
    TPageValueField* field = page->ValueField(name);
    EXPECT_NE(field, nullptr) << name;
    return *field;
  }
  // The element as the document keeps it: its line of mark-up.
  std::string Element() const { return zef_test::line_of(*entry); }
  void TearDown() override {
    if (page) property_page_close(page);
    if (tool) EXPECT_EQ(tool->depth, 0);
  }

  cRecordingPageHost host;
  std::unique_ptr<cCountingTool> tool;
  rDrawEntry* entry = nullptr;
  std::unique_ptr<TEditObjBase> page;
};

}  // namespace page_test
