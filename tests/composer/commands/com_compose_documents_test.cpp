// The document commands: the unsaved-changes question and what each answer lets go on, the
// save through ".saving" with its failures and cancels, the open of both forms with what a
// failure leaves, the text-form reader's staged settings and the names a document may give,
// and the "Reopen" list.
#include "composer/commands/com_compose_documents.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "capture/records/com_composition_attr.h"
#include "capture/records/com_shadow_attr.h"
#include "capture/records/com_shape_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_dest_fn.h"
#include "composer/model/com_capture.h"
#include "composer/model/com_composition_file.h"
#include "composer/commands/com_compose_captures.h"
#include "controls/dialogs/qln_message_box.h"
#include "controls/scenes/qln_shell.h"
#include "framework/codecs/zef_png.h"
#include "framework/core/zef_base64.h"
#include "framework/core/zef_base_crc.h"
#include "framework/core/zef_base_memory.h"
#include "framework/core/zef_zlib.h"
#include "tests/composer/commands/com_fake_compose_window.h"
#include "tests/support/zef_test_file.h"
#include "tests/support/zef_test_image.h"

namespace {

namespace fs = std::filesystem;

// A file that does not exist reads as an empty string, because the stream fails to open and its
// iterator is at the end at once. The tests lean on this: "not written" and "empty" both give size
// 0, with no error.
std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the bytes
// can be read back as soon as the call returns. An existing file is cut to the new content. The
// folder must exist; a failed open goes unreported.
void put_file(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A "bitmap" entry with its inline picture of one colour; damaged: its checksum is wrong.
std::string picture_entry(const std::string& label, int32_t width, int32_t height, uint32_t color,
                          bool damaged = false) {
  std::string pixels;
  // Appends the colour's four bytes as they lie in memory. On a little-endian machine 0xFF336699
  // becomes 99 66 33 FF, which is the BGRA order the entry declares.
  for (int32_t i = 0; i < width * height; ++i) pixels.append(reinterpret_cast<const char*>(&color), 4);
  void* packed = nullptr;
  int64_t packed_size = 0;
  // The compressor hands back a buffer that the caller must free, hence the mem_free once the
  // base64 text has been made from it.
  EXPECT_TRUE(zlib_compress(pixels.data(), int64_t(pixels.size()), packed, packed_size, 6));
  const std::string text = base64_encode(packed, packed_size);
  mem_free(packed);
  // The checksum runs over the base64 text, not over the pixels or the packed bytes. Adding 1 for
  // a damaged entry leaves every size and the data itself right, so the checksum is the one thing
  // a reader can object to.
  const int32_t crc = int32_t(crc32_update(0xFFFFFFFFu, text.data(), int64_t(text.size())) + (damaged ? 1 : 0));
  // Three sizes go with the picture: blsz is the length of the base64 text, bfsz that of the
  // compressed bytes and dtsz that of the raw pixels, so 6 by 4 pixels give dtsz=96. The "!" can
  // end the text because base64 never contains that character.
  return "~{bitmap@" + label + " <geo=BGRA;dx=" + std::to_string(width) + ";dy=" + std::to_string(height) +
         ";crc=" + std::to_string(crc) + ";blsz=" + std::to_string(text.size()) +
         ";bfsz=" + std::to_string(packed_size) + ";dtsz=" + std::to_string(pixels.size()) + ";delimiter=\"!\">}" +
         text + "!\r\n";
}

// A composition in the text form, each part open to change.
struct rTextDocument {
  // When false, the entries and settings follow the thumbnail bare, without the lines that open
  // and close the composition section.
  bool section = true;
  // The dims of the entry, 6 by 4, agree with the size of its inline picture; change both
  // together.
  std::string entries = "  ~[cap_entries]\r\n    ~[cap_entry]\r\n      ~<kind = IMAGE>\r\n      ~<dims_dx = 6>\r\n"
                        "      ~<dims_dy = 4>\r\n      " +
                        picture_entry("cimg", 6, 4, 0xFF336699u) + "    ~]\r\n  ~]\r\n";
  // The margin of 33 differs from the 20 the fixture sets, so a test can tell a setting taken from
  // the document from one left alone.
  std::string composition = "  ~[composition <mg_margdx = 33>]\r\n  ~]\r\n";
  std::string more;  // anything else inside the section

  // The thumbnail stands before the section in both shapes, so a reader has to pass over a picture
  // that belongs to no entry.
  std::string Text() const {
    std::string text = picture_entry("thumbnail", 2, 2, 0xFF000000u);
    if (!section) return text + entries + composition + more;
    return text + "~\\image@composition\\\r\n" + entries + composition + more + "~\\\\\r\n";
  }
};

class ComposeDocuments : public ::testing::Test {
protected:
  // state.Start() comes first, since the settings and the paths below belong to the state it sets
  // up. The margin of 20 is the known value that later checks compare with, and both folders must
  // exist before a test writes or names files in them.
  void SetUp() override {
    state.Start();
    gCaptureCommons->composition->mg_margdx = 20;
    gCaptureCommons->composition->bc_useimg = false;
    gCaptureCommons->composition->wm_imguse = false;
    fs::create_directories(state.Path("docs"));
    fs::create_directories(state.Path("user/out"));
  }
  void TearDown() override { state.End(); }

  void AddPicture(int32_t width = 40, int32_t height = 30) {
    // Pixel (10, 5) becomes 0xFF0A0005, so neighbouring pixels differ. From x = 256 on, the
    // shifted value reaches into the alpha byte, which is already full, so the picture stays
    // opaque and the red values simply start again.
    cBitmap* picture = zef_test::bitmap_of(width, height, bmf_32BGRA, [](int32_t x, int32_t y) {
                         return 0xFF000000u | uint32_t(x) << 16 | uint32_t(y);
                       }).release();
    // The release() above gave up the test's ownership, so the raw pointer is handed over here and
    // the test must not release it. The null window makes this a capture taken with no composer.
    AddCapturedImage(nullptr, picture, {.cbox_r = width, .cbox_b = height, .is_capture = true, .show = false});
  }
  // A composition with unsaved work: one line, named after a document of before.
  void Unsaved() {
    // The lock is held for the whole change, so the entry list, the name and the changed mark are
    // set as one step.
    std::lock_guard hold(gCaptureLock);
    gCapture->Clear();
    rCapEntry* line = gCapture->AppendEntry();
    line->kind = CAP_LINE;
    line->tool_line = rTLineAttr::Create();
    // This name is only compared, never opened: it lets a test see whether the old name survived.
    gCaptureFileName = "/before.Screenshot";
    gCaptureModified = true;
  }
  int32_t Count() {
    // Takes gCaptureLock itself. A test that already holds the lock asks gCapture->Count()
    // directly instead.
    std::lock_guard hold(gCaptureLock);
    return gCapture->Count();
  }
  // A folder in the target's place: no file can be renamed onto it.
  std::string Blocked(const std::string& name) {
    const std::string path = state.Path(name);
    // The rename is refused because rename(2) does not put a file over a directory. That holds for
    // root as well, so these cases need no skip of the kind the read-only folder needs.
    fs::create_directories(path + "/inside");
    return path;
  }

  cComposeTestState state;
  cFakeComposeWindow window;
};

TEST_F(ComposeDocuments, UnsavedChangesQuestionLetsTheCallerGoOnOnlyAfterASave) {
  struct Case {
    const char* name;
    bool modified;
    // What the fake answers if it is asked. "nothing unsaved" carries Cancel on purpose: were the
    // question shown after all, the call would stop and the case would fail.
    int32_t answer;
    bool named;             // gCaptureFileName names an existing file
    // An empty string cancels the dialog. The word "blocked" is a marker that the loop swaps for
    // the path of a folder, on which the save fails.
    std::string save_as;    // the Save As dialog's answer
    bool tray;              // asked with no composer
    // The value confirm_save_changes must return: true tells the caller to give up its command.
    bool stop;
    bool saved;
  };
  const std::string fresh = state.Path("docs/fresh.Screenshot");
  const Case cases[] = {
      {"nothing unsaved", false, DLG_RESULT_CANCEL, false, "", false, false, false},
      {"Cancel stops", true, DLG_RESULT_CANCEL, true, "", false, true, false},
      {"No goes on unsaved", true, DLG_RESULT_NO, true, "", false, false, false},
      {"Yes saves a named document", true, DLG_RESULT_YES, true, "", false, false, true},
      {"Yes asks for a name", true, DLG_RESULT_YES, false, fresh, false, false, true},
      {"Yes with the name dialog cancelled stops", true, DLG_RESULT_YES, false, "", false, true, false},
      {"Yes with a failed save stops", true, DLG_RESULT_YES, false, "blocked", false, true, false},
      {"the tray's Exit: Yes saves too", true, DLG_RESULT_YES, true, "", true, false, true},
  };
  const std::string named = state.Path("docs/named.Screenshot");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both targets are cleared for each case, then the named one gets three bytes. The later test
    // for more than 100 bytes can thus tell a written document from the "old" content and from no
    // file at all.
    fs::remove(named);
    fs::remove(fresh);
    put_file(named, "old");
    AddPicture();
    // Name and mark are set after AddPicture, so each case starts from its own values whatever
    // adding the picture did to them.
    gCaptureFileName = c.named ? named : "";
    gCaptureModified = c.modified;
    // With no composer the boxes go to state.no_window, so the answers must be laid out there and
    // the calls read from there.
    cFakeComposeWindow& asked = c.tray ? state.no_window : window;
    asked.calls.clear();
    asked.answers["Save Changes ?"] = c.answer;
    asked.files = {c.save_as == "blocked" ? Blocked("docs/blocked.Screenshot") : c.save_as};
    EXPECT_EQ(confirm_save_changes(c.tray ? nullptr : &window, "the New Composition"), c.stop);
    EXPECT_EQ(asked.Called("box Save Changes ?"), c.modified);
    // The question is the first box of the case; a save that follows may show more. This needs the
    // boxes emptied at the end of each round.
    if (c.modified) EXPECT_NE(asked.boxes.front().text.find("proceeding to the New Composition ?"), std::string::npos);
    // In the "blocked" case this is the fresh path, which was never written, so its size of 0
    // agrees with saved being false.
    const std::string target = c.named ? named : fresh;
    EXPECT_EQ(c.saved, file_bytes(target).size() > 100) << "a document was written";
    // The mark goes only with a real save. After No the caller goes on while the composition still
    // counts as changed.
    EXPECT_EQ(gCaptureModified.load(), c.modified && !c.saved);
    if (c.saved) EXPECT_EQ(gCaptureFileName, target);
    asked.boxes.clear();
  }
}

// A capture is work: with the composer shown or not, the commands that would drop it ask
// first; No drops it, Cancel keeps it, and after a save nothing asks.
TEST_F(ComposeDocuments, ACaptureIsWorkTheQuestionGuards) {
  struct Case {
    const char* name;
    bool shown;             // the capture went into a shown composer
    const char* command;    // "New", "Open" or "Exit"
    int32_t answer;
    // These cases answer Cancel although no question is expected, so a question asked by mistake
    // would show up as a command that stopped.
    bool saved_first;       // the composition was saved after the capture
    bool asked;
    bool goes_on;           // the command goes on (drops the work)
  };
  const Case cases[] = {
      {"closed composer, New, No", false, "New", DLG_RESULT_NO, false, true, true},
      {"closed composer, Open, Cancel", false, "Open", DLG_RESULT_CANCEL, false, true, false},
      {"closed composer, Exit, Cancel", false, "Exit", DLG_RESULT_CANCEL, false, true, false},
      {"shown composer, New, Cancel", true, "New", DLG_RESULT_CANCEL, false, true, false},
      {"shown composer, Open, No", true, "Open", DLG_RESULT_NO, false, true, true},
      {"shown composer, Exit, No", true, "Exit", DLG_RESULT_NO, false, true, true},
      {"capture, Save, New", false, "New", DLG_RESULT_CANCEL, true, false, true},
      {"capture, Save, Exit", true, "Exit", DLG_RESULT_CANCEL, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      std::lock_guard hold(gCaptureLock);
      gCapture->Clear();
    }
    // Name and mark are emptied before the capture, so a mark found set afterwards can only come
    // from the capture.
    gCaptureFileName.clear();
    gCaptureModified = false;
    cBitmap* picture = zef_test::bitmap_of(40, 30, bmf_32BGRA, zef_test::smooth).release();
    AddCapturedImage(c.shown ? &window : nullptr, picture, {.cbox_r = 40, .cbox_b = 30, .is_capture = true, .show = true});
    EXPECT_TRUE(gCaptureModified.load()) << "a capture counts as a change";
    gOpenComposerRequest = false;
    if (c.saved_first) {
      // A name whose file exists lets SaveComposition write without the Save As dialog, for which
      // this case lays out no answer.
      gCaptureFileName = state.Path("docs/kept.Screenshot");
      put_file(gCaptureFileName, "old");
      ASSERT_TRUE(SaveComposition(&window));
      EXPECT_FALSE(gCaptureModified.load());
    }
    // Exit is asked with a null window, as from the tray, even in the cases whose capture went
    // into a shown composer. Its question therefore lands in state.no_window.
    const bool tray = std::string(c.command) == "Exit";
    cFakeComposeWindow& asked = tray ? state.no_window : window;
    asked.calls.clear();
    asked.answers["Save Changes ?"] = c.answer;
    window.files.clear();  // Open's file dialog: cancelled
    bool went_on = false;
    // Open runs as the whole command, and the file dialog appearing proves that it got past the
    // question. New and Exit are followed only through the question itself, where false from
    // confirm_save_changes means going on.
    if (std::string(c.command) == "Open") {
      Open1Click(window);
      went_on = window.Called("ask Open Screenshot Composition");
    } else {
      went_on = !confirm_save_changes(tray ? nullptr : &window, tray ? "the Exit of the Application" : "the New Composition");
    }
    EXPECT_EQ(asked.Called("box Save Changes ?"), c.asked);
    EXPECT_EQ(went_on, c.goes_on);
    // The one entry is there even when the command may go on, because dropping the work is a later
    // step than asking.
    EXPECT_EQ(Count(), 1) << "asking drops nothing";
  }
}

TEST_F(ComposeDocuments, SaveNamesTheDocumentAndSaveAsGivesTheExtension) {
  AddPicture();
  gCaptureModified = true;
  // The chosen name ends in .png; the checks below want that ending replaced, not a second one
  // added.
  window.files = {state.Path("docs/picture.png")};
  EXPECT_TRUE(SaveComposition(&window)) << "unnamed: Save As";
  const std::string target = state.Path("docs/picture.Screenshot");
  EXPECT_EQ(gCaptureFileName, target);
  EXPECT_FALSE(gCaptureModified.load());
  EXPECT_TRUE(fs::is_regular_file(target));
  EXPECT_FALSE(fs::exists(state.Path("docs/picture.png")));
  // The folder of the last save is remembered with its closing slash; the Open dialog starts from
  // the same setting.
  EXPECT_EQ(gCaptureCommons->path_proj, state.Path("docs") + "/");
  ASSERT_EQ(window.questions.size(), 1u);
  EXPECT_TRUE(window.questions[0].save);
  EXPECT_EQ(window.questions[0].filter, "Quellon Pictavon Screenshot Composition|*.Screenshot");

  AddPicture();
  gCaptureModified = true;
  window.calls.clear();
  EXPECT_TRUE(SaveComposition(&window));
  EXPECT_EQ(window.Count("ask Save Screenshot Composition As ..."), 0) << "named: no dialog";
  EXPECT_TRUE(window.Called("box Wait please ..."));
  EXPECT_TRUE(window.Called("status"));
  // The ".saving" file is the place the new content is written to first. After a good save it has
  // been renamed to the target, so none may be left.
  EXPECT_FALSE(fs::exists(target + ".saving"));

  // A name without any extension must get the document's own added.
  window.files = {state.Path("docs/again")};
  EXPECT_TRUE(SaveCompositionAs(&window));
  EXPECT_EQ(window.questions.back().proposed, "picture.Screenshot") << "the current name proposed";
  EXPECT_EQ(gCaptureFileName, state.Path("docs/again.Screenshot"));
}

TEST_F(ComposeDocuments, AFailedOrCancelledSaveKeepsTheOldDocumentAndLeavesNoSavingFile) {
  AddPicture();
  const std::string document = state.Path("docs/kept.Screenshot");
  ASSERT_TRUE(save_composition_file(document));
  const std::string before = file_bytes(document);
  // Changes the composition after the good save, so a document overwritten by mistake would differ
  // from the bytes kept in "before".
  AddPicture(70, 20);
  struct Case {
    const char* name;
    std::string target;
    bool cancel;
    // save_composition_file works without a window and reports only by its result, which is why
    // the direct case expects no failure box.
    bool box;  // with the composer's boxes; else save_composition_file
    bool failure_shown;
  };
  const Case cases[] = {
      {"the rename fails, direct", Blocked("docs/folder.Screenshot"), false, false, false},
      {"the rename fails, with boxes", Blocked("docs/folder2.Screenshot"), false, true, true},
      {"cancelled in the progress box", document, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window.calls.clear();
    window.cancel_jobs = c.cancel;
    // The name is set to the target beforehand, so the check at the end shows that a failed save
    // neither clears nor alters it.
    gCaptureFileName = c.target;
    gCaptureModified = true;
    bool saved = false;
    if (c.box) {
      window.files = {c.target};
      saved = SaveCompositionAs(&window);
    } else {
      saved = save_composition_file(c.target);
    }
    EXPECT_FALSE(saved);
    EXPECT_FALSE(fs::exists(c.target + ".saving"));
    // A cancel is the user's own choice and brings no failure box, although the save returns false
    // as it does for a failure.
    EXPECT_EQ(window.Called("box Save Failure"), c.failure_shown);
    if (c.failure_shown) EXPECT_NE(window.boxes.back().text.find("(code 10)"), std::string::npos);
    EXPECT_EQ(file_bytes(document), before) << "the old document is untouched";
    EXPECT_TRUE(gCaptureModified.load()) << "nothing of the document state changes";
    EXPECT_EQ(gCaptureFileName, c.target);
  }
}

// A save that the system refuses names the system's reason and leaves the old document.
TEST_F(ComposeDocuments, AFailedSaveNamesTheSystemsReason) {
  AddPicture(300, 200);
  const std::string folder = state.Path("docs/locked");
  fs::create_directories(folder);
  const std::string document = folder + "/kept.Screenshot";
  ASSERT_TRUE(save_composition_file(document));
  const std::string before = file_bytes(document);
  AddPicture(200, 100);
  struct Case {
    const char* name;
    // Sets up the obstacle and returns what must stay alive to keep it in force: the size limit is
    // an object, while the folder's permissions need none, hence the null.
    std::function<std::unique_ptr<zef_test::FileSizeLimit>()> set_up;
    // A string and not a pointer, so the text of strerror is copied at once and a later call
    // cannot overwrite it.
    std::string reason;
  };
  const Case cases[] = {
      {"a folder of read only", [&] {
         // Read and execute without write: the old document can still be reached and read, but no
         // new file can be created beside it, so the save fails with EACCES.
         fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
         return nullptr;
       }, std::strerror(EACCES)},
      {"a file size limit", [&] { return std::make_unique<zef_test::FileSizeLimit>(2000); }, std::strerror(EFBIG)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) == "a folder of read only" && geteuid() == 0) continue;  // root writes anyway
    window.calls.clear();
    window.boxes.clear();
    gCaptureFileName = document;
    std::string text;
    {
      // The limit lives only in this block, so it holds for the save and is gone before the checks
      // run.
      const auto limit = c.set_up();
      EXPECT_FALSE(SaveComposition(&window));
    }
    // Write access comes back before the first ASSERT. An ASSERT that fails leaves the test at
    // once, and the locked folder would then get in the way of removing its files. The next case
    // also needs the folder writable.
    fs::permissions(folder, fs::perms::owner_all);
    ASSERT_TRUE(window.Called("box Save Failure"));
    text = window.boxes.back().text;
    // The box holds markup, not plain text, so the reason goes through words_markup before it is
    // looked for.
    EXPECT_NE(text.find(words_markup(c.reason)), std::string::npos) << text;
    EXPECT_EQ(file_bytes(document), before) << "the old document is untouched";
    EXPECT_FALSE(fs::exists(document + ".saving"));
  }
}

// "Can't Open" says why: the load's coded message; the path wraps after its "/".
TEST_F(ComposeDocuments, CantOpenNamesTheReason) {
  AddPicture(120, 80);
  const std::string saved = state.Path("docs/saved.Screenshot");
  ASSERT_TRUE(save_composition_file(saved));
  const std::string whole = file_bytes(saved);
  // The loop below takes 400 from an unsigned size, so the saved document must be longer than that
  // or the index wraps round. It changes 100 bytes, from 400 to 301 before the end, and keeps the
  // length, so the size gives nothing away.
  std::string damaged = whole;
  // The document chunk comes last: its compressed text no longer inflates.
  for (size_t i = whole.size() - 400; i < whole.size() - 300; ++i) damaged[i] = char(damaged[i] ^ 0x5A);
  // Another kind of file: a PNG's signature and header.
  const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) + std::string(40, '\x11');
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"cut", whole.substr(0, whole.size() / 2)},
      {"damaged", damaged},
      {"foreign", png},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = state.Path(std::string("docs/") + c.name + ".Screenshot");
    put_file(file, c.bytes);
    window.calls.clear();
    window.boxes.clear();
    EXPECT_FALSE(OpenCompositionFile(window, file));
    ASSERT_TRUE(window.Called("box Can't Open"));
    const std::string text = window.boxes.back().text;
    EXPECT_NE(text.find("(code "), std::string::npos) << text;
    // U+200B is the zero-width space: invisible, but a place where the line may break.
    EXPECT_NE(text.find("~($200B)"), std::string::npos) << "the path breaks after its folders";
  }
  // The path is cut after each slash: "/", "a/" and "b.Screenshot" are quoted one by one with a
  // break mark between them. The message is already markup and passes through unchanged.
  EXPECT_EQ(composition_open_failure_text("/a/b.Screenshot", "Bad !~)(code 2)"),
            "Failed to open Screenshot Composition ~)~<ct=Blue>\"~(\"/\")~($200B)~(\"a/\")~($200B)~(\"b.Screenshot\")"
            "\"~>~(p) Bad !~)(code 2)");
}

// What a failed open must leave as it was: the entries (kind and boxes), the name, the
// changed mark, the scene settings, and the output as rendered.
struct rOpenWitness {
  std::vector<std::string> entries;
  std::string name;
  bool modified = false;
  int32_t margin = 0;
  std::vector<uint8_t> output;

  static rOpenWitness Take() {
    rOpenWitness w;
    {
      // The lock covers only the walk over the entries and is released before the output is
      // rendered.
      std::lock_guard hold(gCaptureLock);
      for (const rCapEntry* e = gCapture->FirstEntry(); e; e = gCapture->NextEntry(e))
        w.entries.push_back(std::to_string(e->kind) + " " + std::to_string(e->offs_x) + "," +
                            std::to_string(e->offs_y) + " " + std::to_string(e->bbox_r) + "," +
                            std::to_string(e->bbox_b));
    }
    w.name = gCaptureFileName;
    w.modified = gCaptureModified;
    w.margin = gCaptureCommons->composition->mg_margdx;
    std::unique_ptr<cBitmap, rBitmapRelease> output(render_output_image());
    // Copies row by row through ScanLine, taking width times 4 bytes, so padding between rows
    // never enters the comparison. Without an output image the bytes stay empty, which still
    // compares equal with another such witness.
    if (output)
      for (int32_t y = 0; y < output->Height(); ++y)
        w.output.insert(w.output.end(), output->ScanLine(y), output->ScanLine(y) + output->Width() * 4);
    return w;
  }
  // The default comparison takes in every member, so a member added later is compared without a
  // change here.
  bool operator==(const rOpenWitness&) const = default;
};

TEST_F(ComposeDocuments, OpenReadsBothFormsAndAFailureLeavesTheWorkAsItWas) {
  // A document whose picture lies far inside it (from 12000 bytes on): noise at its top
  // makes the picture's chunk large while the thumbnail before it stays small.
  cBitmap* picture = zef_test::bitmap_of(800, 600, bmf_32BGRA, [](int32_t x, int32_t y) {
                       return x < 160 && y < 120 ? zef_test::noisy(x, y) : 0xFF000000u | zef_test::smooth(x, y);
                     }).release();
  AddCapturedImage(nullptr, picture, {.cbox_r = 800, .cbox_b = 600, .is_capture = true, .show = false});
  const std::string saved = state.Path("docs/saved.Screenshot");
  ASSERT_TRUE(save_composition_file(saved));
  const std::string bytes = file_bytes(saved);
  // The highest byte flipped below is at 18000, so a smaller document would be written past its
  // end. If the picture or the compression changes, this check fails first.
  ASSERT_GT(bytes.size(), 18001u);
  auto file = [&](const std::string& name, const std::string& content) {
    const std::string path = state.Path("docs/" + name);
    put_file(path, content);
    return path;
  };
  std::string flipped = bytes;
  for (size_t at : {12000, 12001, 12002, 14000, 15000, 16000, 17000, 18000}) flipped[at] = char(~flipped[at]);
  std::string random(20000, '\0');
  uint32_t seed = 12345;
  // A fixed seed gives the same "random" file on every run. The arithmetic wraps at 32 bits and
  // the top byte is taken, as the low bits of such a generator repeat quickly. The first step
  // gives 3554416254, whose top byte is 0xD3.
  for (char& c : random) c = char((seed = seed * 1103515245u + 12345u) >> 24);
  std::string png;
  {
    // Unlike a bare header, this is a complete picture the codec can write, so it must be refused
    // for being no document and not for being broken.
    cImagePNG codec;
    const std::vector<uint8_t> written =
        zef_test::saved_bytes(codec, *zef_test::image_of(8, 8, bmf_32BGRA, zef_test::smooth));
    png.assign(written.begin(), written.end());
  }
  rTextDocument no_picture;
  no_picture.entries = "  ~[cap_entries]\r\n    ~[cap_entry]\r\n      ~<kind = IMAGE>\r\n    ~]\r\n  ~]\r\n";
  rTextDocument damaged;
  // The entry and the settings in front of this picture are sound, so the failure comes late, when
  // a reader has already met values that must not reach the canvas.
  damaged.more = "  " + picture_entry("embedd_back", 3, 3, 0xFF00FF00u, true);
  rTextDocument no_section;
  no_section.section = false;

  struct Case {
    const char* name;
    std::string file;
    bool cancel;
    bool opened;
    // Used only where the open succeeds; a failed open is compared with the witness instead. The
    // form without its section opens with 0 entries and keeps the margin of 20, so what lies
    // outside the section is not taken in.
    int32_t entries;
    int32_t margin;  // mg_margdx after an open
    bool cant_open;
  };
  const Case cases[] = {
      {"a saved document", saved, false, true, 1, 20, false},
      {"the text form, whatever the extension", file("text.Screenshot", rTextDocument{}.Text()), false, true, 1, 33,
       false},
      {"the text form without its section", file("bare.Screenshot", no_section.Text()), false, true, 0, 20, false},
      {"an empty file", file("empty.Screenshot", ""), false, false, 0, 0, true},
      {"a copy cut after 9000 bytes", file("cut.Screenshot", bytes.substr(0, 9000)), false, false, 0, 0, true},
      {"a copy with bytes flipped", file("flipped.Screenshot", flipped), false, false, 0, 0, true},
      {"a PNG renamed", file("picture.Screenshot", png), false, false, 0, 0, true},
      {"random bytes", file("random.Screenshot", random), false, false, 0, 0, true},
      {"a missing file", state.Path("docs/missing.Screenshot"), false, false, 0, 0, true},
      {"an unreadable text form", file("damaged.Screenshot", damaged.Text()), false, false, 0, 0, true},
      {"an IMAGE without its picture", file("nopic.Screenshot", no_picture.Text()), false, false, 0, 0, true},
      {"cancelled in the progress box", saved, true, false, 0, 0, false},
  };
  gCaptureCommons->of_fnkind = FILE_NAME_DIRECT;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts again from unsaved work, because a successful open replaces the entries,
    // the name and the mark. The witness must be taken after this and before the open.
    Unsaved();
    gCaptureCommons->composition->mg_margdx = 20;
    const rOpenWitness before = rOpenWitness::Take();
    window.calls.clear();
    window.cancel_jobs = c.cancel;
    EXPECT_EQ(OpenCompositionFile(window, c.file), c.opened);
    EXPECT_EQ(window.Called("box Can't Open"), c.cant_open);
    EXPECT_TRUE(window.Called("status forced"));
    EXPECT_EQ(window.Called("reopen"), c.opened);
    // The name is read after the open, so the window must have been given the output name that is
    // then in force.
    EXPECT_EQ(window.Called("direct " + gCaptureCommons->of_direfn), c.opened);
    if (!c.opened) {
      EXPECT_TRUE(rOpenWitness::Take() == before) << "the work on the canvas stays, named and marked as it was";
      continue;
    }
    EXPECT_EQ(Count(), c.entries);
    EXPECT_EQ(gCaptureCommons->composition->mg_margdx, c.margin);
    EXPECT_EQ(gCaptureFileName, c.file);
    EXPECT_FALSE(gCaptureModified.load());
    EXPECT_EQ(reopen_list().front(), c.file);
    // Taken only now, after Count() has locked and released on its own. The loop then wants every
    // entry of an opened document ready for display.
    std::lock_guard hold(gCaptureLock);
    for (rCapEntry* e = gCapture->FirstEntry(); e; e = gCapture->NextEntry(e)) EXPECT_TRUE(e->img_display);
  }
}

TEST_F(ComposeDocuments, TextFormReadsItsPicturesAndNamesOnlyWhatTheRuleAllows) {
  rCaptureCommons& commons = *gCaptureCommons;
  // The content is no picture at all; for this test it only matters that a file of that name lies
  // beside the document.
  put_file(state.Path("docs/beside.png"), "a picture file");
  struct Case {
    const char* name;
    std::string more;
    bool read;
    bool background, watermark;
    std::string of_direfn;
    std::string bc_imgfnm;
  };
  const std::string user = state.Path("user/out") + "/";
  const Case cases[] = {
      {"a background picture only", "  " + picture_entry("embedd_back", 3, 3, 0xFF00FF00u), true, true, false,
       user + "before.png", ""},
      {"both pictures", "  " + picture_entry("embedd_back", 3, 3, 0xFF00FF00u) + "  " +
                            picture_entry("embedd_wmrk", 2, 2, 0xFFFF0000u),
       true, true, true, user + "before.png", ""},
      {"an output name keeps its bare name in the user's folder", "  ~<of_direfn = \"/etc/cron.d/job.png\">\r\n",
       true, false, false, user + "job.png", ""},
      {"a background file beside the document",
       "  ~[composition <bc_imgfnm = \"/somewhere/else/beside.png\">]\r\n  ~]\r\n", true, false, false,
       user + "before.png", state.Path("docs/beside.png")},
      {"a background file found nowhere", "  ~[composition <bc_imgfnm = \"/etc/passwd\">]\r\n  ~]\r\n", true, false,
       false, user + "before.png", ""},
      {"a damaged watermark changes nothing", "  ~<of_direfn = \"new.png\">\r\n  " +
                                                  picture_entry("embedd_wmrk", 2, 2, 0xFFFF0000u, true),
       false, false, false, user + "before.png", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A successful read writes to the shared settings, so each case puts them back first.
    // wm_embedded is not among them: the case after "both pictures" passes only if the read itself
    // clears it.
    commons.of_direfn = user + "before.png";
    commons.composition->bc_imgfnm.clear();
    commons.embedded_background.reset();
    commons.composition->bc_embedded = false;
    commons.shadow_attr->shd_radix = 3;
    rTextDocument doc;
    // Some cases bring a composition block of their own, so the usual one is left out.
    doc.composition.clear();
    // This line comes after the case's own text. With the damaged watermark the new output name
    // stands before the picture and the shadow after it, and neither may take effect: settings are
    // applied only once the whole document has been read.
    doc.more = c.more + "  ~{shadow_attr@any <shd_radix = 9>}\r\n";
    const std::string path = state.Path("docs/form.Screenshot");
    put_file(path, doc.Text());
    ASSERT_TRUE(composition_is_text_form(path));
    // Held across the read and the checks, to the end of the round.
    std::lock_guard hold(gCaptureLock);
    gCapture->Clear();
    // The line is a marker. The list holds one entry whether the read works or not, so only the
    // kind, IMAGE or LINE, tells whether it was replaced.
    gCapture->AppendEntry()->kind = CAP_LINE;
    EXPECT_EQ(ReadTextComposition(path), c.read);
    EXPECT_EQ(commons.composition->bc_embedded, c.background);
    EXPECT_EQ(commons.embedded_background != nullptr, c.background);
    EXPECT_EQ(commons.composition->wm_embedded, c.watermark);
    EXPECT_EQ(commons.of_direfn, c.of_direfn);
    EXPECT_EQ(commons.composition->bc_imgfnm, c.bc_imgfnm);
    EXPECT_EQ(commons.shadow_attr->shd_radix, c.read ? 9 : 3) << "the default shadow, of any class";
    ASSERT_EQ(gCapture->Count(), 1);
    EXPECT_EQ(gCapture->FirstEntry()->kind, c.read ? CAP_IMAGE : CAP_LINE);
  }
}

TEST_F(ComposeDocuments, OpenCommandAsksFirstAndStartsInTheRememberedFolder) {
  Unsaved();
  window.answers["Save Changes ?"] = DLG_RESULT_CANCEL;
  Open1Click(window);
  EXPECT_TRUE(window.questions.empty()) << "cancelled: no dialog";

  window.answers["Save Changes ?"] = DLG_RESULT_NO;
  gCaptureCommons->path_proj = state.Path("docs") + "/";
  window.files = {""};
  Open1Click(window);
  ASSERT_EQ(window.questions.size(), 1u);
  EXPECT_EQ(window.questions[0].folder, state.Path("docs") + "/");
  EXPECT_EQ(window.questions[0].title, "Open Screenshot Composition");
  EXPECT_EQ(Count(), 1) << "no file chosen: nothing opened";

  // This folder was never created, so the command has to fall back to the "Compositions" folder
  // under the user's documents.
  gCaptureCommons->path_proj = state.Path("gone") + "/";
  window.files = {""};
  Open1Click(window);
  EXPECT_EQ(window.questions[1].folder, documents_folder() + "Compositions/");
}

TEST_F(ComposeDocuments, ReopenListKeepsTenNamesNewestFirst) {
  for (int i = 1; i <= 12; ++i) reopen_add("/docs/" + std::to_string(i) + ".Screenshot");
  // After twelve names the list holds 12 down to 3. Adding 5 again moves it to the front instead
  // of entering it twice; a second copy would have pushed 3 off the end.
  reopen_add("/docs/5.Screenshot");
  const std::vector<std::string> expected = {"/docs/5.Screenshot",  "/docs/12.Screenshot", "/docs/11.Screenshot",
                                             "/docs/10.Screenshot", "/docs/9.Screenshot",  "/docs/8.Screenshot",
                                             "/docs/7.Screenshot",  "/docs/6.Screenshot",  "/docs/4.Screenshot",
                                             "/docs/3.Screenshot"};
  EXPECT_EQ(reopen_list(), expected);
}

TEST_F(ComposeDocuments, OutputImageWithoutWindow) {
  AddPicture(60, 40);
  cBitmap* image = render_output_image();
  ASSERT_NE(image, nullptr);
  // The size is compared after the render, with the output size that the composition itself holds.
  EXPECT_EQ(image->Width(), gCapture->output_dx);
  EXPECT_EQ(image->Height(), gCapture->output_dy);
  // The caller owns the rendered image and must release it; other tests do so through
  // rBitmapRelease.
  image->Release();
}

}  // namespace
