// The load and save jobs of tool files: cSaveSkin writes a tool root into a container (a
// thumbnail, the images and data blocks of its elements, the compressed document),
// cLoadSkin reads a container into a new tool root. Both run on a worker thread or in the
// caller's thread and report "File Block: n of m" and a percentage.
//
//   auto job = make_worker<cSaveSkin>(&root, "/home/u/a.VectorCalloutTool", tool_file_header(TOOL_TEXT, 0),
//                                     rSaveSkinOptions{.kind = TOOL_TEXT});
//   job->Start(true);   ... wait until it is no longer JOB_RUNNING ...
//
//   cLoadSkin load(name, header, TOOL_TEXT, 0, nullptr);
//   if (load.Start(false)) root = load.TakeRoot();
//
// A failure raises error 294 with the job's coded message ("Failed to open source file
// !~)(code 1)"), which Run logs; the caller reads it with GetErrorText(errRunTime, text).
//
// A save to a file writes a temporary file beside it and puts it in the file's place only
// once the container is complete, so a failed or cancelled save leaves the old file as it
// was and no temporary file behind. Tool files are opened for reading only, so installed
// tools that the user may not write load too.
//
// The caller leaves the root alone while a job runs (locked, or a copy): the save job draws
// the thumbnail with it and sets its entries' container keys.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "controls/jobs/qln_worker.h"
#include "elements/files/com_skins_root.h"
#include "framework/raster/zef_bitmaps.h"

class cFlow;
class cXFile;
struct rDateTime;

// The thumbnail is rendered at this size; a box smaller than the document enlarges the
// rendering so that the box keeps this size, up to cnThumbnailMaxSide pixels a side: a box
// that would need more, a box whose side maps under one pixel, and a document whose size is
// not a finite positive number give no thumbnail.
constexpr int32_t cnThumbnailSide = 160;
constexpr int32_t cnThumbnailMaxSide = 4096;
// Boxes smaller than this (in document units) are enlarged to it first.
constexpr int32_t cnThumbnailMinBox = 32;

// The container signature of a tool file of a kind of com_tool_kinds.h ('7' with its
// subtype); empty for any other kind.
std::string tool_file_header(uint8_t kind, uint8_t subtype);
// The file-name extension of a tool file of that kind (".VectorCalloutTool" ...); empty
// for any other kind.
std::string tool_file_extension(uint8_t kind, uint8_t subtype);

// What the save job decided for the thumbnail.
struct rThumbnailPlan {
  bool render = false;      // a thumbnail is stored
  bool crop = false;        // the rendering is cut to the box
  bool lossless = false;    // the box's "onpath"
  bool alternate = false;   // the box's "solid"
  int32_t x = 0, y = 0, w = 0, h = 0;  // the box, document units
  int32_t size = cnThumbnailSide;     // the rendering's side in pixels
};
// The plan for a document of that size with or without a thumbnail box.
rThumbnailPlan thumbnail_plan(double width, double height, const rObjectArea* box, bool force);

// How a save job writes. Each option at its default saves what a user's save of a text
// tool writes: the shown entries, a rendered thumbnail, into the named file.
struct rSaveSkinOptions {
  bool write_all = false;        // every entry and list, whatever their show and selected flags
  uint8_t is_elements = 0;       // stored as the document's IsElements
  uint8_t kind = TOOL_TEXT;      // the tool drawing of the thumbnail (TOOL_TEXT ...)
  bool force_thumbnail = false;  // the thumbnail box's "noth" is ignored
  bool no_thumbnail = false;     // no thumbnail is written
  cFlow* flow = nullptr;         // the container goes into it, and the file name is not used
  cBitmap* thumbnail = nullptr;  // stored in place of the rendered one
  // The save time the document names, in place of now: files the build carries are the
  // same bytes when they are saved again unchanged.
  const rDateTime* saved_at = nullptr;
};

class cSaveSkin : public cWorker {
  ZEF_KIND(cSaveSkin, cWorker)

public:
  // Writes the root into the named file, or into the options' flow. The root, flow and
  // thumbnail stay the caller's.
  cSaveSkin(rSkinSingleRoot* root, std::string_view file_name, std::string_view header,
            const rSaveSkinOptions& options = {});
  ~cSaveSkin() override;

  void Run(TWorkerThread* thread) override;
  // With user_cancel the cancel is remembered first: the container then stops writing.
  bool Abort(bool user_cancel) override;
  bool HasProgress() const override { return true; }
  int32_t GetProgress() const override { return mProgress.load(); }

private:
  void Save();
  // The thumbnail step: queues the stored thumbnail into the container, or nothing.
  void AddThumbnail(cXFile& file, std::unique_ptr<cBitmap, rBitmapRelease>& rendered);
  std::unique_ptr<cBitmap, rBitmapRelease> RenderThumbnail(const rThumbnailPlan& plan);
  void Progress(int32_t block, int32_t count);

  rSkinSingleRoot* mRoot;
  std::string mFileName;
  std::string mHeader;
  cFlow* mFlow;
  cBitmap* mThumbnail;
  bool mWriteAll;
  uint8_t mIsElements;
  uint8_t mKind;
  bool mForceThumbnail;
  bool mNoThumbnail;
  const rDateTime* mSavedAt;
  int32_t mLastBlock = 0;
  std::atomic<int32_t> mProgress{0};
  std::atomic<bool> mUserCancel{false};
};

class cLoadSkin : public cWorker {
  ZEF_KIND(cLoadSkin, cWorker)

public:
  // With a flow the container is read from it; without, from the named file. kind chooses
  // the root ('5' text tool, '6' magnifier, '7' type tool of the subtype).
  cLoadSkin(std::string_view file_name, std::string_view header, uint8_t kind, uint8_t subtype, cFlow* flow);
  ~cLoadSkin() override;

  void Run(TWorkerThread* thread) override;
  bool Abort(bool user_cancel) override;
  bool HasProgress() const override { return true; }
  int32_t GetProgress() const override { return mProgress.load(); }

  // The loaded root, once: the caller owns it; null when there is none or it was taken.
  std::unique_ptr<rSkinSingleRoot> TakeRoot();

private:
  void Load();
  void Progress(int32_t block, int32_t count);

  std::string mFileName;
  std::string mHeader;
  cFlow* mFlow;
  uint8_t mKind;
  uint8_t mSubtype;
  std::mutex mRootLock;
  std::unique_ptr<rSkinSingleRoot> mRoot;
  int32_t mLastBlock = 0;
  std::atomic<int32_t> mProgress{0};
  std::atomic<bool> mUserCancel{false};
};
