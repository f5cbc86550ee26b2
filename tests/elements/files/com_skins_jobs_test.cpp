// The save and load jobs of tool files, run threaded and in the caller's thread: round trips,
// the thumbnail plan and background, what write-all leaves out, the coded failures, the
// read-only paths and the progress messages.
#include "elements/files/com_skins_jobs.h"
#include "elements/files/com_tool_kinds.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "elements/kinds/com_skins_embedded.h"
#include "elements/kinds/com_skins_image.h"
#include "elements/kinds/com_skins_svg.h"
#include "framework/container/com_xfile.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_memory.h"
#include "framework/core/zef_zlib.h"
#include "framework/system/zef_platform_file.h"
#include "framework/system/zef_platform_file_dir.h"
#include "framework/vector/zef_svg.h"
#include "tests/elements/zef_test_canvas.h"
#include "tests/elements/zef_test_elements.h"

namespace {

// Both the saves and the containers read back here use this one header; a container opened under
// another is refused, as ContainerFailures checks. It is computed during static initialisation, so
// tool_file_header must not come to depend on a global that another source file initialises at run
// time.
const std::string cnTextHeader = tool_file_header(TOOL_TEXT, 0);

// A scratch folder of the test's own, removed with everything in it.
class Folder {
public:
  Folder() {
    // mkdtemp writes the name it made over the six X characters, so the template has to be a
    // writable array and not a pointer to a literal. The answer points into this array; path
    // copies the text before the array goes away.
    char name[] = "/tmp/zef-skin-jobs-XXXXXX";
    const char* made = mkdtemp(name);
    EXPECT_NE(made, nullptr);
    path = made ? made : "/tmp";
  }
  ~Folder() {
    // rmdir takes only an empty folder, so the files go first. The list is flat: a test that made
    // a subfolder with something in it would leave both behind, without any message.
    for (const std::string& file : Files()) std::remove((path + "/" + file).c_str());
    rmdir(path.c_str());
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    // With -A the hidden names are listed too, but not "." and "..", so a leftover temporary file
    // shows even when its name begins with a dot. The path goes into the command unquoted, which
    // works because the template holds no blank or shell character.
    const std::string command = "ls -A " + path;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char line[512];
      while (fgets(line, sizeof line, pipe)) {
        std::string name(line);
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
        names.push_back(name);
      }
      pclose(pipe);
    }
    return names;
  }
  std::string path;
};

// A text tool read from a body.
std::unique_ptr<rSkinToolText> tool_from(const std::string& list_body, double width = 200, double height = 100) {
  auto tool = std::make_unique<rSkinToolText>();
  // The lists have to exist before List() is dereferenced for the read below.
  tool->NewLists();
  tool->width = width;
  tool->height = height;
  const zef_test::TreeRead read =
      zef_test::read_tree(*tool, *tool->List(), zef_test::body(list_body));
  // EXPECT and not ASSERT, since ASSERT returns without a value and this function has to return a
  // tool. After a failed read the caller still gets the tool, with whatever was read, and the
  // failure is already recorded with its tag.
  EXPECT_TRUE(read.answer) << read.tag;
  return tool;
}

// A fill colour, an entry directly in the list and a second one inside a nested group, so a round
// trip with this body also covers a level below the top.
const char* const cnBody =
    "~<fillcolor=[255,0,0,255]>~{draw_rectangle <entry;x=10;y=10;dx=100;dy=50>}"
    "~[foreach<group;type=TEXTSHAPE;name=body>]~{draw_circle <entry;type=SHAPE;x=150;y=50;r=30>}~]";

// Runs a job threaded (waiting for its end) or in the caller's thread; answers its state.
template <class Job>
uint8_t run(const std::shared_ptr<Job>& job, bool threaded) {
  if (!threaded) {
    // Without a thread the whole job runs inside Start, so the state read next is already the
    // final one.
    job->Start(false);
    return job->State();
  }
  // The wait polls 2000 times at 5 ms, about 10 seconds at least. A job still running after that
  // answers JOB_RUNNING, which fails the callers' comparison with JOB_DONE instead of hanging the
  // test run.
  EXPECT_TRUE(job->Start(true));
  for (int i = 0; i < 2000 && job->State() == JOB_RUNNING; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return job->State();
}

std::string error_text(cWorker& job) {
  std::string text;
  job.GetErrorText(errRunTime, text);
  return text;
}

// The document of a container with its date line masked.
std::string document_of(cFlow& flow, const std::string& header) {
  // An earlier save or read leaves the flow at some other position, so it is rewound here and
  // callers need not do it. Failures come back as marker texts, since a function with a return
  // value cannot use ASSERT; the marker then shows up in the caller's failed comparison.
  flow.Seek(0);
  cXFile file;
  if (!file.OpenRead(&flow, header)) return "<unreadable>";
  cWriteFlow* document = file.ReadDocument(false);
  if (!document) return "<no document>";
  std::string text = zef_test::written(*document);
  const size_t at = text.find("~{#LastSave = \"");
  // The searched text is 15 characters long up to and including the quote, and a date such as
  // 01.02.2024;10:20:30 has 19, so exactly the date is replaced by a mask of equal length. Without
  // it two saves made in different seconds would never compare equal.
  if (at != std::string::npos) text.replace(at + 15, 19, "dd.mm.yyyy;hh:mm:ss");
  return text;
}

// A text tool's save into the flow (or, without one, into the named file).
std::shared_ptr<cSaveSkin> save_job(rSkinSingleRoot* root, cFlow* flow, rSaveSkinOptions options = {},
                                    std::string_view name = {}) {
  // The flow argument overwrites whatever the options carried. Root and flow are handed over as
  // bare pointers, so the caller has to keep both alive until the job has ended.
  options.flow = flow;
  return make_worker<cSaveSkin>(root, name, cnTextHeader, options);
}

// The tool is saved, loaded from the same flow and saved again, and the two documents are compared
// with their dates masked. Comparing texts catches anything the load drops or changes that the
// writer would have written, without checking field by field.
TEST(SkinJobs, ASaveAndALoadGiveTheSameDocumentAgain) {
  for (const bool threaded : {false, true}) {
    SCOPED_TRACE(threaded);
    std::unique_ptr<rSkinToolText> tool = tool_from(cnBody);
    cWriteFlow first;
    first.Rewrite();
    ASSERT_EQ(run(save_job(tool.get(), &first), threaded), JOB_DONE);
    const std::string document = document_of(first, cnTextHeader);
    // Four characters: the mark ~} and a line end. The load insists on this beginning;
    // LoadFailuresAndKeys shows a document with something before it refused as read only.
    EXPECT_EQ(document.substr(0, 4), "~}\r\n");
    EXPECT_NE(document.find("~{#LastSave = \"dd.mm.yyyy;hh:mm:ss\" }\r\n\r\n~\\tool@text\\\r\n"), std::string::npos);
    // The last five characters are the closing mark, a tilde and two backslashes, followed by CR
    // and LF.
    EXPECT_EQ(document.substr(document.size() - 5), "~\\\\\r\n");

    first.Seek(0);
    auto load = make_worker<cLoadSkin>("", cnTextHeader, TOOL_TEXT, 0, &first);
    ASSERT_EQ(run(load, threaded), JOB_DONE) << error_text(*load);
    EXPECT_EQ(load->GetProgress(), 0);  // one block: the document
    std::unique_ptr<rSkinSingleRoot> loaded = load->TakeRoot();
    ASSERT_NE(loaded, nullptr);
    // TakeRoot hands the tree over to the caller, so a second call has nothing left to give and
    // answers null. The loaded tree therefore does not depend on the job staying alive.
    EXPECT_EQ(load->TakeRoot(), nullptr);
    EXPECT_EQ(loaded->Width(), 200);

    cWriteFlow second;
    second.Rewrite();
    ASSERT_EQ(run(save_job(loaded.get(), &second), threaded), JOB_DONE);
    EXPECT_EQ(document_of(second, cnTextHeader), document);
  }
}

// An embedded block sits between two images, so the keys show how the two sorts are numbered and
// the load has to match each block to its own entry.
TEST(SkinJobs, ImagesAndDataBlocksTravelInTheFile) {
  std::unique_ptr<rSkinToolText> tool =
      tool_from("~{draw_image <name=\"one\";x=5;y=5;width=40;height=30>}~{embedded <name=\"notes\";"
                "filename=\"notes.txt\">}~{draw_image <name=\"two\";x=50;y=5;width=40;height=30>}");
  rDrawEntry* first = tool->List()->EntryAt(1);
  rDrawEntry* notes = tool->List()->EntryAt(2);
  rDrawEntry* second = tool->List()->EntryAt(3);
  auto opened = [](int32_t width, int32_t height) {
    auto* bitmap = new cBitmap(width, height, bmf_32BGRA);
    EXPECT_TRUE(bitmap->Allocate(width, height));
    return bitmap;
  };
  // The two bitmaps differ in size, 6 by 4 and 3 by 9, so a load that swapped them would be
  // noticed by the width and height checks below.
  ASSERT_TRUE(image_of_entry(first)->SetBitmap(opened(6, 4)));
  ASSERT_TRUE(image_of_entry(second)->SetBitmap(opened(3, 9)));
  const std::string bytes = "the attached file's bytes";
  void* block = zef_test::block_of(bytes);
  ASSERT_NE(block, nullptr);
  static_cast<rObjEmbedded*>(notes->Element())->SetData(block, int32_t(bytes.size()));

  cWriteFlow flow;
  flow.Rewrite();
  ASSERT_EQ(run(save_job(tool.get(), &flow), false), JOB_DONE);
  // Images and data blocks are counted apart, each from 1 in the order of the walk. The images get
  // 1 and 2, and the embedded block between them gets 1 as well, so a key means something only
  // together with its sort.
  EXPECT_EQ(first->container_key, 1u);
  EXPECT_EQ(second->container_key, 2u);
  EXPECT_EQ(notes->container_key, 1u);
  flow.Seek(0);
  // A job on the stack is started only with Start(false) in these tests: it has then ended before
  // the variable goes out of scope. Threaded runs take theirs from make_worker.
  cLoadSkin load("", cnTextHeader, TOOL_TEXT, 0, &flow);
  ASSERT_TRUE(load.Start(false)) << error_text(load);
  std::unique_ptr<rSkinSingleRoot> loaded = load.TakeRoot();
  ASSERT_NE(loaded, nullptr);
  cBitmap* one = image_of_entry(loaded->List()->EntryAt(1))->Bitmap();
  cBitmap* two = image_of_entry(loaded->List()->EntryAt(3))->Bitmap();
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(one->Width(), 6);
  EXPECT_EQ(two->Height(), 9);
  const void* data = nullptr;
  int64_t size = 0;
  // Data blocks of an element are counted from 1, like the entries of EntryAt. The bytes are
  // copied into a string for the comparison and not freed here.
  ASSERT_TRUE(loaded->List()->EntryAt(2)->Element()->DataAt(1, data, size));
  EXPECT_EQ(std::string(static_cast<const char*>(data), size_t(size)), bytes);
  // The keys tie entries to blocks only within one file. After a load they are 0 again, and the
  // next save numbers afresh.
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(loaded->List()->EntryAt(i)->container_key, 0u) << i;
}

// An SVG text parsed, and its text compressed in a block of mem_alloc, as the designer's
// load gives them to the element.
bool give_svg(rObjSVG* svg, const std::string& text) {
  auto image = std::make_unique<cImageSVG>();
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
  // The image is parsed before the block is allocated, so a text that does not parse returns
  // without a block to give back.
  if (!flow.Open() || !image->Open(&flow)) return false;
  void* block = zef_test::block_of(text);
  if (!block) return false;
  // The size passed is the length of the plain text, not of a compressed one. Image and block both
  // go to the element here; the test touches neither afterwards.
  return svg->SetImage(std::move(image), block, true, int32_t(text.size()));
}

// The text an SVG element keeps, inflated.
std::string svg_text(const rObjSVG* svg) {
  void* inflated = nullptr;
  int64_t size = 0;
  // A null element, an element without data and data that will not inflate all answer the same
  // marker, so a test comparing with the expected text fails readably instead of crashing.
  if (!svg || !svg->Data() || !zlib_decompress(svg->Data(), svg->DataSize(), inflated, size)) return "<none>";
  std::string text(static_cast<const char*>(inflated), size_t(size));
  // The inflated block belongs to this function. It is released with mem_free, and only after the
  // string has taken its own copy.
  mem_free(inflated);
  return text;
}

// What a tool draws on a fresh 200 x 100 canvas, every entry shown.
std::vector<uint8_t> pixels_of(rSkinSingleRoot& tool) {
  zef_test::rTestCanvas canvas(200, 100);
  // Mind the order of the sizes: the canvas is made with 200, 100, while this call takes 100
  // before 200. It has to come before Draw, which draws onto the canvas given here.
  tool.PrepareToolDrawing(&canvas.rs, nullptr, nullptr, nullptr, 100, 200, false, 0);
  tool.Draw(false, true);
  return canvas.Pixels();
}

TEST(SkinJobs, SvgElementsTravelInTheFile) {
  // Two SVG elements around an embedded block: their compressed texts are data blocks of the
  // container in walk order, and each comes back to its own element, parsed and drawn.
  const std::string red = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\">"
                          "<rect width=\"20\" height=\"10\" fill=\"#ff0000\"/><circle cx=\"5\" cy=\"5\" r=\"4\" "
                          "fill=\"#0000ff\"/></svg>";
  const std::string green = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
                            "<circle cx=\"5\" cy=\"5\" r=\"5\" fill=\"#00ff00\"/></svg>";
  for (const bool threaded : {false, true}) {
    SCOPED_TRACE(threaded);
    std::unique_ptr<rSkinToolText> tool =
        tool_from("~[draw_svg <entry;name=\"red\";x=10;y=10;width=80;height=40;angle=15>]~]"
                  "~{embedded <name=\"notes\";filename=\"notes.txt\">}"
                  "~[draw_svg <entry;name=\"green\";x=120;y=20;width=50;height=50>]~]");
    rDrawEntry* first = tool->List()->EntryAt(1);
    rDrawEntry* notes = tool->List()->EntryAt(2);
    rDrawEntry* second = tool->List()->EntryAt(3);
    ASSERT_TRUE(give_svg(svg_of_entry(first), red));
    ASSERT_TRUE(give_svg(svg_of_entry(second), green));
    const std::string bytes = "notes";
    void* block = zef_test::block_of(bytes);
    ASSERT_NE(block, nullptr);
    static_cast<rObjEmbedded*>(notes->Element())->SetData(block, int32_t(bytes.size()));
    // Drawn before the save, while the elements still hold just what the test gave them; the
    // loaded tool is compared with this picture.
    const std::vector<uint8_t> drawn = pixels_of(*tool);

    cWriteFlow flow;
    flow.Rewrite();
    ASSERT_EQ(run(save_job(tool.get(), &flow), threaded), JOB_DONE);
    // SVG texts and embedded bytes share one count, unlike images, which have their own. The notes
    // take 2, so the second SVG gets 3 and not 2.
    EXPECT_EQ(first->container_key, 1u);
    EXPECT_EQ(notes->container_key, 2u);
    EXPECT_EQ(second->container_key, 3u);
    const std::string document = document_of(flow, cnTextHeader);
    // The document names an SVG's block by its key, which is how a text in the container can be
    // matched to its element again. The links are therefore 1 and 3, with the notes' 2 skipped.
    EXPECT_NE(document.find("link=\"svg:1\""), std::string::npos) << document;
    EXPECT_NE(document.find("link=\"svg:3\""), std::string::npos) << document;

    flow.Seek(0);
    auto load = make_worker<cLoadSkin>("", cnTextHeader, TOOL_TEXT, 0, &flow);
    ASSERT_EQ(run(load, threaded), JOB_DONE) << error_text(*load);
    std::unique_ptr<rSkinSingleRoot> loaded = load->TakeRoot();
    ASSERT_NE(loaded, nullptr);
    const rObjSVG* loaded_red = svg_of_entry(loaded->List()->EntryAt(1));
    const rObjSVG* loaded_green = svg_of_entry(loaded->List()->EntryAt(3));
    ASSERT_NE(loaded_red, nullptr);
    ASSERT_NE(loaded_green, nullptr);
    EXPECT_EQ(svg_text(loaded_red), red);
    EXPECT_EQ(svg_text(loaded_green), green);
    ASSERT_NE(loaded_red->Image(), nullptr);
    EXPECT_TRUE(loaded_red->Image()->IsOpened());
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(loaded->List()->EntryAt(i)->container_key, 0u) << i;
    EXPECT_EQ(pixels_of(*loaded), drawn) << "the loaded tool draws its images as before";
    // Guards the comparison above, which two blank canvases would pass as well.
    EXPECT_NE(drawn, zef_test::rTestCanvas(200, 100).Pixels()) << "the images drew something";

    cWriteFlow again;
    again.Rewrite();
    ASSERT_EQ(run(save_job(loaded.get(), &again), threaded), JOB_DONE);
    // The loaded entries came with keys of 0, so equal documents also show that the second save
    // handed out 1, 2 and 3 again; any other numbering would change the links.
    EXPECT_EQ(document_of(again, cnTextHeader), document);
  }
}

TEST(SkinJobs, ThumbnailPlans) {
  // The columns from render onwards are what the plan must answer. In an area the numbers are x,
  // y, dx and dy, then two that turn up as lossless and alternate, then noth, which holds the
  // thumbnail back unless the save forces it.
  struct Row {
    const char* name;
    double width, height;
    bool box;
    rObjectArea area;
    bool force;
    bool render, crop;
    int32_t size;
    bool lossless, alternate;
  };
  // The size of 1750 follows from the box: raised to 32 units it has to fill 160 pixels, so the
  // whole document of 350 is drawn 350 * 160 / 32 = 1750 pixels wide. By the same sums, 40 units
  // of 100000 map to 0.064 of a pixel, while 32 of 5000 map to 1.024 but would need a drawing
  // 25000 pixels wide; both are refused.
  const Row rows[] = {
      {"no box", 350, 350, false, {}, false, true, false, 160, false, false},
      {"the whole document", 350, 350, true, {0, 0, 350, 350, 1, 1, 0}, false, true, false, 160, true, true},
      {"beyond the right edge", 350, 350, true, {300, 0, 100, 100, 0, 0, 0}, false, false, false, 160, false, false},
      {"20 by 20 enlarged and cropped", 350, 350, true, {10, 10, 20, 20, 0, 0, 0}, false, true, true, 1750, false,
       false},
      {"10 by 10 raised to 32", 350, 350, true, {10, 10, 10, 10, 0, 0, 0}, false, true, true, 1750, false, false},
      {"noth", 350, 350, true, {0, 0, 350, 350, 0, 0, 1}, false, false, false, 160, false, false},
      {"noth forced", 350, 350, true, {0, 0, 350, 350, 0, 0, 1}, true, true, false, 160, false, false},
      {"a negative corner", 350, 350, true, {-1, 0, 40, 40, 0, 0, 0}, false, false, false, 160, false, false},
      {"a zero-sized document", 0, 350, false, {}, false, false, false, 160, false, false},
      {"a document of no number", std::nan(""), 350, false, {}, false, false, false, 160, false, false},
      {"an infinite box", 350, 350, true, {0, 0, INFINITY, 10, 0, 0, 0}, false, false, false, 160, false, false},
      {"a box mapped under a pixel", 100000, 100000, true, {0, 0, 40, 40, 0, 0, 0}, false, false, false, 160,
       false, false},
      {"a box enlarged beyond the bound", 5000, 5000, true, {0, 0, 32, 32, 0, 0, 0}, false, false, false, 160,
       false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A null area stands for a tool without a box, which is not the same as an area of zeros.
    const rThumbnailPlan plan = thumbnail_plan(row.width, row.height, row.box ? &row.area : nullptr, row.force);
    EXPECT_EQ(plan.render, row.render);
    EXPECT_EQ(plan.crop, row.crop);
    // Where nothing is rendered the size has no meaning, and the 160 in those rows is only a
    // filler. The flags are checked in every row, so a refused plan must leave them off.
    if (row.render) {
      EXPECT_EQ(plan.size, row.size);
    }
    EXPECT_EQ(plan.lossless, row.lossless);
    EXPECT_EQ(plan.alternate, row.alternate);
  }
  const rObjectArea small{10, 10, 10, 10, 0, 0, 0};
  // Both sides of the small box are raised to the minimum of 32, not only the size derived from
  // them.
  const rThumbnailPlan raised = thumbnail_plan(350, 350, &small, false);
  EXPECT_EQ(raised.w, 32);
  EXPECT_EQ(raised.h, 32);
}

// Red, green and blue each within 24 of the expected (lossy thumbnails).
bool near(uint32_t color, uint32_t expected) {
  // Only the three colour bytes are compared; the top byte, alpha, is left out and has to be
  // checked separately with GetAlpha.
  for (int shift : {0, 8, 16}) {
    // The bytes are turned into int before subtracting, since an unsigned difference below zero
    // would wrap to a huge number. A difference of exactly 24 still passes: 231 counts as near
    // 255, 230 does not.
    const int a = int(color >> shift & 0xFF), b = int(expected >> shift & 0xFF);
    if (a - b > 24 || b - a > 24) return false;
  }
  return true;
}

// A root whose thumbnail box is a test element of the given area.
class BoxedTool : public rSkinToolText {
public:
  struct Box : rElementRoutines {
    // Answering true says that there is an area, whatever its numbers. A test sets the area before
    // it starts the save, which asks for it here.
    bool ObjectArea(rObjectArea& out) override {
      out = area;
      return true;
    }
    rObjectArea area;
  };
  // The box comes from the member and not from an entry in the list, so a test can use any area
  // without writing an object for it. The pointer holds as long as the tool does.
  rElementRoutines* ThumbnailBox() override { return &box; }
  Box box;
};

TEST(SkinJobs, TheThumbnailTakesItsBoxAndBackground) {
  struct Row {
    const char* name;
    const char* background;
    rObjectArea area;
    uint8_t kind;  // 0: none stored
    int32_t width;
  };
  const Row rows[] = {
      {"whole, fill colour background", "~<fillcolor=[0,0,255,255];name=file_thumbnail>", {0, 0, 350, 350, 0, 0, 0},
       xkTHM, 160},
      {"whole, lossless second variant", "", {0, 0, 350, 350, 1, 1, 0}, xkSHL, 160},
      {"beyond the edge", "", {300, 0, 100, 100, 0, 0, 0}, 0, 0},
      {"20 by 20, cropped", "", {10, 10, 20, 20, 0, 0, 0}, xkTHM, 160},
      {"10 by 10, raised to 32", "", {10, 10, 10, 10, 0, 0, 0}, xkTHM, 160},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    BoxedTool tool;
    tool.NewLists();
    tool.width = tool.height = 350;
    tool.box.area = row.area;
    // The background goes inside the group and ahead of the red square. With an empty background
    // nothing is named file_thumbnail, and the picture has to stay transparent where the square
    // does not reach.
    const zef_test::TreeRead read = zef_test::read_tree(
        tool, *tool.List(), std::string("~[tooltext<group>]") + row.background +
                                "~<fillcolor=[255,0,0,255]>~{draw_rectangle <entry;x=0;y=0;dx=20;dy=20>}~]");
    ASSERT_TRUE(read.answer) << read.tag;
    cWriteFlow flow;
    flow.Rewrite();
    ASSERT_EQ(run(save_job(&tool, &flow), false), JOB_DONE);
    flow.Seek(0);
    cXFile file;
    ASSERT_TRUE(file.OpenRead(&flow, cnTextHeader));
    // The entries are searched directly because ReadThumbnail does not tell which of the four
    // kinds is stored, and the kind is what separates a lossy from a lossless thumbnail here.
    const rXEntry* thumbnail = nullptr;
    for (const rXEntry* entry = file.Entries().FirstEntry(); entry; entry = file.Entries().NextEntry(entry))
      if (entry->kind == xkTHM || entry->kind == xkTHL || entry->kind == xkSHM || entry->kind == xkSHL)
        thumbnail = entry;
    if (row.kind == 0) {
      EXPECT_EQ(thumbnail, nullptr);
      continue;
    }
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(thumbnail->kind, row.kind);
    bool alternate = false;
    cBitmap* bitmap = file.ReadThumbnail(false, alternate);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Width(), row.width);
    // The height is compared with the width's column: every box in the rows is square, so the
    // thumbnail is too.
    EXPECT_EQ(bitmap->Height(), row.width);
    if (std::string(row.background).empty()) {
      // The red square covers the top-left of a cropped box, transparent elsewhere.
      if (row.area.dx < 100) {
        EXPECT_TRUE(near(bitmap->GetPixel(5, 5), 0xFF0000u)) << std::hex << bitmap->GetPixel(5, 5);
      }
      // In a cropped box 32 units fill 160 pixels, 5 pixels to a unit, so pixel 150 lies 30 units
      // in and past the square, which ends at 20. For the whole document, pixel 150 is at 150 *
      // 350 / 160 = 328, far past it as well.
      EXPECT_EQ(bitmap->GetAlpha(150, 150), 0);
    } else {
      EXPECT_TRUE(near(bitmap->GetPixel(150, 150), 0x0000FFu)) << std::hex << bitmap->GetPixel(150, 150);
      // The whole document is shown at 160 / 350, so the square of 20 covers only about 9 pixels.
      // Pixel 2 falls inside it, while 150 above shows the background.
      EXPECT_TRUE(near(bitmap->GetPixel(2, 2), 0xFF0000u)) << std::hex << bitmap->GetPixel(2, 2);
    }
  }
}

// The pixels of the thumbnail a saved flow holds; empty when it has none.
std::vector<uint32_t> thumbnail_pixels(cFlow& flow) {
  flow.Seek(0);
  cXFile file;
  if (!file.OpenRead(&flow, cnTextHeader)) return {};
  bool alternate = false;
  cBitmap* bitmap = file.ReadThumbnail(false, alternate);
  std::vector<uint32_t> pixels;
  // The null check is part of the loop's condition, so a container without a thumbnail gives an
  // empty vector. The pixels are copied out row by row while the file object is still alive.
  for (int32_t y = 0; bitmap && y < bitmap->Height(); ++y)
    for (int32_t x = 0; x < bitmap->Width(); ++x) pixels.push_back(bitmap->GetPixel(x, y));
  return pixels;
}

TEST(SkinJobs, ARootSavedTwiceDrawsItsTextAgain) {
  // The first save's thumbnail lays the text out with a font of the job's own, gone when
  // the job ends; the second save draws the same root, and its kept layout, again.
  std::unique_ptr<rSkinToolText> tool =
      tool_from("~{font <face=\"Arial\";size=40>}~<fillcolor=[0,0,0,255]>"
                "~{draw_string <entry;x=10;y=60;text=\"Abc\">}");
  cWriteFlow first, second;
  first.Rewrite();
  second.Rewrite();
  ASSERT_EQ(run(save_job(tool.get(), &first), false), JOB_DONE);
  // The second save runs in a thread of its own, after the first job has gone, so nothing the
  // first one made for its drawing can be relied on.
  ASSERT_EQ(run(save_job(tool.get(), &second), true), JOB_DONE);
  EXPECT_EQ(document_of(second, cnTextHeader), document_of(first, cnTextHeader));
  const std::vector<uint32_t> pixels = thumbnail_pixels(first);
  ASSERT_FALSE(pixels.empty());
  // The top byte of a pixel is its alpha. Without a pixel more than half opaque, the comparison
  // below could pass on two empty pictures.
  EXPECT_TRUE(std::any_of(pixels.begin(), pixels.end(), [](uint32_t p) { return (p >> 24) > 128; }))
      << "the text has ink";
  EXPECT_EQ(thumbnail_pixels(second), pixels);
}

TEST(SkinJobs, AThumbnailBoxObjectOfTheDocument) {
  // A box reaching beyond the document suppresses the thumbnail; noth does too.
  for (const char* box : {"x=300;y=0;dx=100;dy=100", "x=0;y=0;dx=200;dy=100;noth=yes"}) {
    SCOPED_TRACE(box);
    std::unique_ptr<rSkinToolText> tool =
        tool_from(std::string("~{object <entry;type=THUMBBOX;") + box + ">}~{draw_line <entry;x1=0;y1=0;x2=9;y2=9>}");
    // A tool without a box gets a thumbnail, so the null expected below means something only if
    // the box object was found. The first box starts at 300, right of the 200 wide document; the
    // second covers the document exactly, so noth alone can hold the picture back.
    ASSERT_NE(tool->ThumbnailBox(), nullptr);
    cWriteFlow flow;
    flow.Rewrite();
    ASSERT_EQ(run(save_job(tool.get(), &flow), false), JOB_DONE);
    flow.Seek(0);
    cXFile file;
    ASSERT_TRUE(file.OpenRead(&flow, cnTextHeader));
    bool alternate = false;
    EXPECT_EQ(file.ReadThumbnail(false, alternate), nullptr);
  }
}

TEST(SkinJobs, AGradientThumbnailBackground) {
  // Red to blue across the document, behind a small green square.
  BoxedTool tool;
  tool.NewLists();
  tool.width = tool.height = 350;
  tool.box.area = {0, 0, 350, 350, 1, 0, 0};
  const zef_test::TreeRead read = zef_test::read_tree(
      tool, *tool.List(),
      "~[tooltext<group>]~[gradient <gbox=yes;x=0;y=0;dx=350;dy=350;name=file_thumbnail;kind=LINEAR_X;"
      "c1=[255,0,0];c2=[0,0,255]>]~]~<fillcolor=[0,255,0,255]>~{draw_rectangle <entry;x=150;y=150;dx=50;dy=50>}~]");
  ASSERT_TRUE(read.answer) << read.tag;
  cWriteFlow flow;
  flow.Rewrite();
  ASSERT_EQ(run(save_job(&tool, &flow), false), JOB_DONE);
  flow.Seek(0);
  cXFile file;
  ASSERT_TRUE(file.OpenRead(&flow, cnTextHeader));
  bool alternate = false;
  cBitmap* bitmap = file.ReadThumbnail(false, alternate);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_TRUE(near(bitmap->GetPixel(1, 10), 0xFF0000u)) << std::hex << bitmap->GetPixel(1, 10);
  EXPECT_TRUE(near(bitmap->GetPixel(158, 10), 0x0000FFu)) << std::hex << bitmap->GetPixel(158, 10);
  // Pixel 80 maps to 80 * 350 / 160 = 175, the middle of the green square from 150 to 200. The two
  // points above it lie at a height of about 22 units, clear of the square, and near the two ends
  // of the gradient.
  EXPECT_TRUE(near(bitmap->GetPixel(80, 80), 0x00FF00u)) << std::hex << bitmap->GetPixel(80, 80);
  EXPECT_EQ(bitmap->GetAlpha(0, 0), 255);
}

TEST(SkinJobs, AGivenThumbnailAndNoThumbnail) {
  std::unique_ptr<rSkinToolText> tool = tool_from(cnBody);
  cBitmap given(7, 5, bmf_32BGRA);
  ASSERT_TRUE(given.Allocate(7, 5));
  // The given bitmap is passed in both rounds, so the second shows that no_thumbnail wins over it.
  // It lives on the stack and serves two saves, which means a job may only borrow it.
  for (const bool none : {false, true}) {
    cWriteFlow flow;
    flow.Rewrite();
    ASSERT_EQ(run(save_job(tool.get(), &flow, {.no_thumbnail = none, .thumbnail = &given}), false), JOB_DONE);
    flow.Seek(0);
    cXFile file;
    ASSERT_TRUE(file.OpenRead(&flow, cnTextHeader));
    bool alternate = false;
    cBitmap* stored = file.ReadThumbnail(false, alternate);
    if (none) {
      EXPECT_EQ(stored, nullptr);
    } else {
      ASSERT_NE(stored, nullptr);
      // A width of 7 shows that the given bitmap was stored at its own size; a rendered thumbnail
      // would be 160 wide.
      EXPECT_EQ(stored->Width(), 7);
    }
  }
}

TEST(SkinJobs, WriteAllOffLeavesOutHiddenEntries) {
  // A gradient or image element with images is not in the model yet: a stand-in gives one.
  struct Pictured : rElementRoutines {
    int32_t ImageCount() const override { return 1; }
    // The bitmap is borrowed. It is declared before the loop and so outlives each tool and element
    // that points to it.
    cBitmap* ImageAt(int32_t) const override { return bitmap; }
    cBitmap* bitmap = nullptr;
  };
  cBitmap picture(3, 3, bmf_32BGRA);
  ASSERT_TRUE(picture.Allocate(3, 3));
  for (const bool write_all : {false, true}) {
    SCOPED_TRACE(write_all);
    std::unique_ptr<rSkinToolText> tool = tool_from("~{draw_line <entry;name=gone;x1=0;y1=0;x2=5;y2=5>}");
    // Both entries are hidden, this line and the picture added below, so whatever differs between
    // the two rounds comes from write_all alone.
    tool->List()->FirstEntry()->show = 0;
    rDrawEntry* image = zef_test::add_entry(*tool->List(), DK_IMAGE, "picture");
    auto* element = new Pictured;
    element->bitmap = &picture;
    image->value.element = element;
    image->has_routines = 1;
    image->show = 0;
    cWriteFlow flow;
    flow.Rewrite();
    ASSERT_EQ(run(save_job(tool.get(), &flow, {.write_all = write_all}), false), JOB_DONE);
    flow.Seek(0);
    cXFile file;
    ASSERT_TRUE(file.OpenRead(&flow, cnTextHeader));
    EXPECT_EQ(file.ImageCount(), write_all ? 1 : 0);
    // An entry that is left out gets no key, and its picture gets no block either. Otherwise the
    // container would carry images that nothing in the document refers to.
    EXPECT_EQ(image->container_key, write_all ? 1u : 0u);
    const std::string document = document_of(flow, cnTextHeader);
    EXPECT_EQ(document.find("gone") != std::string::npos, write_all) << document;
  }
}

// A container holding the document text under the text tool's header, and images.
void container_with(cWriteFlow& flow, const std::string& document_text, int images = 0) {
  // Building the container by hand lets a test store a faulty document that a save would not
  // write. An ASSERT in here only leaves this function: the calling test records the failure but
  // runs on.
  flow.Rewrite();
  cXFile file;
  ASSERT_TRUE(file.OpenWrite(&flow, cnTextHeader));
  cWriteFlow document;
  document.Rewrite();
  document.WriteText(document_text);
  cBitmap picture(2, 2, bmf_32BGRA);
  ASSERT_TRUE(picture.Allocate(2, 2));
  // The images go in ahead of the document, which makes the document the last block.
  // ProgressIsReportedPerBlock counts on this: 3 images and the document are 4 blocks.
  for (int i = 0; i < images; ++i) ASSERT_GT(file.AddImage(&picture), 0);
  ASSERT_TRUE(file.AddDocument(&document, true));
  ASSERT_TRUE(file.Close());
  // The flow is left at its start, so a caller can pass it straight to a load.
  flow.Seek(0);
}

// A small document that loads: the opening mark, the tool's section with its sizes, one group
// holding a single line, and the closing mark. It is a std::string so that a row can put text in
// front of it with a plus.
const std::string cnDocument =
    "~}\r\n~\\tool@text\\\r\n  ~<scdx = 10 >~<scdy = 10 >~{initialize}"
    "~[tooltext<group>]~{draw_line <entry;x1=0;y1=0;x2=5;y2=5>}~]\r\n~\\\\\r\n";

TEST(SkinJobs, LoadFailuresAndKeys) {
  struct Row {
    const char* name;
    std::string document;
    uint8_t kind;
    int images;
    const char* message;  // null: loads
  };
  // Each failing row spoils one thing. The second and third use the good document, so only the
  // text in front of it or the kind asked for can be the cause; the last two have a proper
  // beginning and fail later, in the structure.
  const Row rows[] = {
      {"loads with keys 0", cnDocument, TOOL_TEXT, 2, nullptr},
      {"not beginning with ~}", "~{x}" + cnDocument, TOOL_TEXT, 0,
       "This File is Read Only.~)Author of the File has not authorized~)the possibility of modifications."},
      {"an unknown kind", cnDocument, '8', 1, "Empty file object !~)(code 5b)"},
      {"a faulty element", "~}\r\n~\\tool@text\\~<scdx = 1 >~<scdy = 1 >~{initialize}~[tooltext<group>]"
                           "~{draw_line <entry;x1=0>}~]~\\\\",
       TOOL_TEXT, 0, "Failed reading document structure !~){PE9}~)(code 6)"},
      {"no section", "~}\r\n", TOOL_TEXT, 0, "Failed reading document structure !~){}~)(code 6)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    cWriteFlow flow;
    container_with(flow, row.document, row.images);
    cLoadSkin job("", cnTextHeader, row.kind, 0, &flow);
    const bool done = job.Start(false);
    EXPECT_EQ(done, row.message == nullptr);
    if (row.message) {
      EXPECT_EQ(job.State(), JOB_FAILED);
      // The whole text is compared, code included, since the code tells apart failures that share
      // a message.
      EXPECT_EQ(error_text(job), row.message);
      continue;
    }
    std::unique_ptr<rSkinSingleRoot> root = job.TakeRoot();
    ASSERT_NE(root, nullptr);
    root->List()->FirstEntry()->container_key = 7;
    EXPECT_EQ(root->List()->Count(), 1);
  }
  // Keys are 0 after a load of a file with images, whatever they held.
  cWriteFlow flow;
  container_with(flow, cnDocument, 1);
  cLoadSkin job("", cnTextHeader, TOOL_TEXT, 0, &flow);
  ASSERT_TRUE(job.Start(false));
  // The tree returned by TakeRoot is a temporary here. It lives until the end of the whole
  // statement, so the key is still valid while it is compared.
  EXPECT_EQ(job.TakeRoot()->List()->FirstEntry()->container_key, 0u);
}

TEST(SkinJobs, ContainerFailures) {
  struct Row {
    const char* name;
    std::string bytes;
    const char* message;
  };
  cWriteFlow good;
  container_with(good, cnDocument);
  // The bytes of a container that loads, from which both rows are made. The first swaps its header
  // by cutting off as many characters as cnTextHeader has, which relies on the header standing as
  // plain text at the very front.
  const std::string whole = zef_test::written(good);
  const Row rows[] = {
      {"another signature", "~{ZodiZero <format=\"Other\";version=1.0>}" + whole.substr(cnTextHeader.size()),
       "Wrong file format or data corruption !~)(code 2b)"},
      {"cut short", whole.substr(0, whole.size() / 2), "Wrong file format or data corruption !~)(code 2b)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    cMemoryFlow flow = cMemoryFlow::CreateOnMemory(row.bytes.data(), int64_t(row.bytes.size()));
    ASSERT_TRUE(flow.Open());
    cLoadSkin job("", cnTextHeader, TOOL_TEXT, 0, &flow);
    EXPECT_FALSE(job.Start(false));
    EXPECT_EQ(error_text(job), row.message);
  }
  // A container without a document.
  cWriteFlow empty;
  empty.Rewrite();
  {
    // The file object gets a scope of its own, so it is closed and gone before the flow is rewound
    // and read.
    cXFile file;
    ASSERT_TRUE(file.OpenWrite(&empty, cnTextHeader));
    ASSERT_TRUE(file.Close());
  }
  empty.Seek(0);
  cLoadSkin job("", cnTextHeader, TOOL_TEXT, 0, &empty);
  EXPECT_FALSE(job.Start(false));
  // Code 3 and not 2b: this container opens properly, and the load fails only when it finds no
  // document in it.
  EXPECT_EQ(error_text(job), "Wrong file format or data corruption !~)(code 3)");
}

TEST(SkinJobs, FilesSaveThroughATemporaryFileAndLoadReadOnly) {
  Folder folder;
  const std::string name = folder.path + "/a" + tool_file_extension(TOOL_TEXT, 0);
  std::unique_ptr<rSkinToolText> tool = tool_from(cnBody);
  for (const bool threaded : {false, true}) {
    // A null flow sends the save to the named file. The second round saves over the file of the
    // first, so replacing an existing file is covered too.
    auto job = save_job(tool.get(), nullptr, {}, name);
    ASSERT_EQ(run(job, threaded), JOB_DONE) << error_text(*job);
  }
  // The listing must hold this one name: a temporary file left by either save would appear beside
  // it.
  EXPECT_EQ(folder.Files(), std::vector<std::string>{"a.VectorCalloutTool"});
  std::string before;
  ASSERT_TRUE(file_read_whole(name, before, 1 << 24));

  // Read-only: the file loads all the same.
  ASSERT_EQ(chmod(name.c_str(), 0444), 0);
  for (const bool threaded : {false, true}) {
    auto load = make_worker<cLoadSkin>(name, cnTextHeader, TOOL_TEXT, 0, nullptr);
    ASSERT_EQ(run(load, threaded), JOB_DONE) << error_text(*load);
    EXPECT_NE(load->TakeRoot(), nullptr);
  }
  // Writable again, so that the file's mode cannot be what stops the saves below.
  ASSERT_EQ(chmod(name.c_str(), 0644), 0);

  // A save that fails at the end, and one cancelled, leave the old file and nothing else.
  std::unique_ptr<rSkinToolText> other = tool_from("~{draw_line <entry;x1=0;y1=0;x2=1;y2=1>}");
  {
    cSaveSkin failing(other.get(), name, "");
    EXPECT_FALSE(failing.Start(false));
    EXPECT_EQ(error_text(failing), "Failed to create destination file !~)(code 2)");
  }
  {
    cSaveSkin cancelled(other.get(), name, cnTextHeader);
    // The abort is asked for before the start, so the job meets it every time and the test needs
    // no second thread or timing.
    cancelled.Abort(true);
    EXPECT_FALSE(cancelled.Start(false));
    EXPECT_EQ(error_text(cancelled), "Failed to finish saving file !~)(code 9)");
  }
  std::string after;
  ASSERT_TRUE(file_read_whole(name, after, 1 << 24));
  // The bytes are compared, date line included, and the saves that failed were of a different
  // tool, so even a complete but unwanted replacement would be noticed.
  EXPECT_EQ(after, before);
  EXPECT_EQ(folder.Files(), std::vector<std::string>{"a.VectorCalloutTool"});

  // A missing file, and a folder that cannot be written.
  cLoadSkin missing(folder.path + "/none", cnTextHeader, TOOL_TEXT, 0, nullptr);
  EXPECT_FALSE(missing.Start(false));
  EXPECT_EQ(error_text(missing), "Failed to open source file !~)(code 1)");
  cSaveSkin nowhere(other.get(), folder.path + "/no/such/a.tool", cnTextHeader);
  // The folders in this path do not exist and the save does not make them, so it fails with code 1
  // while creating its file.
  EXPECT_FALSE(nowhere.Start(false));
  EXPECT_EQ(error_text(nowhere), "Failed to create destination file !~)(code 1)");
}

TEST(SkinJobs, ProgressIsReportedPerBlock) {
  cWriteFlow flow;
  container_with(flow, cnDocument, 3);
  cLoadSkin job("", cnTextHeader, TOOL_TEXT, 0, &flow);
  std::vector<std::string> messages;
  // Start(false) calls this handler in the test's own thread, so the vector needs no lock. A
  // threaded run would.
  job.SetOnMessage([&](cBase*) {
    std::string text;
    job.GetMessage(text);
    messages.push_back(text + " " + std::to_string(job.GetProgress()));
  });
  ASSERT_TRUE(job.Start(false));
  // A message comes before its block is read, and the percentage counts the blocks already done:
  // block 3 of 4 reports 2 * 100 / 4 = 50. So 100 does not appear, and a file with one block stays
  // at 0.
  EXPECT_EQ(messages, (std::vector<std::string>{"File Block: 1 of 4 0", "File Block: 2 of 4 25",
                                                "File Block: 3 of 4 50", "File Block: 4 of 4 75"}));
  EXPECT_TRUE(job.HasProgress());

  // A cancelled load fails.
  flow.Seek(0);
  cLoadSkin cancelled("", cnTextHeader, TOOL_TEXT, 0, &flow);
  cancelled.Abort(true);
  EXPECT_FALSE(cancelled.Start(false));
  EXPECT_EQ(cancelled.State(), JOB_FAILED);
}

TEST(SkinJobs, FileHeadersAndExtensions) {
  struct Row {
    uint8_t kind, subtype;
    const char* header;
    const char* extension;
  };
  // The header is compared when a file is opened, so changing a text here means that files saved
  // under the old one no longer load. A kind or subtype without a file type, such as subtype 6 of
  // TOOL_TYPE, answers two empty strings.
  const Row rows[] = {
      {TOOL_TEXT, 0, "~{ZodiZero <format=\"Vector Text Tool\";version=1.0>}", ".VectorCalloutTool"},
      {TOOL_MAGNIFIER, 0, "~{ZodiZero <format=\"Vector Magnifier Tool\";version=1.0>}", ".VectorMagnifierTool"},
      {TOOL_TYPE, 1, "~{ZodiZero <format=\"Vector Type Tool - Line\";version=1.0>}", ".VectorLineTool"},
      {TOOL_TYPE, 5, "~{ZodiZero <format=\"Vector Type Tool - Text\";version=1.0>}", ".VectorTextTool"},
      {TOOL_TYPE, 6, "", ""},
      {TOOL_IMAGE, 0, "~{ZodiZero <format=\"Vector Image Tool\";version=1.0>}", ".VectorImageTool"},
      {TOOL_STICKY_NOTE, 3, "~{ZodiZero <format=\"Vector Sticky Note\";version=1.0>}", ".VectorStickyNote"},
      {'4', 0, "", ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(tool_file_header(row.kind, row.subtype), row.header);
    EXPECT_EQ(tool_file_extension(row.kind, row.subtype), row.extension);
  }
}

}  // namespace
