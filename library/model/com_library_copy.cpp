#include "library/model/com_library_copy.h"

#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_lists.h"
#include "framework/core/zef_base_text.h"
#include "framework/system/zef_platform_file.h"

cTLibCopy::cTLibCopy(std::string_view target_folder, const cCharStringsList* sources)
    : cBlockJob(cnLibraryCopyCaption), mTargetFolder(target_folder), mSources(sources) {
  SetState(JOB_READY);
}

void cTLibCopy::Run(TWorkerThread*) {
  RunGuarded([&] { Copy(); });
}

void cTLibCopy::Copy() {
  ResetProgress();
  const int32_t count = mSources ? mSources->Count() : 0;
  for (int32_t n = 1; n <= count; ++n) {
    if (!Progress(n, count)) raise_error(errRunTime, "");
    const std::string source(cCharStringsList::Text(mSources->At(n)));
    const size_t slash = source.find_last_of('/');
    const std::string target =
        path_add_slash(mTargetFolder) + (slash == std::string::npos ? source : source.substr(slash + 1));
    // The same file by identity (a link, a hard link, or the name itself) is not copied
    // onto itself: the copy refuses it before it writes anything, and only then is the
    // identity looked up, so a file copied pays for no lookups of its own.
    if (source == target) continue;
    if (!file_copy(source, target, cnFileOverwrite) && !file_same(source, target))
      raise_error(errRunTime, "Failed to copy \"" + source + "\" (not enough disc space ?)");
  }
}
