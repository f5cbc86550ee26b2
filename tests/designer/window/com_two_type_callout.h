// A callout tool whose document offers a second library type, "Callout Parts" (extension
// ".VectorLib-TestParts"), for the tests of a design with two places in the vector library.
#pragma once

#include <memory>
#include <string>

#include "elements/files/com_skins_root.h"
#include "framework/core/zef_base_flow.h"

namespace designer_test {

class cTwoTypeCallout : public rSkinToolText {
public:
  int32_t LibraryTypeCount() override { return 2; }
  uint8_t LibraryType(int32_t index, rLibraryType& type) override {
    if (index != 2) return rSkinToolText::LibraryType(index, type);
    type = {"Callout Parts", ".VectorLib-TestParts",
            "~{ZodiZero <format=\"VectorLib\";type=\"Callout Parts\";version=1.0>}"};
    return '5';
  }
};

// A rectangle in such a callout; null when it does not read.
inline std::shared_ptr<rSkinSingleRoot> two_type_callout() {
  const std::string text =
      "~}\r\n~\\tool@text\\\r\n~<scdx = 250 >~<scdy = 200 >~{initialize}~[tooltext<group>]"
      "~{draw_rectangle <entry;name=b;x=1;y=2;dx=30;dy=40>}~]\r\n~\\\\\r\n";
  auto tool = std::make_shared<cTwoTypeCallout>();
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
  if (!flow.Open() || !tool->LoadFromFlow(&flow)) return nullptr;
  return tool;
}

}  // namespace designer_test
