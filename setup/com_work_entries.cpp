/*
 * Appends, joins and clears log lines under one lock; Text copies them and lowers the flag in a
 * single hold, so a line added later raises it again.
 */
#include "setup/com_work_entries.h"

void cWorkEntries::Add(std::string_view text) {
  std::lock_guard<std::mutex> hold(mLock);
  mLines.emplace_back(text);
  mChanged = true;
}

std::string cWorkEntries::Text() {
  std::string text;
  {
    std::lock_guard<std::mutex> hold(mLock);
    for (const std::string& line : mLines) text += line;
    mChanged = false;
  }
  return text + "~(p)";
}

void cWorkEntries::Clear() {
  std::lock_guard<std::mutex> hold(mLock);
  mLines.clear();
  mChanged = true;
}

int32_t cWorkEntries::Count() const {
  std::lock_guard<std::mutex> hold(mLock);
  return int32_t(mLines.size());
}
