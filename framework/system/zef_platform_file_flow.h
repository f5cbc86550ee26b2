// cFileFlow: the stream over a disk file. Each stream operation maps onto one file
// function of zef_platform_file.h, with the tests the stream contract asks for; failures
// go to the flow's own log and are answered with false, -1 or null.
//
//   cFileFlow flow("/data/shot.png", cnFileModeRead);
//   flow.Open(); flow.Read(...); flow.Close();
//
// Saving a whole file goes through a temporary file beside it, so a failed save never
// destroys the previous file:
//
//   cFileFlow flow("/data/shot.png", cnFileModeWrite);
//   flow.RewriteTemporary(); writer.Write(flow); flow.Commit();
//
// Close (or destruction) instead of Commit drops what was written and leaves the file as
// it was.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string_view>

#include "framework/core/zef_base_flow.h"
#include "framework/system/zef_platform_file.h"

class cFileName;

class cFileFlow : public cFlow {
  ZEF_KIND(cFileFlow, cFlow)

public:
  // Size of the copy buffer and of each copied block.
  static constexpr int32_t cnCopyBlock = cnFileBlock;

  // A closed flow for the named file; mode cnFileModeRead, cnFileModeWrite or
  // cnFileModeReadWrite says what the flow allows. An empty name leaves it unnamed.
  cFileFlow(std::string_view name, int32_t mode);
  // The same for a name object; the flow keeps its own copy.
  cFileFlow(const cFileName* name, int32_t mode);
  ~cFileFlow() override;

  // Give a closed flow another file and mode.
  bool AssignName(std::string_view name, int32_t mode);
  bool AssignFileName(const cFileName* name, int32_t mode);
  const cFileName& FileName() const { return *mName; }
  int32_t Mode() const { return mMode; }

  // Opens a new, empty temporary file beside the named file; reads and writes go to it
  // until Commit replaces the named file with it in one step.
  bool RewriteTemporary();
  // Closes the flow and puts the temporary file in the named file's place.
  bool Commit();

  // Always null: a file flow cannot be duplicated.
  cFlow* Clone() override;
  bool Open() override;
  bool Append() override;
  // Creates the file empty, or truncates it in place, with read and write access.
  bool Rewrite() override;
  // Creates the file with read and write access when no entry of its name exists; a
  // symbolic link in its place counts as one and is never followed. A taken name fails
  // with 281 "{file_exists(fn )}" (so the caller can try another name), anything else
  // with 287 "{file_create}". flags: cnFilePrivate makes the file the owner's alone.
  bool CreateNew(int32_t flags);
  bool Close() override;
  int64_t Size() override;
  int64_t Curr() override;
  bool Eof() override;
  bool Seek(int64_t offset) override;
  bool IsOpened() override { return mFile.IsOpen(); }
  bool IsReadable() override { return mMode == cnFileModeRead || mMode == cnFileModeReadWrite; }
  bool IsWritable() override { return mMode == cnFileModeWrite || mMode == cnFileModeReadWrite; }
  bool IsScalable() override { return IsWritable(); }
  bool Read(void* buffer, int32_t size) override;
  bool Write(const void* buffer, int32_t size) override;
  // Opens a gap at offset (-1: the end); the position ends at the start of the gap.
  bool Insert(int64_t offset, int32_t size) override;
  bool Delete(int64_t offset, int32_t size) override;
  bool Crop(int64_t size) override;
  // Grows with zeros or cuts at the end; the position ends at 0.
  bool SetSize(int64_t size) override;
  bool CopyFrom(cFlow* source, int32_t size) override;
  bool CopyTo(cFlow* target, int32_t size) override;
  int32_t LastIO() override;
  // The system's error number of the last failed system call on this flow's file (see
  // rFile::system_error); 0 while none failed.
  int32_t SystemError() const { return mFile.system_error; }

private:
  void RequireOpen();
  // A file step that failed: the bytes it moved become the last IO, and 287 is raised
  // with the tag.
  void FileStep(bool done, const char* tag);
  // The checks shared by Open, Append, Rewrite and RewriteTemporary.
  void RequireClosedAndNamed();
  unsigned char* CopyBuffer();

  rFile mFile;
  std::unique_ptr<cFileName> mName;
  int32_t mMode;
  int64_t mLastIO = -1;
  std::unique_ptr<unsigned char[]> mCopyBuffer;
};

// ---- files by name ----

// The bytes of a file by name, opened for reading: the embedded file registered under that
// name (resource_find) when there is one, as a memory flow on a copy of its bytes, else the
// file on disk, opened read-only (so installed files that the user cannot write load
// too). Null when neither opens.
std::unique_ptr<cFlow> flow_open_by_name(std::string_view name);

// True when the name's extension (with its dot, as cFileName takes it) has the same
// upper_trimmed key as one of the extensions: ".PNG" and ".png" match ".png", ".png.bak"
// and a name without an extension match nothing.
bool file_name_extension_in(std::string_view name, std::initializer_list<std::string_view> extensions);
