// The job that copies files into a folder of the annotation tools library (the library
// panes of the composer and the tools designer import items with it), reporting
// "Library Item: n of m" in the progress box.
//
//   cCharStringsList sources; sources.Add("/home/me/Arrow.VectorCalloutTool");
//   auto copy = make_worker<cTLibCopy>(library_folder, &sources);
//   copy->Start(true);     // under the progress box
//
// A source that already is its target (the same file, by identity) is skipped. Each copy
// replaces its target only once complete, so a failed copy keeps the item there was; the
// job stops at the first failure, and what was copied before stays.
#pragma once

#include <string>
#include <string_view>

#include "library/model/com_block_job.h"

class cCharStringsList;

inline constexpr std::string_view cnLibraryCopyCaption = "Library Item: ";

class cTLibCopy : public cBlockJob {
  ZEF_KIND(cTLibCopy, cBlockJob)

public:
  // The sources stay the caller's and must outlive the run.
  cTLibCopy(std::string_view target_folder, const cCharStringsList* sources);

  void Run(TWorkerThread* thread) override;

private:
  void Copy();

  std::string mTargetFolder;
  const cCharStringsList* mSources;
};
