// A composer that takes every request of the option windows and does nothing, for tests of
// the windows' keys and looks rather than of what they ask.
#pragma once

#include "composer/options/com_scene_resize.h"
#include "composer/options/com_scene_watermark.h"

class cQuietComposer : public iSceneRequests, public iOutputSizeCalls, public iWatermarkRequests {
public:
  void RequestRender(uint32_t, bool, int32_t) override {}
  void RequestRelayout(bool, int32_t) override {}
  void RequestBackgroundRender(uint32_t, bool, int32_t) override {}
  void SyncSceneProfile(bool) override {}
  void RequestRefit(bool, int32_t) override {}
  void UpdateOutputSize() override {}
  bool OutputView() const override { return false; }
  void RequestWatermarkRender(bool, int32_t) override {}
  void RequestWatermarkRefit(bool, int32_t) override {}
};
