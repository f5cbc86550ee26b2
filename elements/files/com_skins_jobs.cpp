// The save and load jobs of tool files.
#include "elements/files/com_skins_jobs.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "controls/jobs/qln_block_progress.h"
#include "elements/files/com_tool_kinds.h"
#include "elements/files/com_tool_picture.h"
#include "elements/kinds/com_skins_gradient.h"
#include "elements/model/com_gradient.h"
#include "elements/model/com_skins.h"
#include "framework/container/com_xfile.h"
#include "framework/core/zef_2D.h"
#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_text.h"
#include "framework/core/zef_platform.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/text/zef_font.h"
#include "framework/system/zef_platform_file_flow.h"

namespace {

// Raises error errRunTime and never returns, so the steps after a failed check can use the pointer
// or flow it tested without testing it again. Run executes the job's body inside RunGuarded, which
// is where the error ends up.
[[noreturn]] void fail(std::string_view message) { raise_error(errRunTime, message); }

constexpr std::string_view cnReadOnlyMessage =
    "This File is Read Only.~)Author of the File has not authorized~)the possibility of modifications.";

constexpr std::string_view cnFileBlockCaption = "File Block: ";

// Walks the entries of every list the save takes (selected ones, all with write_all) and
// of the groups it writes, in writing order.
template <class F>
void each_saved_entry(cDrawEntries* list, bool write_all, F&& visit) {
  // A null list simply has no entries, so callers need not test what Group() gives them.
  for (rDrawEntry* entry = list ? list->FirstEntry() : nullptr; entry; entry = entry->Next()) {
    visit(*entry);
    // The group entry itself is visited before its members and whatever its show flag says; a
    // hidden group only keeps its members from being visited. Visitors therefore test show
    // themselves.
    if (entry->kind == DK_GROUP && (entry->show || write_all)) each_saved_entry(entry->Group(), write_all, visit);
  }
}

template <class F>
void each_loaded_entry(cDrawEntries* list, F&& visit) {
  // Unlike the save's walk this one enters hidden groups too, because an entry that is in the
  // document may need its images or data whether it is shown or not.
  for (rDrawEntry* entry = list ? list->FirstEntry() : nullptr; entry; entry = entry->Next()) {
    visit(*entry);
    if (entry->kind == DK_GROUP) each_loaded_entry(entry->Group(), visit);
  }
}

}  // namespace

std::string tool_file_header(uint8_t kind, uint8_t subtype) {
  const rToolKind* row = tool_kind_find(kind, subtype);
  return row ? tool_kind_header(*row) : std::string();
}

std::string tool_file_extension(uint8_t kind, uint8_t subtype) {
  const rToolKind* row = tool_kind_find(kind, subtype);
  return row ? std::string(row->extension) : std::string();
}

// Works out what to render without touching the root. Every early return leaves render false,
// which means no thumbnail; the flags already copied from the box then have no effect.
rThumbnailPlan thumbnail_plan(double width, double height, const rObjectArea* box, bool force) {
  rThumbnailPlan plan;
  // Sizes come from the file: without a finite positive size there is nothing to map.
  if (!(std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0)) return plan;
  if (box) {
    // The box comes from element values, so each number must pass cut_to_int32 before it is used;
    // one refusal drops the thumbnail.
    if (!cut_to_int32(box->x, plan.x) || !cut_to_int32(box->y, plan.y) || !cut_to_int32(box->dx, plan.w) ||
        !cut_to_int32(box->dy, plan.h))
      return plan;
    plan.lossless = box->onpath != 0;
    plan.alternate = box->solid != 0;
    if (!force && box->noth) return plan;
  } else {
    if (!cut_to_int32(std::ceil(width), plan.w) || !cut_to_int32(std::ceil(height), plan.h)) return plan;
  }
  // A box that starts at 0,0 and has exactly the document's size needs no cropping and keeps the
  // default side of 160.
  if (plan.x != 0 || plan.y != 0 || double(plan.w) != width || double(plan.h) != height) {
    // The box must lie inside the document. The sums are made in double, so a large x plus a large
    // w cannot overflow an int32_t.
    if (plan.x < 0 || plan.y < 0 || width < double(plan.x) + plan.w || height < double(plan.y) + plan.h) return plan;
    // The minimum is applied after the containment test: a box 10 wide is tested as 10 and scaled
    // as 32.
    plan.w = std::max(plan.w, cnThumbnailMinBox);
    plan.h = std::max(plan.h, cnThumbnailMinBox);
    rAffineMatrix m;
    matrix_identity(m);
    // Fits the whole document into the 160 by 160 square with its proportions kept; the box's size
    // is then sent through the same mapping to see how many pixels it would cover.
    matrix_viewport(m, ASPECT_XMID_YMID, 0, 0, width, height, 0, 0, cnThumbnailSide, cnThumbnailSide);
    double mx = plan.w, my = plan.h;
    matrix_transform_point(m, mx, my);
    // Whole pixels count, so a box mapping to 159.5 is still too small. For a document of 640 by
    // 640 and a box of 160 by 80, the box maps to 40 by 20, the smaller side is 20, and the
    // rendering becomes 160 * (160 / 20) = 1280 pixels a side. At that size the box's shorter side
    // covers 160 pixels.
    if (std::trunc(mx) < cnThumbnailSide || std::trunc(my) < cnThumbnailSide) {
      const double side = std::min(mx, my);
      // Written as a negated comparison so that a NaN is refused as well. It also keeps the
      // division below from seeing zero.
      if (!(side >= 1)) return plan;
      const double size = std::ceil(double(cnThumbnailSide) * (cnThumbnailSide / side));
      // Tested while still a double, before the cast to int32_t. With the limit of 4096 the mapped
      // side must be at least 6.25 pixels, as 160 * 160 / 6.25 = 4096.
      if (!(size <= cnThumbnailMaxSide)) return plan;
      plan.size = int32_t(size);
      plan.crop = true;
    }
  }
  plan.render = true;
  return plan;
}

// ---- cSaveSkin ----

cSaveSkin::cSaveSkin(rSkinSingleRoot* root, std::string_view file_name, std::string_view header,
                     const rSaveSkinOptions& options)
    : mRoot(root),
      mFileName(file_name),
      mHeader(header),
      mFlow(options.flow),
      mThumbnail(options.thumbnail),
      mWriteAll(options.write_all),
      mIsElements(options.is_elements),
      mKind(options.kind),
      mForceThumbnail(options.force_thumbnail),
      mNoThumbnail(options.no_thumbnail),
      mSavedAt(options.saved_at) {
  SetState(JOB_READY);
}

cSaveSkin::~cSaveSkin() = default;

void cSaveSkin::Run(TWorkerThread*) {
  RunGuarded([&] { Save(); });
}

bool cSaveSkin::Abort(bool user_cancel) {
  if (user_cancel) mUserCancel = true;
  return cWorker::Abort(user_cancel);
}

// block_progress compares the block with mLastBlock; when it returns false, the percentage and
// message already published stay as they are.
void cSaveSkin::Progress(int32_t block, int32_t count) {
  int32_t percent = 0;
  std::string message;
  if (!block_progress(cnFileBlockCaption, block, count, mLastBlock, percent, message)) return;
  mProgress = percent;
  SetMessage(message);
}

std::unique_ptr<cBitmap, rBitmapRelease> cSaveSkin::RenderThumbnail(const rThumbnailPlan& plan) {
  // The picture is square, plan.size a side, while the crop rectangle stays in document units.
  // With crop false the whole document is drawn.
  rToolPicture picture{.width = plan.size,
                       .height = plan.size,
                       .kind = mKind,
                       .draw_all = mWriteAll,
                       .crop = {plan.crop, plan.x, plan.y, plan.w, plan.h}};
  // The document's own thumbnail background, when it names one, under the tool.
  if (rDrawEntry* background = entry_find_by_name(mRoot->FirstList(), "file_thumbnail")) {
    // The callback holds the plan by reference and the background entry by pointer. That works
    // because it lives in the local picture and tool_picture is called before this method returns;
    // it must not be kept for later.
    picture.underlay = [this, background, &plan](cRendererSurface& rs) {
      if (background->kind == DK_FILL_COLOR) {
        rs.Clear(background->value.color);
      } else if (rObjGradient* element = gradient_of_entry(background)) {
        // The clear that follows removes whatever this call paints, so the visible background
        // comes from the rectangle filled with the gradient further down.
        element->Draw(&rs, mRoot);
        if (rGradient* gradient = element->Gradient()) {
          rs.Clear(0);
          if (gradient->SetFillKeepBox(rs)) {
            rs.NoPen();
            // A pixel's margin round the box, so that no edge of it stays uncovered.
            rs.Rectangle(nullptr, plan.x - 1.0, plan.y - 1.0, double(plan.x) + plan.w + 1, double(plan.y) + plan.h + 1);
          }
          // Drops the gradient fill and the missing pen, so that the tool drawn on top does not
          // start with them.
          rs.ResetStyles();
        }
      }
    };
  }
  eToolPicture outcome = eToolPicture::DRAWN;
  tToolBitmap bitmap = tool_picture(*mRoot, picture, &outcome);
  // Only a bad crop ends the save. A null bitmap with another outcome is passed on, and
  // AddThumbnail then leaves the thumbnail out.
  if (outcome == eToolPicture::BAD_CROP) fail("Failed to create thumbnail !~)(code 2.1a)");
  return bitmap;
}

void cSaveSkin::AddThumbnail(cXFile& file, std::unique_ptr<cBitmap, rBitmapRelease>& rendered) {
  if (mNoThumbnail) return;
  rObjectArea area;
  rElementRoutines* box = mRoot->ThumbnailBox();
  // A box element that cannot give its area counts as no box, and the plan then covers the whole
  // document.
  const bool has_box = box && box->ObjectArea(area);
  const rThumbnailPlan plan = thumbnail_plan(mRoot->Width(), mRoot->Height(), has_box ? &area : nullptr,
                                             mForceThumbnail);
  if (!plan.render) return;
  if (mThumbnail) {
    // A supplied bitmap still depends on the plan: a box marked "noth" suppresses it too unless
    // forced, and the box's flags go with it. The plan's crop and size are not applied to it.
    if (!file.AddThumbnail(mThumbnail, plan.lossless, plan.alternate)) fail("Failed to save thumbnail !~)(code 2.1b)");
    return;
  }
  // The bitmap goes into the caller's variable, not a local one, so that it lives as long as the
  // container in Save that has been handed its pointer.
  rendered = RenderThumbnail(plan);
  if (!rendered) return;  // no memory for the rendering: the file goes without a thumbnail
  if (!file.AddThumbnail(rendered.get(), plan.lossless, plan.alternate)) fail("Failed to save thumbnail !~)(code 2.1)");
}

// Opens the container, adds the thumbnail, then images, then data blocks, then the document text,
// and writes it all in Close. The keys must be set before the root is written, since mRoot->Write
// turns the entries into text.
void cSaveSkin::Save() {
  if (!mRoot) fail("Empty file object !~)(code 5b)");
  mLastBlock = 0;
  mProgress = 0;
  // Destroyed in reverse order: the container before the file it writes into.
  std::unique_ptr<cFileFlow> file;
  // The document flow and the thumbnail are declared before the container for the same reason as
  // the file: the container receives pointers to both and must be gone first.
  cWriteFlow document;
  std::unique_ptr<cBitmap, rBitmapRelease> thumbnail;
  cXFile container;

  if (mFlow) {
    // With a flow given, file stays null, so the closing step has nothing to commit and the
    // caller's flow holds the result.
    if (!container.OpenWrite(mFlow, mHeader)) fail("Failed to create destination flow !~)(code 2a)");
  } else {
    // A temporary file beside the target, put in its place once complete.
    file = std::make_unique<cFileFlow>(mFileName, cnFileModeReadWrite);
    if (!file->RewriteTemporary()) fail("Failed to create destination file !~)(code 1)");
    if (!container.OpenWrite(file.get(), mHeader)) fail("Failed to create destination file !~)(code 2)");
  }

  AddThumbnail(container, thumbnail);

  for (cDrawEntries* list = mRoot->FirstList(); list; list = mRoot->NextList()) {
    if (!list->selected && !mWriteAll) continue;
    each_saved_entry(list, mWriteAll, [&](rDrawEntry& entry) {
      if (entry.kind != DK_IMAGE && entry.kind != DK_GRADIENT) return;
      // Cleared before the show test, so that a hidden entry reached by the walk does not keep a
      // key from an earlier save.
      entry.container_key = 0;
      rElementRoutines* element = entry.Element();
      if (!element || (!entry.show && !mWriteAll)) return;
      // Elements number their images from 1. A missing image or a key of 0 fails the whole save,
      // so a finished file never lacks one silently.
      for (int32_t i = 1; i <= element->ImageCount(); ++i) {
        cBitmap* image = element->ImageAt(i);
        const int32_t key = image ? container.AddImage(image) : 0;
        if (key == 0) fail("Failed to include images !~)(code 3)");
        // An entry has room for one key and stores that of its first image: if two images get keys
        // 4 and 5, it holds 4. An element without images keeps 0.
        if (i == 1) entry.container_key = uint32_t(key);
      }
    });
  }
  for (cDrawEntries* list = mRoot->FirstList(); list; list = mRoot->NextList()) {
    if (!list->selected && !mWriteAll) continue;
    each_saved_entry(list, mWriteAll, [&](rDrawEntry& entry) {
      // The kinds here and in the image pass do not overlap; a kind named in both would have its
      // image key cleared again by this pass.
      if (entry.kind != DK_SVG && entry.kind != DK_EMBEDDED) return;
      entry.container_key = 0;
      rElementRoutines* element = entry.Element();
      if (!element || (!entry.show && !mWriteAll)) return;
      for (int32_t i = 1; i <= element->DataCount(); ++i) {
        const void* data = nullptr;
        int64_t size = 0;
        // AddData takes an int32_t, so a block over 2147483647 bytes is refused here, before the
        // cast could change its size.
        if (!element->DataAt(i, data, size) || size < 0 || size > std::numeric_limits<int32_t>::max())
          fail("Failed to include data !~)(code 4)");
        const int32_t key = container.AddData(data, int32_t(size));
        if (key == 0) fail("Failed to include data !~)(code 4)");
        if (i == 1) entry.container_key = uint32_t(key);
      }
    });
  }

  if (!document.Rewrite()) fail("Failed to create document !~)(code 7)");
  rDate date{};
  rTime time{};
  if (mSavedAt)
    date = mSavedAt->date, time = mSavedAt->time;
  else
    datetime_now(date, time);
  // These must be the first two bytes of the document. cLoadSkin::Load compares them before
  // parsing and refuses the file as read only if anything stands before them.
  document.WriteLine("~}");
  document.WriteLine("~{#ZodiZero = 1.00 }");
  document.WriteLine("~{#Content  = \"Tarnquill\" }");
  document.WriteLine("~{#Author   = \"Quellon-Pictavon\" }");
  document.WriteLine("~{#HTTP     = [\"\"] }");
  document.WriteLine("~{#LastSave = \"" + date_to_text(date) + ";" + time_to_text(time) + "\" }");
  document.WriteLine("");
  const std::string type = mRoot->TypeWord(), name = mRoot->NameWord();
  document.WriteLine("~\\" + type + "@" + name + "\\");
  // This changes the caller's root, and the value stays there after the job. It has to be set
  // before Write, which puts it out as IsElements.
  mRoot->is_elements = mIsElements;
  mRoot->Write(document, "  ", mWriteAll);
  document.WriteLine("~\\\\");
  if (!container.AddDocument(&document, true)) fail("Failed to include document !~)(code 8)");

  // The save looks at a cancel only in this callback. One that arrives while the thumbnail is
  // rendered or images are collected waits until Close makes its first call.
  const bool closed = container.Close([&](int32_t index, int32_t count, bool& stop) {
    Progress(index, count);
    if (mUserCancel.load() || StopRequested()) stop = true;
  });
  // Commit is reached only when Close succeeded, so an unfinished temporary file never takes the
  // target's place.
  if (!closed || (file && !file->Commit())) fail("Failed to finish saving file !~)(code 9)");
}

// ---- cLoadSkin ----

cLoadSkin::cLoadSkin(std::string_view file_name, std::string_view header, uint8_t kind, uint8_t subtype,
                     cFlow* flow)
    : mFileName(file_name), mHeader(header), mFlow(flow), mKind(kind), mSubtype(subtype) {
  SetState(JOB_READY);
}

cLoadSkin::~cLoadSkin() = default;

void cLoadSkin::Run(TWorkerThread*) {
  RunGuarded([&] { Load(); });
}

// Setting the flag does not interrupt anything by itself: Load notices it at its next Progress
// call, and parsing the document, which makes none, runs to its end.
bool cLoadSkin::Abort(bool user_cancel) {
  if (user_cancel) mUserCancel = true;
  return cWorker::Abort(user_cancel);
}

// The move empties mRoot, so a second call returns null. Call it after the job has ended, because
// Load goes on using the root through a plain pointer.
std::unique_ptr<rSkinSingleRoot> cLoadSkin::TakeRoot() {
  std::lock_guard hold(mRootLock);
  return std::move(mRoot);
}

void cLoadSkin::Progress(int32_t block, int32_t count) {
  int32_t percent = 0;
  std::string message;
  if (block_progress(cnFileBlockCaption, block, count, mLastBlock, percent, message)) {
    mProgress = percent;
    SetMessage(message);
  }
  // Checked on every call, even when there was no new percentage to show. The error carries no
  // text, as a cancel needs no message, and it unwinds Load through its local objects.
  if (mUserCancel.load() || StopRequested()) raise_error(errRunTime, "");
}

void cLoadSkin::Load() {
  mLastBlock = 0;
  mProgress = 0;
  std::unique_ptr<cFileFlow> file;
  cXFile container;
  if (mFlow) {
    if (!container.OpenRead(mFlow, mHeader)) fail("Wrong file format or data corruption !~)(code 2b)");
  } else {
    // Reading only: tools the user may not write (installed ones) load too.
    file = std::make_unique<cFileFlow>(mFileName, cnFileModeRead);
    if (!file->Open()) fail("Failed to open source file !~)(code 1)");
    if (!container.OpenRead(file.get(), mHeader)) fail("Wrong file format or data corruption !~)(code 2)");
  }

  const int32_t images = container.ImageCount();
  // The document counts as one more block after the images: three images give the steps 1 to 4 of
  // 4.
  const int32_t count = images + 1;
  if (!container.HasDocument()) fail("Wrong file format or data corruption !~)(code 3)");
  // The images are read before the document is parsed, so that LoadImages below finds them in the
  // container.
  for (int32_t key = 1; key <= images; ++key) {
    Progress(key, count);
    if (!container.ReadImage(key, false)) fail("Failed read embedded image !~)(code 4)");
  }
  Progress(count, count);
  cWriteFlow* document = container.ReadDocument(false);
  if (!document) fail("Wrong file format or data corruption !~)(code 5)");

  std::unique_ptr<rSkinSingleRoot> created = tool_root_create(mKind, mSubtype);
  if (!created) fail("Empty file object !~)(code 5b)");
  rSkinSingleRoot* root = created.get();
  {
    // The lock covers just the hand-over to mRoot. From here on a failed load still leaves a root
    // there, partly filled, so success is told by the job's result and not by TakeRoot returning
    // something.
    std::lock_guard hold(mRootLock);
    mRoot = std::move(created);
  }

  char head[2] = {};
  // Counterpart of the first line Save writes. The size is tested before the read, so an empty or
  // one-byte document fails here with the read-only message.
  if (!document->Seek(0) || document->Size() < 2 || !document->Read(head, 2) || std::memcmp(head, "~}", 2) != 0)
    fail(cnReadOnlyMessage);
  // Back to the start, because the check above has consumed the two marker bytes and the parser is
  // given the whole text.
  document->Seek(0);
  // LoadFromFlow logs its errors in the root and returns false. The root's log text is put between
  // braces into this job's message, so the caller sees the cause.
  if (!root->LoadFromFlow(document))
    fail("Failed reading document structure !~){" + root->LogText(errRunTime) + "}~)(code 6)");

  if (container.ImageCount() > 0) {
    for (cDrawEntries* list = root->FirstList(); list; list = root->NextList()) {
      each_loaded_entry(list, [&](rDrawEntry& entry) {
        // Runs for every entry, before the kind test, so LoadImages is called with the entry's key
        // already 0 and has to find its images without it.
        entry.container_key = 0;
        if (entry.kind != DK_IMAGE && entry.kind != DK_GRADIENT) return;
        if (rElementRoutines* element = entry.Element())
          if (!element->LoadImages(&container)) fail("Failed to assign image !~)(code 7)");
      });
    }
  }
  if (container.DataCount() > 0) {
    for (cDrawEntries* list = root->FirstList(); list; list = root->NextList()) {
      each_loaded_entry(list, [&](rDrawEntry& entry) {
        entry.container_key = 0;
        if (entry.kind != DK_SVG && entry.kind != DK_EMBEDDED) return;
        // An entry without an element is passed over; only an element that fails to take its data
        // ends the load.
        if (rElementRoutines* element = entry.Element())
          if (!element->LoadData(&container)) fail("Failed to assign data !~)(code 8)");
      });
    }
  }
}
