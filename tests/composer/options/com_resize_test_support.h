// What the resize editors' tests share: the composer recording what a change asks of it,
// and the predefined output sizes as the editors list them, line by line.
#pragma once

#include <string>
#include <vector>

#include "composer/options/com_scene_resize.h"

// The calls in order: "size" (the output size computed), "refit now 100" / "refit 100",
// "sync mark"; the three render requests by name.
class cResizeRecorder : public iSceneRequests, public iOutputSizeCalls {
public:
  std::vector<std::string> calls;
  bool output_view = false;
  void RequestRender(uint32_t, bool, int32_t) override { calls.push_back("render"); }
  void RequestRelayout(bool, int32_t) override { calls.push_back("relayout"); }
  void RequestBackgroundRender(uint32_t, bool, int32_t) override { calls.push_back("background"); }
  void SyncSceneProfile(bool mark) override { calls.push_back(mark ? "sync mark" : "sync"); }
  void RequestRefit(bool now, int32_t delay_ms) override {
    calls.push_back(std::string("refit") + (now ? " now " : " ") + std::to_string(delay_ms));
  }
  void UpdateOutputSize() override { calls.push_back("size"); }
  bool OutputView() const override { return output_view; }
};

inline const std::vector<std::string>& resize_preset_golden() {
  static const std::vector<std::string> golden = {
      "80 x 60  (4:3)", "160 x 120  (4:3)", "320 x 240  (4:3 QVGA)", "640 x 480  (4:3 VGA)",
      "720 x 480  (3:2 NTSC)", "768 x 576  (4:3 PAL)", "800 x 600  (4:3 SVGA)", "854 x 480  (16:9 WVGA)",
      "1024 x 768  (4:3 XGA)", "1280 x 720  (16:9 HD 720)", "1280 x 1024  (5:4 SXGA)", "1440 x 960  (3:2)",
      "1600 x 1200  (4:3 UXGA)", "1920 x 1080  (16:9 HD 1080)", "", "[Ad Rectangles and Pop-Ups]", "",
      "180 x 150  (*Rectangle)", "240 x 400  (Vertical Rectangle)", "250 x 250  (Square Pop-Up)",
      "300 x 100  (3:1 Rectangle)", "300 x 250  (*Medium Rectangle)", "336 x 280  (Large Rectangle)",
      "720 x 300  (Pop-Under)", "", "[Ad Banners and Buttons]", "", "88 x 31  (Micro Bar)", "120 x 60  (Button 2)",
      "120 x 90  (Button 1)", "120 x 240  (Vertical Banner)", "125 x 125  (Square Button)",
      "234 x 60  (Half Banner)", "468 x 60  (Full Banner)", "728 x 90  (*Leaderboard)", "", "[Ad Skyscrapers]", "",
      "120 x 600  (*Skyscraper)", "160 x 600  (Wide Skyscraper)", "300 x 600  (Half Page Ad)",
  };
  return golden;
}
