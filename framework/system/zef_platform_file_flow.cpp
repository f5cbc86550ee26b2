/*
 * Runs stream calls on one disk file by handing each to a file function on mFile and raising an
 * error when that function refuses. Bodies given to zef_guarded may raise freely: the caller gets
 * the failure value passed beside them. A flow is named while closed, opened in one of five ways,
 * used, then ended by Close, Commit or destruction. Transfers, edits and copies share mLastIO and
 * reset it first, so LastIO describes the latest of them even when it was refused. Two free
 * functions at the end open a file for reading by name and test a name's extension.
 */
#include "framework/system/zef_platform_file_flow.h"

#include <algorithm>
#include <limits>
#include <new>

#include "framework/core/zef_base_lists.h"
#include "framework/core/zef_base_text.h"
#include "framework/system/zef_platform_file_name.h"

// mName is allocated even when no name is given, so FileName() and the later checks can
// dereference it without a test. If AssignName refuses the name, the flow stays unnamed but keeps
// the mode set here.
cFileFlow::cFileFlow(std::string_view name, int32_t mode) : mName(std::make_unique<cFileName>()), mMode(mode) {
  if (!name.empty()) AssignName(name, mode);
}

cFileFlow::cFileFlow(const cFileName* name, int32_t mode) : mName(std::make_unique<cFileName>()), mMode(mode) {
  if (!name) return;
  // A name that is blank after trimming leaves the flow unnamed without an error, whereas a direct
  // AssignFileName refuses only a truly empty one.
  if (!trim(name->FullName()).empty()) AssignFileName(name, mode);
}

cFileFlow::~cFileFlow() {
  // A temporary file that was never committed goes with the flow.
  if (IsOpened()) file_close(mFile);
}

// ---- naming ----

bool cFileFlow::AssignName(std::string_view name, int32_t mode) {
  return zef_guarded(this, false, [&] {
    if (IsOpened()) raise_error(errInvariant, "{IsOpened}");
    // The trimmed text serves this test alone; the name is stored as given, with any trailing
    // blanks.
    if (trim_right(name).empty()) raise_contract_error(errPreCondition, "{fn = \"\"}");
    if (!mName->Assign(name)) raise_error(errZEFCall, "{mName.Assign}");
    // Set only after the name was accepted, so a refused call keeps the old mode.
    mMode = mode;
    return true;
  });
}

bool cFileFlow::AssignFileName(const cFileName* name, int32_t mode) {
  return zef_guarded(this, false, [&] {
    if (IsOpened()) raise_error(errInvariant, "{IsOpened}");
    if (!name) raise_contract_error(errPreCondition, "{fn = NIL}");
    if (name->FullName().empty()) raise_contract_error(errPreCondition, "{fn.FullName = \"\"}");
    if (!mName->Assign(name->FullName())) raise_error(errZEFCall, "{mName.Assign}");
    mMode = mode;
    return true;
  });
}

// ---- opening ----

void cFileFlow::FileStep(bool done, const char* tag) {
  // Raising leaves the caller's lambda, so the partial count must be stored before it. If
  // file_write fails after moving 40 of 100 bytes, LastIO then answers 40.
  if (done) return;
  mLastIO = mFile.moved;
  raise_error(errZEFCall, tag);
}

void cFileFlow::RequireOpen() {
  if (!IsOpened()) raise_error(errInvariant, "{not IsOpened}");
}

// A second opening call on an open flow ends here, before mFile is touched, so the handle already
// held is not overwritten.
void cFileFlow::RequireClosedAndNamed() {
  if (IsOpened()) raise_error(errInvariant, "{IsOpened}");
  if (mName->FullName().empty()) raise_contract_error(errPreCondition, "{not Assigned}");
}

bool cFileFlow::Open() {
  return zef_guarded(this, false, [&] {
    RequireClosedAndNamed();
    if (!file_open_fn(mFile, mName.get(), mMode)) raise_error(errZEFCall, "{file_open}");
    // The opening calls set -1, meaning no transfer yet, which LastIO reports as 0.
    mLastIO = -1;
    return true;
  });
}

bool cFileFlow::Append() {
  return zef_guarded(this, false, [&] {
    RequireClosedAndNamed();
    if (!IsWritable()) raise_error(errInvariant, "{not IsWritable}");
    if (!IsScalable()) raise_error(errInvariant, "{not IsScalable}");
    if (!file_open_fn(mFile, mName.get(), mMode)) raise_error(errZEFCall, "{file_open}");
    mLastIO = -1;
    // Opening alone does not choose the position; this seek makes the first write land behind the
    // existing bytes.
    if (!file_seek(mFile, cnFileOffsEOF)) raise_error(errZEFCall, "{file_seek(cnFileOffsEOF)}");
    return true;
  });
}

bool cFileFlow::Rewrite() {
  return zef_guarded(this, false, [&] {
    RequireClosedAndNamed();
    if (!IsWritable()) raise_error(errInvariant, "{not IsWritable}");
    // The overwrite flag lets an existing file be emptied in place, so its old content is gone at
    // once. RewriteTemporary is the way to keep it until the new content is complete.
    if (!file_create_fn(mFile, mName.get(), cnFileOverwrite)) raise_error(errZEFCall, "{file_create}");
    mLastIO = -1;
    return true;
  });
}

bool cFileFlow::CreateNew(int32_t flags) {
  return zef_guarded(this, false, [&] {
    RequireClosedAndNamed();
    if (!IsWritable()) raise_error(errInvariant, "{not IsWritable}");
    // The overwrite bit is masked out, so even a caller that passes it cannot truncate an existing
    // file through this method.
    if (!file_create_fn(mFile, mName.get(), flags & ~cnFileOverwrite)) {
      // mFile.last_error tells a taken name from other failures and must be read before another
      // file call changes it.
      if (mFile.last_error == errInvariant) raise_error(errInvariant, "{file_exists(fn )}");
      raise_error(errZEFCall, "{file_create}");
    }
    mLastIO = -1;
    return true;
  });
}

bool cFileFlow::RewriteTemporary() {
  return zef_guarded(this, false, [&] {
    RequireClosedAndNamed();
    if (!IsWritable()) raise_error(errInvariant, "{not IsWritable}");
    // Takes the name's text rather than the name object. Commit later recognises this way of
    // opening by a non-empty mFile.target.
    if (!file_create_temporary(mFile, mName->FullName())) raise_error(errZEFCall, "{file_create_temporary}");
    mLastIO = -1;
    return true;
  });
}

bool cFileFlow::Commit() {
  return zef_guarded(this, false, [&] {
    RequireOpen();
    // Refuses a flow opened by another method, which has no temporary file to put in place. The
    // flow stays open, so Close can still end it.
    if (mFile.target.empty()) raise_error(errInvariant, "{not RewriteTemporary}");
    mCopyBuffer.reset();
    if (!file_commit_temporary(mFile)) raise_error(errZEFCall, "{file_commit_temporary}");
    return true;
  });
}

bool cFileFlow::Close() {
  return zef_guarded(this, false, [&] {
    if (!IsOpened()) raise_error(errInvariant, "{not IsOpened}");
    // The block buffer lives no longer than the open file; the next copy allocates it again
    // through CopyBuffer.
    mCopyBuffer.reset();
    if (!file_close(mFile)) raise_error(errZEFCall, "{file_close}");
    return true;
  });
}

cFlow* cFileFlow::Clone() {
  // The lambda needs its written return type, since it only raises and has no return statement to
  // deduce one from.
  return zef_guarded(this, static_cast<cFlow*>(nullptr), [&]() -> cFlow* {
    raise_error(errInvariant, "{cFileFlow.Clone}");
  });
}

// ---- queries ----

int64_t cFileFlow::Size() {
  return zef_guarded(this, int64_t(-1), [&] {
    RequireOpen();
    const int64_t size = file_size(mFile);
    // Failure is read from last_error and not from the returned number. Curr and Eof do the same;
    // for Eof the result alone could not show an error.
    if (mFile.last_error != errNone) raise_error(errZEFCall, "{file_size}");
    return size;
  });
}

int64_t cFileFlow::Curr() {
  return zef_guarded(this, int64_t(-1), [&] {
    RequireOpen();
    const int64_t position = file_offs(mFile);
    if (mFile.last_error != errNone) raise_error(errZEFCall, "{file_offs}");
    return position;
  });
}

bool cFileFlow::Eof() {
  return zef_guarded(this, false, [&] {
    RequireOpen();
    const bool at_end = file_eof(mFile);
    if (mFile.last_error != errNone) raise_error(errZEFCall, "{file_eof}");
    return at_end;
  });
}

bool cFileFlow::Seek(int64_t offset) {
  return zef_guarded(this, false, [&] {
    RequireOpen();
    if (!file_seek(mFile, offset)) raise_error(errZEFCall, "{file_seek}");
    return true;
  });
}

// ---- transfers ----

bool cFileFlow::Read(void* buffer, int32_t size) {
  return zef_guarded(this, false, [&] {
    // Cleared before the checks, so a refused read reports 0 bytes and not the count of an earlier
    // call.
    mLastIO = 0;
    RequireOpen();
    if (!IsReadable()) raise_error(errInvariant, "{not IsReadable}");
    FileStep(file_read(mFile, buffer, size), "{file_read}");
    mLastIO = size;
    return true;
  });
}

bool cFileFlow::Write(const void* buffer, int32_t size) {
  return zef_guarded(this, false, [&] {
    mLastIO = 0;
    RequireOpen();
    if (!IsWritable()) raise_error(errInvariant, "{not IsWritable}");
    // In this class IsScalable equals IsWritable, so after the test above this can refuse only if
    // a derived class overrides it. Then a write of 20 bytes at position 90 of a 100-byte file
    // fails before anything is written.
    if (!IsScalable() && Curr() + size > Size()) raise_error(errInvariant, "{not IsScalable}");
    FileStep(file_write(mFile, buffer, size), "{file_write}");
    mLastIO = size;
    return true;
  });
}

// ---- edits ----

bool cFileFlow::Insert(int64_t offset, int32_t size) {
  return zef_guarded(this, false, [&] {
    mLastIO = 0;
    RequireOpen();
    if (!IsScalable()) raise_error(errInvariant, "{not IsScalable}");
    if (!IsWritable()) raise_error(errInvariant, "{not IsWritable}");
    // The end is resolved before the insertion moves it. Inserting 20 bytes at the end of a
    // 100-byte file gives target 100, the start of the gap; seeking to the end afterwards would
    // give 120.
    const int64_t target = offset == cnFileOffsEOF ? file_size(mFile) : offset;
    FileStep(file_insert(mFile, offset, size), "{file_insert}");
    mLastIO = size;
    // The position stands at the start of the new gap.
    if (!file_seek(mFile, target)) raise_error(errZEFCall, "{file_seek}");
    return true;
  });
}

bool cFileFlow::Delete(int64_t offset, int32_t size) {
  return zef_guarded(this, false, [&] {
    mLastIO = 0;
    RequireOpen();
    if (!IsScalable()) raise_error(errInvariant, "{not IsScalable}");
    if (!IsWritable()) raise_error(errInvariant, "{not IsWritable}");
    FileStep(file_delete(mFile, offset, size), "{file_delete}");
    mLastIO = size;
    // The bytes that followed the deleted range now begin at offset, and the position is left
    // there.
    if (!file_seek(mFile, offset)) raise_error(errZEFCall, "{file_seek}");
    return true;
  });
}

bool cFileFlow::Crop(int64_t size) {
  return zef_guarded(this, false, [&] {
    mLastIO = 0;
    RequireOpen();
    if (!IsScalable()) raise_error(errInvariant, "{not IsScalable}");
    // The argument is the number of bytes to cut from the end, not the size to keep; SetSize
    // relies on this when it passes old size minus new size.
    FileStep(file_crop(mFile, size), "{file_crop}");
    mLastIO = size;
    if (!file_seek(mFile, cnFileOffsEOF)) raise_error(errZEFCall, "{file_seek}");
    return true;
  });
}

bool cFileFlow::SetSize(int64_t size) {
  return zef_guarded(this, false, [&] {
    mLastIO = 0;
    RequireOpen();
    if (!IsScalable()) raise_error(errInvariant, "{not IsScalable}");
    if (size < 0) raise_contract_error(errPreCondition, "{sz<0}");
    const int64_t old_size = file_size(mFile);
    if (old_size < 0) raise_error(errZEFCall, "{file_size}");
    // The difference keeps all 64 bits: files pass 2 GiB.
    const int64_t difference = size - old_size;
    // Going from 100 to 150 bytes inserts 50 at the end, and going from 150 to 100 crops 50. An
    // equal size changes nothing in the file, leaves LastIO at 0 and still moves the position to
    // 0.
    if (difference > 0) {
      if (!IsWritable()) raise_error(errInvariant, "{not IsWritable}");
      FileStep(file_insert(mFile, cnFileOffsEOF, difference), "{file_insert}");
    } else if (difference < 0) {
      FileStep(file_crop(mFile, -difference), "{file_crop}");
    }
    mLastIO = difference < 0 ? -difference : difference;
    if (!file_seek(mFile, 0)) raise_error(errZEFCall, "{file_seek}");
    return true;
  });
}

// ---- copies ----

unsigned char* cFileFlow::CopyBuffer() {
  // Allocated on the first copy and reused by later ones. The nothrow form turns lack of memory
  // into errNEnoughMem, raised like the other failures here.
  if (!mCopyBuffer) {
    mCopyBuffer.reset(new (std::nothrow) unsigned char[cnCopyBlock]);
    if (!mCopyBuffer) raise_error(errNEnoughMem, "{mem_alloc}");
  }
  return mCopyBuffer.get();
}

bool cFileFlow::CopyFrom(cFlow* source, int32_t size) {
  return zef_guarded(this, false, [&] {
    mLastIO = -1;
    if (!source) raise_contract_error(errPreCondition, "{fl=NIL}");
    if (size < 0) raise_contract_error(errPreCondition, "{sz<0}");
    RequireOpen();
    if (!source->IsOpened()) raise_contract_error(errPreCondition, "{not fl.IsOpened}");
    if (!source->IsReadable()) raise_contract_error(errPreCondition, "{not fl.IsReadable}");
    if (!IsWritable()) raise_error(errInvariant, "{not IsWritable}");
    // Both ranges are tested before the first block moves, so a source that is too short is
    // refused with neither position changed. With Curr 80, Size 100 and size 30, 110 exceeds 100
    // and the copy fails.
    if (source->Curr() + size > source->Size()) raise_error(errInvariant, "{fl.Curr + sz > fl.Size}");
    if (!IsScalable() && Curr() + size > Size()) raise_error(errInvariant, "{not IsScalable}");
    flow_copy_blocks(*source, *this, size, CopyBuffer(), cnCopyBlock, "{fl.Read}", "{Self.Write}", mLastIO);
    return true;
  });
}

bool cFileFlow::CopyTo(cFlow* target, int32_t size) {
  return zef_guarded(this, false, [&] {
    mLastIO = -1;
    if (!target) raise_contract_error(errPreCondition, "{fl=NIL}");
    if (size < 0) raise_contract_error(errPreCondition, "{sz<0}");
    RequireOpen();
    if (!target->IsOpened()) raise_contract_error(errPreCondition, "{not fl.IsOpened}");
    if (!IsReadable()) raise_error(errInvariant, "{not IsReadable}");
    if (!target->IsWritable()) raise_contract_error(errPreCondition, "{not fl.IsWritable}");
    if (Curr() + size > Size()) raise_error(errInvariant, "{Curr+sz>Size}");
    // A target that can grow may be written past its end; only a fixed one must already have room
    // for all size bytes.
    if (target->Curr() + size > target->Size() && !target->IsScalable())
      raise_error(errInvariant, "{not fl.IsScalable}");
    flow_copy_blocks(*this, *target, size, CopyBuffer(), cnCopyBlock, "{Self.Read}", "{fl.Write}", mLastIO);
    return true;
  });
}

int32_t cFileFlow::LastIO() {
  // The count is kept in 64 bits because SetSize and Crop can exceed 32. A change of 3221225472
  // bytes is reported as 2147483647, and the -1 of a fresh flow as 0.
  if (mLastIO < 0) return 0;
  return static_cast<int32_t>(std::min<int64_t>(mLastIO, std::numeric_limits<int32_t>::max()));
}

// ---- files by name ----

std::unique_ptr<cFlow> flow_open_by_name(std::string_view name) {
  try {
    // The embedded file is looked up first, so it hides a disk file of the same name. If it is
    // found but does not open, the result is null and the disk is not tried.
    if (const rResource* resource = resource_find(name)) {
      std::unique_ptr<cFlow> flow(new cMemoryFlow(cMemoryFlow::CreateOnMemory(resource->data, resource->size)));
      return flow->Open() ? std::move(flow) : nullptr;
    }
    auto flow = std::make_unique<cFileFlow>(name, cnFileModeRead);
    return flow->Open() ? std::move(flow) : nullptr;
  } catch (const std::exception&) {
    // Exceptions derived from std::exception, such as a failed allocation, become null like a file
    // that does not open.
    return nullptr;
  }
}

bool file_name_extension_in(std::string_view name, std::initializer_list<std::string_view> extensions) {
  const cFileName file_name(name);
  const std::string& extension = file_name.Extension();
  // Returning here keeps a name without an extension from matching an empty candidate in the list.
  if (extension.empty()) return false;
  for (std::string_view candidate : extensions) {
    if (same_key(extension, candidate)) return true;
  }
  return false;
}
