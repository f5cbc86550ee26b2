// ".Screenshot" documents: the chunks a save writes and their keys, a save loaded back, the
// failures with their codes, cancels, writes cut at every byte, the progress texts, a failed
// load that changes nothing, and the names a document may not choose.
#include "composer/model/com_composition_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "capture/records/com_annot_attr.h"
#include "capture/records/com_composition_attr.h"
#include "capture/records/com_shape_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "composer/model/com_capture.h"
#include "elements/files/com_skins_root.h"
#include "elements/model/com_gradient.h"
#include "framework/container/com_xfile.h"
#include "framework/core/zef_base_flow.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_file.h"
#include "tests/support/zef_test_flow.h"
#include "tests/support/zef_test_image.h"
#include "views/com_view_kinds.h"

namespace {

using zef_test::BitmapPtr;

// Exercises saving and loading of composition documents, mostly in memory. A DocumentPlace stands
// in for the program's globals; save_into runs a save job from it into a flow, load_from rewinds a
// flow and runs a load job into another place, and document_of takes the document text out of the
// container for comparing. Broken input is built by hand with section_of and container_with, so
// that a single key or header is wrong. Pictures come from a seed: equal seeds and sizes give
// equal pixels, different seeds let a mixed-up picture show. Tests of file replacement and name
// lookup use a temporary folder instead.
BitmapPtr document_picture(int32_t width, int32_t height, uint32_t seed) {
  return zef_test::bitmap_of(width, height, bmf_32BGRA, [&](int32_t x, int32_t y) {
    return 0xFF000000u | (seed * 2654435761u + x * 977u + y * 131u);
  });
}

// A composition and its settings, as the jobs see them.
struct DocumentPlace {
  cCapture capture;
  std::unique_ptr<rCaptureCommons> commons = rCaptureCommons::Create();

  DocumentPlace() {
    // Names the loading would resolve beside the document: none here.
    commons->composition->wm_imgfnm.clear();
  }
  // The composition keeps the entry; the returned pointer is for changing it before a save or
  // reading the keys a save has put into it. The dims repeat the size of the picture.
  rCapEntry* AddImage(int32_t width, int32_t height, uint32_t seed) {
    rCapEntry* entry = capture.AppendEntry();
    entry->kind = CAP_IMAGE;
    entry->iscapt = true;
    entry->dims_dx = width;
    entry->dims_dy = height;
    entry->img_source = document_picture(width, height, seed);
    return entry;
  }
  // The result holds plain pointers into this object, so the DocumentPlace must outlive the job.
  // With a null flow the job goes by its file name instead.
  rCompositionPlace Place(cFlow* flow) { return {.capture = &capture, .commons = commons.get(), .flow = flow}; }
};

// Saves into the flow: the job's end state, and its error text.
uint8_t save_into(DocumentPlace& place, cFlow& flow, cBitmap* thumbnail = nullptr, std::string* error = nullptr) {
  // The name is empty because the flow carries the whole document.
  auto job = make_worker<cSaveComposition>("", thumbnail, place.Place(&flow));
  // Start(false) runs the job on the calling thread, so the state and error text read below are
  // final.
  job->Start(false);
  if (error) job->GetErrorText(errRunTime, *error);
  return job->State();
}

uint8_t load_from(DocumentPlace& place, zef_test::VectorFlow& flow, std::string* error = nullptr,
                  std::string_view file_name = "") {
  // A save leaves the flow at its end; rewinding here lets a test pass the same flow straight from
  // save_into to load_from, or load it more than once.
  flow.position = 0;
  auto job = make_worker<cLoadComposition>(file_name, place.Place(&flow));
  job->Start(false);
  if (error) job->GetErrorText(errRunTime, *error);
  return job->State();
}

// The document text of a saved container, the save time masked.
std::string document_of(zef_test::VectorFlow& flow) {
  // Moves the flow's position, so a caller that reads the flow itself afterwards has to rewind it.
  flow.position = 0;
  cXFile container;
  EXPECT_TRUE(container.OpenRead(&flow, cnCompositionSignature));
  cWriteFlow* document = container.ReadDocument(false);
  if (!document) return {};
  std::string text = zef_test::written(*document);
  const size_t save = text.find("~{#LastSave = ");
  // Replaces from the mark up to, but not including, the line end. Two saves of equal content then
  // give equal text although their save times differ.
  if (save != std::string::npos) text.replace(save, text.find("\r\n", save) - save, "~{#LastSave = (masked)");
  return text;
}

// A container of the signature holding the document text and the pictures.
std::unique_ptr<zef_test::VectorFlow> container_with(const std::string& text, const std::vector<cBitmap*>& images = {},
                                                     std::string_view signature = cnCompositionSignature) {
  // The pictures go in before the document, in the order given, and the text refers to them by
  // key. Nothing checks the keys in the text against the pictures, which is what lets the failure
  // tests name a picture that is not there.
  auto flow = std::make_unique<zef_test::VectorFlow>();
  cXFile container;
  EXPECT_TRUE(container.OpenWrite(flow.get(), signature));
  cWriteFlow document;
  document.Rewrite();
  document.WriteText(text);
  for (cBitmap* image : images) EXPECT_GT(container.AddImage(image), 0);
  EXPECT_TRUE(container.AddDocument(&document, true));
  EXPECT_TRUE(container.Close());
  return flow;
}

// The body brings its own indentation and line ends; this adds only the section's opening and
// closing lines. A body without a cap_entries block is therefore still a well-formed section.
std::string section_of(const std::string& body) {
  return "~}\r\n~\\image@composition\\\r\n\r\n" + body + "\r\n~\\\\\r\n";
}

// The thumbnail is written first yet uses up no key: the picture of the only capture, second in
// the container, still gets cref 1.
TEST(CompositionSave, OneCaptureGivesThumbnailImageAndDocumentInOrder) {
  DocumentPlace place;
  place.AddImage(8, 6, 1);
  BitmapPtr thumbnail = document_picture(16, 16, 9);
  zef_test::VectorFlow flow;
  ASSERT_EQ(save_into(place, flow, thumbnail.get()), JOB_DONE);
  // The save has left the position at the end, and the container is read from its start.
  flow.position = 0;
  cXFile container;
  ASSERT_TRUE(container.OpenRead(&flow, cnCompositionSignature));
  std::vector<uint8_t> kinds;
  for (const rXEntry* entry = container.Entries().FirstEntry(); entry; entry = container.Entries().NextEntry(entry))
    kinds.push_back(entry->kind);
  EXPECT_EQ(kinds, (std::vector<uint8_t>{xkTHL, xkIMG, xkDOC}));
  EXPECT_EQ(place.capture.FirstEntry()->cref, 1);
  EXPECT_NE(document_of(flow).find("    ~<cref = 1>\r\n"), std::string::npos);
}

// Keys are handed out across all stored pictures, not per entry. The image takes 1, so the locked
// magnifier's sample gets 2; an unlocked one stores no sample, keeps rref 0 and writes no rref
// line.
TEST(CompositionSave, ALockedMagnifierStoresItsSampleAsTheNextKey) {
  for (bool lock : {false, true}) {
    DocumentPlace place;
    place.AddImage(4, 4, 1);
    rCapEntry* magnifier = place.capture.AppendEntry();
    magnifier->kind = CAP_MAGN;
    magnifier->lock = lock;
    magnifier->img_sample = document_picture(3, 3, 2);
    zef_test::VectorFlow flow;
    ASSERT_EQ(save_into(place, flow), JOB_DONE);
    EXPECT_EQ(magnifier->rref, lock ? 2 : 0) << lock;
    EXPECT_EQ(document_of(flow).find("~<rref = ") != std::string::npos, lock) << lock;
  }
}

// Numbering goes on after the objects: two images take 1 and 2, the background 3 and the watermark
// 4. The searched text runs to the end of the section, so it also fixes that these two keys are
// its last values.
TEST(CompositionSave, BackgroundAndWatermarkFollowTheObjectImages) {
  DocumentPlace place;
  place.AddImage(4, 4, 1);
  place.AddImage(5, 5, 2);
  place.commons->embedded_background.reset(document_picture(6, 6, 3).release());
  place.commons->wm_image.reset(document_picture(7, 7, 4).release());
  place.commons->composition->wm_embedded = true;
  zef_test::VectorFlow flow;
  ASSERT_EQ(save_into(place, flow), JOB_DONE);
  const std::string text = document_of(flow);
  EXPECT_NE(text.find("  ~<img_back = 3>\r\n  ~<img_wmrk = 4>\r\n\r\n~\\\\\r\n"), std::string::npos) << text;
  // A watermark that is not embedded is not stored.
  place.commons->composition->wm_embedded = false;
  zef_test::VectorFlow second;
  ASSERT_EQ(save_into(place, second), JOB_DONE);
  EXPECT_EQ(document_of(second).find("img_wmrk"), std::string::npos);
}

// Thumbnail, picture and document make three blocks. Each message comes before its block counts as
// done, so the percentages are 0 of 3, 1 of 3 and 2 of 3: 0, 33 and, rounded up, 67.
TEST(CompositionSave, ReportsFileBlocks) {
  DocumentPlace place;
  place.AddImage(4, 4, 1);
  BitmapPtr thumbnail = document_picture(8, 8, 2);
  zef_test::VectorFlow flow;
  auto job = make_worker<cSaveComposition>("", thumbnail.get(), place.Place(&flow));
  std::vector<std::string> messages;
  // The handler is called from within Start(false), so it may use the locals and the job by
  // reference.
  job->SetOnMessage([&](cBase*) {
    std::string text;
    job->GetMessage(text);
    messages.push_back(text + " " + std::to_string(job->GetProgress()));
  });
  ASSERT_TRUE(job->Start(false));
  EXPECT_EQ(messages, (std::vector<std::string>{"File Block: 1 of 3 0", "File Block: 2 of 3 33",
                                                "File Block: 3 of 3 67"}));
}

TEST(CompositionSave, ACancelFailsWithoutAMessageAndKeepsTheFile) {
  zef_test::TempDir folder;
  const std::string name = folder / "kept.screenshot";
  zef_test::write_file(name, "the previous document");
  DocumentPlace place;
  place.AddImage(4, 4, 1);
  auto job = make_worker<cSaveComposition>(name, nullptr, place.Place(nullptr));
  // The cancel is set before the start, so the job must notice it at a point where the target file
  // has not been replaced.
  job->Abort(true);
  job->Start(false);
  EXPECT_EQ(job->State(), JOB_FAILED);
  // The preset text shows that GetErrorText clears the string for a cancel; had it left the string
  // alone, "unset" would remain.
  std::string error = "unset";
  job->GetErrorText(errRunTime, error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(zef_test::read_file(name), "the previous document");
  // The folder listing catches a temporary file left behind, which the unchanged content of the
  // target would not reveal.
  EXPECT_EQ(zef_test::entries(folder.path()), std::vector<std::string>{"kept.screenshot"});
}

// Guards against a write error that is dropped somewhere in the save. An uncut save gives the full
// size, then every shorter length is tried; the full size itself is left out because that save
// succeeds.
TEST(CompositionSave, AWriteCutAtAnyByteFails) {
  DocumentPlace place;
  place.AddImage(3, 2, 1);
  zef_test::VectorFlow whole;
  ASSERT_EQ(save_into(place, whole), JOB_DONE);
  const int64_t size = whole.Size();
  for (int64_t cut = 0; cut < size; ++cut) {
    zef_test::VectorFlow flow;
    flow.fail_after = cut;
    ASSERT_EQ(save_into(place, flow), JOB_FAILED) << cut << " of " << size;
  }
}

TEST(CompositionSave, AFullDiskKeepsThePreviousDocument) {
  zef_test::TempDir folder;
  const std::string name = folder / "shot.screenshot";
  zef_test::write_file(name, "the previous document");
  DocumentPlace place;
  place.AddImage(3, 2, 1);
  zef_test::VectorFlow whole;
  ASSERT_EQ(save_into(place, whole), JOB_DONE);
  // Stops the write at the very start, after one byte, in the middle and one byte short of the
  // end. The size comes from a save into memory of the same content.
  for (int64_t limit : {int64_t(0), int64_t(1), whole.Size() / 2, whole.Size() - 1}) {
    // Declared outside the block so that the size limit is lifted before the checks and their
    // output run.
    uint8_t state = 0;
    {
      zef_test::FileSizeLimit full(limit);
      auto job = make_worker<cSaveComposition>(name, nullptr, place.Place(nullptr));
      job->Start(false);
      state = job->State();
    }
    EXPECT_EQ(state, JOB_FAILED) << limit;
    EXPECT_EQ(zef_test::read_file(name), "the previous document") << limit;
    EXPECT_EQ(zef_test::entries(folder.path()), std::vector<std::string>{"shot.screenshot"}) << limit;
  }
  // With room enough the document is replaced, and reads back.
  auto job = make_worker<cSaveComposition>(name, nullptr, place.Place(nullptr));
  ASSERT_TRUE(job->Start(false));
  DocumentPlace loaded;
  auto load = make_worker<cLoadComposition>(name, loaded.Place(nullptr));
  ASSERT_TRUE(load->Start(false));
  EXPECT_EQ(loaded.capture.Count(), 1);
  EXPECT_EQ(zef_test::entries(folder.path()), std::vector<std::string>{"shot.screenshot"});
}

// Compares a few values one by one, then saves the loaded composition again and compares both
// document texts. The second comparison covers whatever else the document stores, so a value that
// is written but not read back shows up there.
TEST(CompositionLoad, ASaveLoadsBackAsTheSameDocument) {
  DocumentPlace place;
  rCapEntry* image = place.AddImage(9, 7, 1);
  image->text = "a \"title\"";
  image->rang = 12.5;
  rCapEntry* annot = place.capture.AppendEntry();
  annot->kind = CAP_ANNOT;
  annot->tool_annot = rTAnnotAttr::Create();
  annot->tool_annot->txt_fsize = 27;
  annot->text = "note";
  place.capture.AppendEntry()->kind = CAP_LINE;
  place.commons->composition->df_border = true;
  // Leaves the embedded picture as the only background, with no file name beside it.
  place.commons->composition->bc_imgfnm.clear();
  place.commons->tool_line->pen_width = 7;
  place.commons->of_direfn = "/home/me/out/shot.png";
  place.commons->embedded_background.reset(document_picture(5, 5, 7).release());
  zef_test::VectorFlow flow;
  ASSERT_EQ(save_into(place, flow), JOB_DONE);

  DocumentPlace loaded;
  // The loading side has the same folder but another file name, so the check below shows that the
  // name shot.png came from the document.
  loaded.commons->of_direfn = "/home/me/out/before.png";
  std::string error;
  ASSERT_EQ(load_from(loaded, flow, &error), JOB_DONE) << error;
  ASSERT_EQ(loaded.capture.Count(), 3);
  EXPECT_TRUE(zef_test::same_pixels(image->img_source.get(), loaded.capture.FirstEntry()->img_source.get()));
  EXPECT_TRUE(zef_test::same_pixels(place.commons->embedded_background.get(),
                                    loaded.commons->embedded_background.get()));
  // The test never sets this flag itself; after the load it has to be on, because the background
  // came out of the document.
  EXPECT_TRUE(loaded.commons->composition->bc_embedded);
  EXPECT_EQ(loaded.commons->of_direfn, "/home/me/out/shot.png");

  zef_test::VectorFlow again;
  ASSERT_EQ(save_into(loaded, again), JOB_DONE);
  EXPECT_EQ(document_of(again), document_of(flow));
}

// A tool document of the view fixtures read into a new root of the kind.
std::unique_ptr<rSkinSingleRoot> placed_tool(const std::string& name, uint8_t kind, uint8_t subtype) {
  const std::string text = zef_test::read_file(zef_test::fixture("views/" + name));
  std::unique_ptr<rSkinSingleRoot> root = tool_root_create(kind, subtype);
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
  // Any failing step gives null, which the caller reports together with the fixture's name.
  if (!root || !flow.Open() || !root->LoadFromFlow(&flow)) return nullptr;
  return root;
}

// Each case needs two kinds: root_kind and subtype create the tool root, kind chooses the entry's
// view. After the load the entry has only its kind and its blob to go by, so both parts must come
// back, fit each other and be attached.
TEST(CompositionLoad, PlacedToolsAreRebuiltFromTheirBlobs) {
  const struct {
    std::string fixture;
    uint8_t kind, root_kind, subtype;
  } cases[] = {
      {"magnifier.txt", CAP_TOOL_MAGNIF, TOOL_MAGNIFIER, 0},
      {"rectangle_tool.txt", CAP_TOOL_RECT, TOOL_TYPE, TYPE_TOOL_RECTANGLE},
      {"callout_bare.txt", CAP_TOOL_CALLOUT, TOOL_TEXT, 0},
  };
  DocumentPlace place;
  for (const auto& c : cases) {
    rCapEntry* entry = place.capture.AppendEntry();
    entry->kind = c.kind;
    entry->tool_root = placed_tool(c.fixture, c.root_kind, c.subtype);
    ASSERT_NE(entry->tool_root, nullptr) << c.fixture;
    entry->tool_view = kind_make_view(c.kind);
    // The view has to be attached to the root its own entry holds; the load is checked for the
    // same link further down.
    ASSERT_TRUE(entry->tool_view->AttachTool(entry->tool_root.get())) << c.fixture;
  }
  zef_test::VectorFlow flow;
  std::string error;
  ASSERT_EQ(save_into(place, flow, nullptr, &error), JOB_DONE) << error;
  DocumentPlace loaded;
  ASSERT_EQ(load_from(loaded, flow, &error), JOB_DONE) << error;
  int32_t key = 0;
  for (const rCapEntry* entry = loaded.capture.FirstEntry(); entry; entry = loaded.capture.NextEntry(entry)) {
    // No pictures are stored here, so the three blobs take the keys 1, 2 and 3 in entry order.
    EXPECT_EQ(entry->dref, ++key);
    ASSERT_NE(entry->tool_root, nullptr) << key;
    ASSERT_NE(entry->tool_view, nullptr) << key;
    EXPECT_EQ(entry->tool_view->Tool(), entry->tool_root.get()) << key;
    EXPECT_TRUE(kind_view_matches(entry->kind, entry->tool_view.get())) << key;
  }
  // Without this an empty composition would pass, since the loop would check nothing.
  EXPECT_EQ(key, 3);
}

// Every case fails for one cause, so its code tells which check caught it: 2 for a container of
// another signature, 6 for a text that does not parse or lacks cap_entries, and 7a, 7b and 7c for
// a cref, rref or img_back whose picture is absent.
TEST(CompositionLoad, FailuresAndTheirCodes) {
  DocumentPlace saved;
  saved.AddImage(2, 2, 1);
  zef_test::VectorFlow good;
  ASSERT_EQ(save_into(saved, good), JOB_DONE);
  // This container gets the text of a good save, so only the signature differs from what the load
  // expects.
  const std::string settings_header = "~{ZodiZero <format=\"Pictavon Settings\";version=1.0>}";
  const struct {
    std::string name;
    std::unique_ptr<zef_test::VectorFlow> flow;
    std::string code;
  } cases[] = {
      {"another header", container_with(document_of(good), {}, settings_header), "(code 2)"},
      {"no cap_entries block", container_with(section_of("  ~<of_direfn = \"a.png\">\r\n")), "(code 6)"},
      {"a document that does not parse", container_with("~[cap_entries"), "(code 6)"},
      // A container without pictures still resolves the keys.
      {"a key without its picture",
       container_with(section_of("  ~[cap_entries]\r\n    ~[cap_entry]\r\n      ~<cref = 1>\r\n    ~]\r\n  ~]\r\n")),
       "(code 7a)"},
      {"a sample key without its picture",
       container_with(section_of("  ~[cap_entries]\r\n    ~[cap_entry]\r\n      ~<rref = 2>\r\n    ~]\r\n  ~]\r\n")),
       "(code 7b)"},
      {"a background key without its picture",
       container_with(section_of("  ~[cap_entries]\r\n  ~]\r\n  ~<img_back = 1>\r\n")), "(code 7c)"},
  };
  for (const auto& c : cases) {
    DocumentPlace place;
    std::string error;
    EXPECT_EQ(load_from(place, *c.flow, &error), JOB_FAILED) << c.name;
    EXPECT_NE(error.find(c.code), std::string::npos) << c.name << ": " << error;
  }
}

// Resolves the keys directly, without a load job, because the entry is put together by hand: a
// text entry that has a view and a dref to an existing blob. The blob is found, but the kind has
// no tool to build from it, which gives code 7e.
TEST(CompositionLoad, AToolBlobOnAnEntryOfNoToolKindFails) {
  zef_test::VectorFlow flow;
  cXFile writer;
  ASSERT_TRUE(writer.OpenWrite(&flow, cnCompositionSignature));
  const char blob[] = "any tool";
  // The first data block gets key 1, the value set as dref below.
  ASSERT_EQ(writer.AddData(blob, sizeof blob), 1);
  ASSERT_TRUE(writer.Close());
  flow.position = 0;
  cXFile container;
  ASSERT_TRUE(container.OpenRead(&flow, cnCompositionSignature));
  cCapture capture;
  rCapEntry* entry = capture.AppendEntry();
  entry->kind = CAP_TEXT;
  entry->tool_view = std::make_unique<cViewSingle>(nullptr);
  entry->dref = 1;
  try {
    composition_resolve_keys(capture, container);
    // Reached only if nothing was thrown; without it a call that wrongly succeeds would let the
    // test pass.
    ADD_FAILURE() << "resolved";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("(code 7e)"), std::string::npos) << e.what();
  }
}

// The document parses completely and brings new settings, and fails only when its picture key is
// resolved. A load that applied settings as it read them would leave traces in the place, so each
// part is compared with its state from before.
TEST(CompositionLoad, AFailedLoadChangesNothing) {
  DocumentPlace place;
  place.AddImage(3, 3, 1);
  place.commons->of_direfn = "/home/me/mine.png";
  place.commons->embedded_background.reset(document_picture(2, 2, 5).release());
  place.commons->composition->bc_embedded = true;
  // Copies, not pointers: the place's own records are the ones a load would alter, and comparing
  // them with themselves would prove nothing.
  auto before = rComposition::Create();
  before->Assign(place.commons->composition.get());
  auto line_before = rTLineAttr::Create();
  line_before->Assign(place.commons->tool_line.get());

  auto changed = rComposition::Create();
  // The values written here differ from those in the place, so that a partly applied load is
  // visible.
  changed->df_border = true;
  changed->mg_margdx = 99;
  auto line = rTLineAttr::Create();
  line->pen_width = 13;
  const std::string body = zef_test::write_text([&](cWriteFlow& text) {
    text.WriteLine("  ~[cap_entries]");
    text.WriteLine("    ~[cap_entry]");
    text.WriteLine("      ~<kind = IMAGE>");
    // The container below holds a single picture, so key 5 finds none and the load ends with code
    // 7a.
    text.WriteLine("      ~<cref = 5>");
    text.WriteLine("    ~]");
    text.WriteLine("  ~]");
    changed->Write(text, "  ");
    line->Write(text, "  ");
    text.WriteLine("  ~<of_direfn = \"other.png\">");
  });
  BitmapPtr one = document_picture(2, 2, 3);
  auto flow = container_with(section_of(body), {one.get()});
  std::string error;
  ASSERT_EQ(load_from(place, *flow, &error), JOB_FAILED);
  EXPECT_NE(error.find("(code 7a)"), std::string::npos) << error;
  EXPECT_EQ(place.capture.Count(), 1);
  EXPECT_NE(place.capture.FirstEntry()->img_source, nullptr);
  EXPECT_TRUE(place.commons->composition->Equals(before.get()));
  EXPECT_TRUE(place.commons->tool_line->Equals(line_before.get()));
  EXPECT_EQ(place.commons->of_direfn, "/home/me/mine.png");
  EXPECT_NE(place.commons->embedded_background, nullptr);
  EXPECT_TRUE(place.commons->composition->bc_embedded);
}

// A document may come from elsewhere, so a path in it must not lead out of its folder. Of a
// picture name only the last part counts, and it is looked up beside the document; if no regular
// file of that name is there, the name becomes empty. The output name likewise keeps only its last
// part.
TEST(CompositionLoad, ADocumentNamesNoFile) {
  zef_test::TempDir folder;
  zef_test::write_file(folder / "wm.png", "a picture beside the document");
  // The link lies in the document's folder but points out of it, so looking up the bare name alone
  // would accept it.
  std::filesystem::create_symlink("/etc/hostname", folder.path() / "linked.png");
  auto composition = rComposition::Create();
  composition->bc_imgfnm = "../../../../etc/hostname";
  // Backslashes must separate folders as well: cut at the last one, this leaves wm.png, which
  // exists beside the document.
  composition->wm_imgfnm = "C:\\Users\\someone\\wm.png";
  composition->bc_bckgrd = rGradient::Create();
  composition->bc_bckgrd->bmpfn = "/etc/hostname";
  const auto body_with = [&](const std::string& background) {
    // Changes the one shared composition, so each call writes the background of its own case while
    // the watermark and gradient names stay the same.
    composition->bc_imgfnm = background;
    return section_of(zef_test::write_text([&](cWriteFlow& text) {
      text.WriteLine("  ~[cap_entries]");
      text.WriteLine("  ~]");
      composition->Write(text, "  ");
      text.WriteLine("  ~<of_direfn = \"/etc/cron.d/evil\">");
    }));
  };
  const struct {
    std::string background;
    std::string expected;
  } cases[] = {
      {"../../../../etc/hostname", ""},
      {"linked.png", ""},  // a link is not a regular file of the folder
      {"/somewhere/else/wm.png", folder / "wm.png"},
  };
  for (const auto& c : cases) {
    const std::string name = folder / "doc.screenshot";
    auto flow = container_with(body_with(c.background));
    // The container goes to a real file here, because the names are resolved against the folder of
    // the document's file name.
    zef_test::write_file(name, std::string(flow->bytes.begin(), flow->bytes.end()));
    DocumentPlace place;
    place.commons->of_direfn = "/home/me/out/mine.png";
    auto job = make_worker<cLoadComposition>(name, place.Place(nullptr));
    job->Start(false);
    ASSERT_EQ(job->State(), JOB_DONE) << c.background;
    // The folder is the one the place already had; the document supplies only the last part of its
    // path.
    EXPECT_EQ(place.commons->of_direfn, "/home/me/out/evil") << c.background;
    EXPECT_EQ(place.commons->composition->bc_imgfnm, c.expected) << c.background;
    EXPECT_EQ(place.commons->composition->wm_imgfnm, folder / "wm.png") << c.background;
    ASSERT_NE(place.commons->composition->bc_bckgrd, nullptr);
    // The gradient carries a file name of its own, and loading the document must not set off
    // reading it.
    EXPECT_FALSE(place.commons->composition->bc_bckgrd->file_loading);
  }
}

// The mark is read inside the message handler, the one moment the test gets control while the job
// is running. It must be above zero for both blocks, picture and document, and back at zero once
// Start returns.
TEST(CompositionLoad, ReportsFileBlocksAndRaisesTheJobMark) {
  DocumentPlace saved;
  saved.AddImage(2, 2, 1);
  zef_test::VectorFlow flow;
  ASSERT_EQ(save_into(saved, flow), JOB_DONE);
  DocumentPlace place;
  flow.position = 0;
  auto job = make_worker<cLoadComposition>("", place.Place(&flow));
  std::vector<std::string> messages;
  job->SetOnMessage([&](cBase*) {
    std::string text;
    job->GetMessage(text);
    messages.push_back(text + (gCaptureJobRunning.load() > 0 ? " running" : ""));
  });
  ASSERT_TRUE(job->Start(false));
  EXPECT_EQ(messages, (std::vector<std::string>{"File Block: 1 of 2 running", "File Block: 2 of 2 running"}));
  EXPECT_EQ(gCaptureJobRunning.load(), 0);
}

// Both kinds of slash end a folder part. A path that ends in a slash, or whose last part is "..",
// has no usable file name and gives an empty string.
TEST(CompositionNames, BareNames) {
  const struct {
    std::string name, bare;
  } cases[] = {
      {"shot.png", "shot.png"}, {"/a/b/shot.png", "shot.png"}, {"C:\\a\\shot.png", "shot.png"},
      {"/a/..", ""},            {"/a/", ""},                   {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(composition_bare_name(c.name), c.bare) << c.name;
}

}  // namespace
