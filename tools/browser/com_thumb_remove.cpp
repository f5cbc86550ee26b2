/*
 * Deletes a fixed list of files one by one as a worker job. The constructor copies the paths out
 * of the list, Run hands the loop to RunGuarded, and a user cancel raises a flag that the loop
 * reads before each file, so files already removed stay removed.
 */
#include "tools/browser/com_thumb_remove.h"

#include <algorithm>
#include <cmath>

#include "framework/core/zef_base_codes.h"
#include "framework/core/zef_base_text.h"
#include "framework/system/zef_platform_file.h"
#include "framework/system/zef_platform_file_name.h"
#include "tools/browser/com_thumb_list.h"

cVLibRemove::cVLibRemove(const rThumbItem* current, const cThumbList& items) {
  for (int32_t i = 1; i <= items.Count(); ++i)
    if (items.Item(i)->selected) mFiles.push_back(items.Item(i)->file_name);
  if (mFiles.empty() && current) mFiles.push_back(current->file_name);
  SetState(JOB_READY);
}

void cVLibRemove::Run(TWorkerThread*) {
  RunGuarded([&] { Remove(); });
}

bool cVLibRemove::Abort(bool user_cancel) {
  if (user_cancel) mUserCancel = true;
  return cWorker::Abort(user_cancel);
}

void cVLibRemove::Remove() {
  const int64_t m = int64_t(mFiles.size());
  for (int64_t n = 1; n <= m; ++n) {
    if (mUserCancel || CheckStop()) raise_error(errRunTime, "");
    // Counts the files already done, not the one in hand: of 4 files the third shows 2 / 0.04 = 50
    // and the last 75.
    const double percent = std::nearbyint(double(n - 1) / (double(m) / 100.0));
    mProgress = int32_t(std::clamp(percent, 0.0, 100.0));
    SetMessage("Library Item: " + int_to_text(NUM_GROUP, 0, n) + " of " + int_to_text(NUM_GROUP, 0, m));
    const std::string& file = mFiles[size_t(n - 1)];
    if (!file_remove(file)) raise_error(errRunTime, "Failed to remove \"" + cFileName(file).NameWithExtension() + "\"");
  }
}
