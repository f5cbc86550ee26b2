/*
 * Checks how string lists, window places and pictures are kept in a token-based text format. The
 * list and window tests compose a block in a cWriteFlow, compare its exact bytes, then parse the
 * text through Document and hand the reader a token cursor. A reader that finds its block leaves
 * the cursor on the closing token; one that does not leaves it where it was, so the caller can try
 * another name. Pictures are only read here, so BitmapEntry composes their entries and can spoil
 * single parts. The window tests need a running Qt GUI application with a primary screen.
 */
#include "controls/scenes/qln_commons_teml.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "framework/core/zef_base64.h"
#include "framework/core/zef_base_crc.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_memory.h"
#include "framework/core/zef_zlib.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "tests/support/zef_test_image.h"

namespace {

// What a writer composed.
std::string written(cWriteFlow& flow) {
  // Read fills an existing buffer, so the string gets its full size first. The flow has to go back
  // to byte 0, since composing leaves its position behind the text.
  std::string text(size_t(flow.BytesWritten()), '\0');
  EXPECT_TRUE(flow.Seek(0));
  if (!text.empty()) {
    EXPECT_TRUE(flow.Read(text.data(), flow.BytesWritten()));
  }
  return text;
}

// A parsed document as readers have it: a parser opened on a flow.
class Document {
public:
  // The flow is made on mText, the member, and not on the argument, which is gone once the
  // constructor returns. A failure prints the whole text, so a table row that does not parse shows
  // itself.
  explicit Document(std::string text) : mText(std::move(text)) {
    mFlow.reset(new cMemoryFlow(cMemoryFlow::CreateOnMemory(mText.data(), int64_t(mText.size()))));
    EXPECT_TRUE(mFlow->Open());
    EXPECT_TRUE(mParser.Open(mFlow.get())) << mText;
  }
  const rTCToken* First() const { return mParser.First(); }
  // The first token of the type.
  const rTCToken* Find(uint8_t type) const {
    for (const rTCToken* token = First(); token; token = token->next)
      if (token->type == type) return token;
    return nullptr;
  }

private:
  // Members are destroyed in reverse order: the parser goes first, then the flow it reads, then
  // the text under the flow. Keep the three in this order.
  std::string mText;
  std::unique_ptr<cMemoryFlow> mFlow;
  cParserZodiZero mParser;
};

// ---- string lists ----

TEST(StringLists, TwoStringsAsExactBytesAndBack) {
  const std::vector<std::string> list{"C:\\shots\\a.png", "say \"cheese\""};
  cWriteFlow flow;
  ASSERT_TRUE(flow.Rewrite());
  teml_write_strings(flow, "  ", &list, "recent");
  const std::string text = written(flow);
  EXPECT_EQ(text,
            "  ~[recent]\r\n"
            "    ~<ln01=\"C:\\shots\\a.png\">\r\n"
            "    ~<ln02=\"say \"\"cheese\"\"\">\r\n"
            "  ~]\r\n");
  const Document doc("~\\config@x\\\r\n" + text + "  ~<after = 1 >\r\n~\\\\\r\n");
  const rTCToken* cursor = doc.Find(TCT_STRUCTURE);
  // The entry already in the list must be gone afterwards, which shows that reading replaces the
  // list and does not append. RECENT also differs in case from the written name.
  std::vector<std::string> read{"old"};
  ASSERT_TRUE(teml_read_strings(cursor, &read, "RECENT"));
  EXPECT_EQ(read, list);
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(cursor->type, TCT_STRUCTURE_END);
}

TEST(StringLists, TextsOfTheCodePageReadBackAsWritten) {
  // Each text holds something the format could trip over: bytes above 0x7F, a tilde, nothing at
  // all, angle brackets, a semicolon, blanks at both ends. The blank after \x80 also ends the
  // hexadecimal escape, which would otherwise swallow the 5.
  const std::vector<std::string> list{"caf\xE9 \x80 5", "a~b", "", "<tag>", "semi;colon", "  blanks  "};
  cWriteFlow flow;
  ASSERT_TRUE(flow.Rewrite());
  teml_write_strings(flow, "", &list, "texts");
  const Document doc(written(flow));
  const rTCToken* cursor = doc.First();
  std::vector<std::string> read;
  ASSERT_TRUE(teml_read_strings(cursor, &read, "texts"));
  EXPECT_EQ(read, list);
}

TEST(StringLists, NothingIsWrittenForANullOrEmptyList) {
  const std::vector<std::string> empty;
  cWriteFlow flow;
  ASSERT_TRUE(flow.Rewrite());
  // Neither the start nor the closing line is written, so a file does not tell a null list from an
  // empty one.
  teml_write_strings(flow, "", nullptr, "recent");
  teml_write_strings(flow, "", &empty, "recent");
  EXPECT_EQ(flow.BytesWritten(), 0);
}

TEST(StringLists, AHundredStringsReadBackInFileOrderWhateverTheirNumbers) {
  std::vector<std::string> list;
  for (int i = 1; i <= 100; ++i) list.push_back("item " + std::to_string(i));
  cWriteFlow flow;
  ASSERT_TRUE(flow.Rewrite());
  teml_write_strings(flow, "", &list, "many");
  const std::string text = written(flow);
  // Numbers are padded to two digits and simply grow beyond that: 9 gives ln09, 99 gives ln99 and
  // 100 gives ln100.
  EXPECT_NE(text.find("  ~<ln09=\"item 9\">\r\n  ~<ln10=\"item 10\">\r\n"), std::string::npos);
  EXPECT_NE(text.find("  ~<ln99=\"item 99\">\r\n  ~<ln100=\"item 100\">\r\n~]\r\n"), std::string::npos);

  // The numbers are not read: lines whose numbers were shuffled give the file's order.
  std::vector<int> numbers(100);
  for (int i = 0; i < 100; ++i) numbers[size_t(i)] = i + 1;
  std::shuffle(numbers.begin(), numbers.end(), std::mt19937(38));
  std::string shuffled = "~[many]\r\n";
  std::vector<std::string> in_file_order;
  for (int n : numbers) {
    shuffled += "  ~<ln" + std::to_string(n) + "=\"item " + std::to_string(n) + "\">\r\n";
    in_file_order.push_back("item " + std::to_string(n));
  }
  shuffled += "~]\r\n";
  const Document doc(shuffled);
  const rTCToken* cursor = doc.First();
  std::vector<std::string> read;
  ASSERT_TRUE(teml_read_strings(cursor, &read, "many"));
  EXPECT_EQ(read, in_file_order);
}

TEST(StringLists, WhatTheReaderTakesFromABlock) {
  // The prefix ln in any case makes a property an item: lnx counts, nl01 and x do not. Quoted text
  // and a bare word are values; a number, a list or a missing value is passed over. Items inside a
  // nested block are taken too, and only the list's own closing token ends the reading, so the
  // nested row gives a and b but not c.
  const struct {
    const char* what;
    std::string document;
    bool found;
    std::vector<std::string> list;
  } rows[] = {
      {"a property on the start's own line", "~[l]~<ln01=\"a\">\r\n  ~<ln02=\"b\">\r\n~]", true, {"a", "b"}},
      {"names of any case beginning with ln", "~[l]\r\n~<LN7=\"a\">~<lnx=\"b\">~<Ln=\"c\">~<nl01=\"d\">\r\n~]", true,
       {"a", "b", "c"}},
      {"several in one span", "~[l]\r\n~<ln01=\"a\";ln02=\"b\";x=\"c\">\r\n~]", true, {"a", "b"}},
      {"values that are no text are passed over", "~[l]\r\n~<ln01=12>~<ln02=[1,2]>~<ln03=word>~<ln04>\r\n~]", true,
       {"word"}},
      {"nothing after the end", "~[l]\r\n~<ln01=\"a\">\r\n~]\r\n~<ln02=\"b\">", true, {"a"}},
      {"the end by name", "~[l]\r\n~<ln01=\"a\">\r\n~[~l]\r\n~<ln02=\"b\">", true, {"a"}},
      {"a nested block's end is not the list's", "~[l]\r\n~[n]~<ln01=\"a\">~]~<ln02=\"b\">\r\n~]~<ln03=\"c\">",
       true, {"a", "b"}},
      {"an empty block", "~[l]\r\n~]", true, {}},
      {"an unclosed block reads to the end", "~[l]\r\n~<ln01=\"a\">\r\n~<ln02=\"b\">", true, {"a", "b"}},
      {"another name", "~[other]\r\n~<ln01=\"a\">\r\n~]", false, {"untouched"}},
      {"a label", "~[l@x]\r\n~<ln01=\"a\">\r\n~]", false, {"untouched"}},
      {"not a structure", "~<ln01=\"a\">", false, {"untouched"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const Document doc(row.document);
    const rTCToken* cursor = doc.First();
    // This entry shows both outcomes: a refused block leaves it alone, while a found block clears
    // it even when the block is empty.
    std::vector<std::string> list{"untouched"};
    EXPECT_EQ(teml_read_strings(cursor, &list, "L"), row.found);
    EXPECT_EQ(list, row.list);
    ASSERT_NE(cursor, nullptr);
    if (!row.found) {
      EXPECT_EQ(cursor, doc.First());
    }
  }
  const Document doc("~[l]\r\n~<ln01=\"a\">\r\n~]");
  const rTCToken* cursor = doc.First();
  EXPECT_FALSE(teml_read_strings(cursor, nullptr, "l"));
  EXPECT_EQ(cursor, doc.First());
}

TEST(StringLists, TheCursorIsLeftOnTheClosingToken) {
  const Document doc("~[l]\r\n~<ln01=\"a\">\r\n~]~<next=1>");
  const rTCToken* cursor = doc.First();
  std::vector<std::string> list;
  ASSERT_TRUE(teml_read_strings(cursor, &list, "l"));
  // pair links a start token to its closing token. Because the cursor stops on that one, a caller
  // goes on with cursor->next and misses nothing, even when the next entry follows on the same
  // line.
  EXPECT_EQ(cursor, doc.First()->pair);
  EXPECT_EQ(cursor->next->type, TCT_PROPERTIES);
}

// ---- window placements ----

TEST(FormConfig, StartsUnsetAndInitResetsIt) {
  rFormConfig config;
  EXPECT_TRUE(config.IsUnset());
  EXPECT_FALSE(config.max);
  EXPECT_EQ(int32_t{config.cw}, -1);  // packed: read by value
  EXPECT_EQ(int32_t{config.ch}, -1);
  // The initialiser follows the order of the fields: max, x, y, w, h, cw, ch. The tables below
  // rely on it too.
  config = rFormConfig{true, 1, 2, 3, 4, 5, 6};
  EXPECT_FALSE(config.IsUnset());
  config.Init();
  EXPECT_TRUE(config.IsUnset());
  EXPECT_FALSE(config.max);
  EXPECT_EQ(int32_t{config.ch}, -1);
  // Only the outer rectangle counts.
  const rFormConfig rows[] = {{false, 0, -1, -1, -1, -1, -1}, {false, -1, -1, -1, 0, -1, -1}};
  // One outer field other than -1 is enough to count as set: x is 0 in the first row, h in the
  // second.
  for (const rFormConfig& row : rows) EXPECT_FALSE(row.IsUnset());
  EXPECT_TRUE((rFormConfig{true, -1, -1, -1, -1, 7, 8}).IsUnset());
}

// The fields as text; the record is packed, so they are read by value.
std::string fields(const rFormConfig& c) {
  std::string text = c.max ? "max" : "normal";
  for (int32_t value : {c.x, c.y, c.w, c.h, c.cw, c.ch}) text += " " + std::to_string(value);
  return text;
}

bool same(const rFormConfig& a, const rFormConfig& b) {
  return a.max == b.max && a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h && a.cw == b.cw && a.ch == b.ch;
}

TEST(FormConfig, ABlockAsExactBytesAndBack) {
  const rFormConfig config{true, 40, -12, 800, 600, 784, 561};
  cWriteFlow flow;
  ASSERT_TRUE(flow.Rewrite());
  config.Write(flow, "  ", "form_comp");
  rFormConfig unnamed;
  unnamed.Write(flow, "", "");
  const std::string text = written(flow);
  EXPECT_EQ(text,
            "  ~[FormConfig@form_comp]\r\n"
            "    ~<max=yes>\r\n"
            "    ~<x  =40>\r\n"
            "    ~<y  =-12>\r\n"
            "    ~<w  =800>\r\n"
            "    ~<h  =600>\r\n"
            "    ~<cw =784>\r\n"
            "    ~<ch =561>\r\n"
            "  ~]\r\n"
            "~[FormConfig]\r\n"
            "  ~<max=no>\r\n"
            "  ~<x  =-1>\r\n"
            "  ~<y  =-1>\r\n"
            "  ~<w  =-1>\r\n"
            "  ~<h  =-1>\r\n"
            "  ~<cw =-1>\r\n"
            "  ~<ch =-1>\r\n"
            "~]\r\n");
  const Document doc(text);
  const rTCToken* cursor = doc.First();
  while (cursor && cursor->type != TCT_STRUCTURE) cursor = cursor->next;
  rFormConfig read;
  ASSERT_TRUE(read.Read(cursor, "FORM_COMP"));
  EXPECT_TRUE(same(read, config));
  EXPECT_EQ(cursor->type, TCT_STRUCTURE_END);
  // The unnamed block answers the empty name only.
  for (cursor = cursor->next; cursor && cursor->type != TCT_STRUCTURE; cursor = cursor->next) {
  }
  // Filled with 1 so that the -1 values of the unnamed block are seen to arrive: they are stored
  // like other numbers and not passed over.
  rFormConfig second{true, 1, 1, 1, 1, 1, 1};
  const rTCToken* start = cursor;
  EXPECT_FALSE(second.Read(cursor, "form_comp"));
  // The refused read must not move the cursor, since the next call tries the same block under the
  // empty name.
  EXPECT_EQ(cursor, start);
  ASSERT_TRUE(second.Read(cursor, ""));
  EXPECT_TRUE(same(second, rFormConfig()));
}

TEST(FormConfig, WhatTheReaderTakesFromABlock) {
  const rFormConfig before{false, 1, 2, 3, 4, 5, 6};
  // The label and the property names are matched in any case. yes, On and TRUE turn max on and
  // another text turns it off, with the later property winning: yes then maybe gives false. A
  // value of the wrong kind is skipped and not taken as off, so yes then 1 stays true. In the same
  // way 1.5 and the quoted "7" are no integers and leave x and y alone.
  const struct {
    const char* what;
    std::string document;
    bool found;
    rFormConfig after;
  } rows[] = {
      {"a property on the start's own line", "~[FormConfig@f]~<x=10>\r\n~<y=20>\r\n~]", true, {false, 10, 20, 3, 4, 5, 6}},
      {"names of any case, values kept where absent", "~[formconfig@F]\r\n~<MAX=On>~<W=300;Ch=7>\r\n~]", true,
       {true, 1, 2, 300, 4, 5, 7}},
      {"max by the boolean words", "~[FormConfig@f]\r\n~<max=\"TRUE\">\r\n~]", true, {true, 1, 2, 3, 4, 5, 6}},
      {"anything else is off", "~[FormConfig@f]\r\n~<max=yes>~<max=maybe>\r\n~]", true, {false, 1, 2, 3, 4, 5, 6}},
      {"a max that is no text is passed over", "~[FormConfig@f]\r\n~<max=yes>~<max=1>\r\n~]", true,
       {true, 1, 2, 3, 4, 5, 6}},
      {"values that are no integer are passed over", "~[FormConfig@f]\r\n~<x=1.5>~<y=\"7\">~<h=[1]>\r\n~]", true,
       before},
      {"nothing after the end", "~[FormConfig@f]\r\n~<x=10>\r\n~]~<y=20>", true, {false, 10, 2, 3, 4, 5, 6}},
      {"another label", "~[FormConfig@g]\r\n~<x=10>\r\n~]", false, before},
      {"no label", "~[FormConfig]\r\n~<x=10>\r\n~]", false, before},
      {"another name", "~[Form@f]\r\n~<x=10>\r\n~]", false, before},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const Document doc(row.document);
    const rTCToken* cursor = doc.First();
    rFormConfig config = before;
    EXPECT_EQ(config.Read(cursor, "f"), row.found);
    EXPECT_TRUE(same(config, row.after)) << fields(config);
    ASSERT_NE(cursor, nullptr);
    if (row.found) {
      EXPECT_EQ(cursor->type, TCT_STRUCTURE_END);
    }
  }
}

// A window of the test, placed on the offscreen desktop, its native window made (the
// offscreen platform then gives it a frame, as a window manager would).
struct Window {
  QWidget widget;
  Window(int x, int y, int width, int height) {
    // setGeometry places the client area without the frame, so x and y are the client's corner,
    // while a record stores the frame's.
    widget.setGeometry(x, y, width, height);
    (void)widget.winId();
  }
};

TEST(FormConfig, CaptureTellsWhetherTheOuterPlaceChanged) {
  Window window(30, 40, 320, 200);
  // Coming from an unset record, the first capture is a change; the second finds the same outer
  // place and returns false.
  rFormConfig config;
  EXPECT_TRUE(config.CaptureFrom(&window.widget));
  const QRect frame = window.widget.frameGeometry();
  EXPECT_TRUE(same(config, rFormConfig{false, frame.left(), frame.top(), frame.width(), frame.height(), 320, 200}));
  EXPECT_FALSE(config.CaptureFrom(&window.widget));

  // A client size that differs alone is taken but is no change.
  config.cw = 100;
  // Both client fields are now wrong. The capture corrects them to 320 and 200 and still tells no
  // change.
  config.ch = 90;
  EXPECT_FALSE(config.CaptureFrom(&window.widget));
  EXPECT_EQ(int32_t{config.cw}, 320);
  EXPECT_EQ(int32_t{config.ch}, 200);

  const struct {
    const char* what;
    void (*edit)(rFormConfig&);
  } changes[] = {
      {"x", [](rFormConfig& c) { c.x += 1; }},   {"y", [](rFormConfig& c) { c.y -= 1; }},
      {"w", [](rFormConfig& c) { c.w = 0; }},    {"h", [](rFormConfig& c) { c.h = -1; }},
      {"max", [](rFormConfig& c) { c.max = true; }},
  };
  // Each edit spoils one compared field. The first capture must notice and repair it, the second
  // must find nothing left, and so the next row starts from a correct record.
  for (const auto& change : changes) {
    change.edit(config);
    EXPECT_TRUE(config.CaptureFrom(&window.widget)) << change.what;
    EXPECT_FALSE(config.CaptureFrom(&window.widget)) << change.what;
  }
  EXPECT_FALSE(config.CaptureFrom(nullptr));
}

TEST(FormConfig, ApplyCentresAnUnsetRecordAtTheWindowsSize) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  Window window(5, 6, 300, 200);
  const rFormConfig unset;
  unset.ApplyTo(&window.widget, false);
  const QRect frame = window.widget.frameGeometry();
  EXPECT_EQ(window.widget.size(), QSize(300, 200));
  EXPECT_EQ(frame.left(), (screen.width() - frame.width()) / 2);
  EXPECT_EQ(frame.top(), (screen.height() - frame.height()) / 2);
}

// The client takes the stored client size and the frame the stored corner.
TEST(FormConfig, ApplyGivesTheClientItsSizeAndTheFrameItsPlace) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  ASSERT_GE(screen.width(), 400);
  ASSERT_GE(screen.height(), 300);
  // The rows that fall back to the middle keep the designed size of 100 x 80, so one window of
  // that size tells how large their frame is.
  Window probe(7, 8, 100, 80);
  const QSize frame = probe.widget.frameGeometry().size();
  const QPoint centred((screen.width() - frame.width()) / 2, (screen.height() - frame.height()) / 2);
  // The frame's thickness is taken from the record, outer size less client size. A width of screen
  // + 60 around a client of screen + 50 leaves 10 for the frame, so the client is cut to screen -
  // 10. A top of screen height - 50 with an outer height of 150 moves up to screen height - 150. A
  // record without a client size or off every monitor is dropped as a whole: the window keeps 100
  // x 80 and is centred.
  const struct {
    const char* what;
    rFormConfig config;
    bool position_only;
    QPoint corner;  // the frame's
    QSize client;
  } rows[] = {
      {"client size and place", {false, 20, 30, 260, 180, 250, 150}, false, {20, 30}, {250, 150}},
      {"position only keeps the size", {false, 20, 30, 260, 180, 250, 150}, true, {20, 30}, {100, 80}},
      {"no client size: the designed size, centred", {false, 20, 30, 250, 150, -1, -1}, false, centred, {100, 80}},
      {"no wider than the monitor", {false, 0, 0, screen.width() + 60, 100, screen.width() + 50, 90}, false, {0, 0},
       {screen.width() - 10, 90}},
      {"kept above the monitor's bottom", {false, 20, screen.height() - 50, 250, 150, 250, 150}, false,
       {20, screen.height() - 150}, {250, 150}},
      {"off every monitor", {false, -3000, 30, 250, 150, 250, 150}, false, centred, {100, 80}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Window window(7, 8, 100, 80);
    row.config.ApplyTo(&window.widget, row.position_only);
    EXPECT_EQ(window.widget.frameGeometry().topLeft(), row.corner);
    EXPECT_EQ(window.widget.size(), row.client);
    EXPECT_FALSE(window.widget.isMaximized());
  }
}

// Captured and applied again and again, the place stays where it is.
TEST(FormConfig, CaptureThenApplyKeepsThePlace) {
  Window window(40, 50, 300, 200);
  rFormConfig config;
  config.CaptureFrom(&window.widget);
  // The record is captured anew in each round, so a mix-up of client and frame corner would add
  // the frame's thickness each time and show as a drift from 40, 50.
  for (int32_t round = 0; round < 4; ++round) {
    Window next(7, 8, 100, 80);
    config.ApplyTo(&next.widget, false);
    EXPECT_EQ(next.widget.geometry(), QRect(40, 50, 300, 200)) << round;
    EXPECT_FALSE(config.CaptureFrom(&next.widget)) << round;
  }
}

TEST(FormConfig, ApplyMaximisesOverTheNormalPlace) {
  Window window(7, 8, 100, 80);
  const rFormConfig config{true, 30, 40, 250, 150, 250, 150};
  // The normal place must be set as well as the maximised state: once the state is dropped, the
  // window has to stand at 30, 40 with 250 x 150.
  config.ApplyTo(&window.widget, false);
  EXPECT_TRUE(window.widget.windowState() & Qt::WindowMaximized);
  window.widget.setWindowState(Qt::WindowNoState);
  EXPECT_EQ(window.widget.frameGeometry().topLeft(), QPoint(30, 40));
  EXPECT_EQ(window.widget.size(), QSize(250, 150));
  // Position only holds back the size, not the maximising.
  config.ApplyTo(&window.widget, true);
  EXPECT_TRUE(window.widget.windowState() & Qt::WindowMaximized);
  // Captured while maximised, the normal place is kept.
  rFormConfig captured = config;
  // With max off the record differs from the window in that field, so the capture tells a change.
  // The maximised rectangle must not overwrite x and cw, or the window would have no normal place
  // to go back to.
  captured.max = false;
  EXPECT_TRUE(captured.CaptureFrom(&window.widget));
  EXPECT_TRUE(captured.max);
  EXPECT_EQ(int32_t{captured.x}, 30);
  EXPECT_EQ(int32_t{captured.cw}, 250);
  config.ApplyTo(nullptr, false);
}

// ---- embedded pictures ----

// A "bitmap" entry as a writer makes it, with each part open to spoiling.
struct BitmapEntry {
  std::string label = "thumbnail";
  std::string geo = "RGB";
  // Three pixels of 3 bytes make 9 bytes, padded to 12 per row, so an RGB entry of this size needs
  // 24 bytes of pixels.
  int32_t dx = 3, dy = 2;
  std::vector<uint8_t> pixels;  // the inflated data
  // Overrides of what the parts would say; unset when negative.
  int64_t crc = -1, blsz = -1, bfsz = -1, dtsz = -1, delimiter = -1;
  std::string text;  // the Base64 block, made from the pixels when empty
  std::string omit;  // a property left out
  std::string extra;  // more properties
  bool break_base64 = false;  // a character outside the alphabet in the block

  // Composes the entry and keeps the Base64 block in text, so text is filled only after this call.
  // An override goes into its property alone while the data stays as made, which is how the two
  // come to disagree.
  std::string Document() {
    void* packed = nullptr;
    int64_t packed_size = 0;
    EXPECT_TRUE(zlib_compress(pixels.data(), int64_t(pixels.size()), packed, packed_size, 9));
    // A text given by the test replaces the encoded pixels, but packed_size still comes from the
    // pixels; such a test sets bfsz itself.
    if (text.empty()) text = base64_encode(packed, packed_size);
    // Spoiled before the CRC is taken, so the CRC fits the broken text and the decoding has to
    // refuse it.
    if (break_base64) text[2] = '!';
    mem_free(packed);
    const uint32_t sum = crc32_update(0xFFFFFFFFu, text.data(), int64_t(text.size()));
    // Only a negative override means not given, so 0 is a usable one, as in the row with a crc of
    // 0.
    const auto value = [](int64_t given, int64_t made) { return std::to_string(given >= 0 ? given : made); };
    const std::pair<std::string, std::string> properties[] = {
        // The CRC as the signed 32-bit number a settings writer gives.
        {"crc", value(crc, int32_t(sum))},
        {"dtsz", value(dtsz, int64_t(pixels.size()))},
        {"bfsz", value(bfsz, packed_size)},
        {"blsz", value(blsz, int64_t(text.size()))},
        {"geo", geo},
        {"dx", std::to_string(dx)},
        {"dy", std::to_string(dy)},
    };
    std::string entry = "~{bitmap@" + label + " <";
    for (const auto& [key, v] : properties)
      if (key != omit) entry += key + "=" + v + ";";
    // delimiter comes last and gives the length of the raw block that follows the closing brace.
    // Without overrides it equals blsz.
    entry += extra + "delimiter=" + value(delimiter, int64_t(text.size())) + ">}";
    return "~[x]\r\n" + entry + text + "\r\n~]\r\n";
  }
};

// Pixels whose every byte tells its place.
std::vector<uint8_t> pattern(size_t size) {
  std::vector<uint8_t> bytes(size);
  // 7 shares no factor with 256, so the values repeat only after 256 bytes: place 0 gives 1, place
  // 1 gives 8, place 37 gives 260, which is stored as 4.
  for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 7 + 1);
  return bytes;
}

using zef_test::BitmapPtr;

TEST(EmbeddedBitmap, ReadsEveryPixelOrderAsItLies) {
  const struct {
    const char* geo;
    uint8_t format;
    // Both pixel sizes come to 12: 3 pixels of 3 bytes are 9, padded to 12, and 3 pixels of 4
    // bytes are 12 already.
    int64_t stride;
  } rows[] = {
      {"RGB", px24RGB, 12},   {"BGR", px24BGR, 12},   {"RGBA", px32RGBA, 12},
      {"BGRA", px32BGRA, 12}, {"ARGB", px32ARGB, 12}, {"ABGR", px32ABGR, 12},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.geo);
    BitmapEntry made;
    made.geo = row.geo;
    made.pixels = pattern(size_t(row.stride * made.dy));
    const Document doc(made.Document());
    const rTCToken* entry = doc.Find(TCT_METADATA);
    // A bitmap holding other pixels gives them up.
    BitmapPtr bitmap(new cBitmap(9, 9, bmf_32BGRA));
    ASSERT_TRUE(bitmap->Allocate(0, 0));
    ASSERT_TRUE(teml_bitmap_read(entry, bitmap.get(), "THUMBNAIL"));
    EXPECT_EQ(bitmap->PixelGeometry()->pixel_format, row.format);
    EXPECT_EQ(bitmap->Width(), 3);
    EXPECT_EQ(bitmap->Height(), 2);
    ASSERT_EQ(bitmap->DataSize(), int64_t(made.pixels.size()));
    EXPECT_TRUE(std::equal(made.pixels.begin(), made.pixels.end(), bitmap->Data()));
    // The block stays readable: a second reader gets the same picture.
    BitmapPtr again(new cBitmap(1, 1, bmf_24RGB));
    EXPECT_TRUE(teml_bitmap_read(entry, again.get(), "thumbnail"));
    EXPECT_TRUE(std::equal(made.pixels.begin(), made.pixels.end(), again->Data()));
    EXPECT_EQ(bitmap->Log(), nullptr);
  }
}

TEST(EmbeddedBitmap, RefusesEveryMismatch) {
  const auto rgb = [] {
    BitmapEntry e;
    e.pixels = pattern(24);  // 3 x 2 RGB: rows of 12 bytes
    return e;
  };
  // Where a row changes more than one thing, the rest is set so that a simpler check does not
  // answer first. 30 bytes with a dtsz of 24 agree with the picture's size and fail only on
  // inflating. The 16 given characters decode to 12 bytes, so bfsz is 12 and the missing zlib
  // stream is at fault. 20000 x 20000 RGB pixels take 60000 bytes a row, 1200000000 in all, which
  // is the dtsz given.
  const struct {
    const char* what;
    BitmapEntry entry;
    const char* name;
  } rows[] = {
      {"a wrong crc", [&] { auto e = rgb(); e.crc = 12345; return e; }(), "thumbnail"},
      {"a crc of 0", [&] { auto e = rgb(); e.crc = 0; return e; }(), "thumbnail"},
      // The rows of 3 pixels of 3 bytes are padded to 12: 18 bytes inflate well but are no picture.
      {"dtsz of unpadded rows", [&] { auto e = rgb(); e.pixels = pattern(18); return e; }(), "thumbnail"},
      {"dtsz beyond the rows", [&] { auto e = rgb(); e.pixels = pattern(28); return e; }(), "thumbnail"},
      {"data that inflates beyond dtsz", [&] { auto e = rgb(); e.pixels = pattern(30); e.dtsz = 24; return e; }(),
       "thumbnail"},
      {"data that inflates short of dtsz", [&] { auto e = rgb(); e.pixels = pattern(20); e.dtsz = 24; return e; }(),
       "thumbnail"},
      {"geo DEFAULT", [&] { auto e = rgb(); e.geo = "DEFAULT"; return e; }(), "thumbnail"},
      {"an unknown geo", [&] { auto e = rgb(); e.geo = "GRB"; return e; }(), "thumbnail"},
      {"a geo of another case", [&] { auto e = rgb(); e.geo = "rgb"; return e; }(), "thumbnail"},
      {"no geo", [&] { auto e = rgb(); e.omit = "geo"; return e; }(), "thumbnail"},
      {"no crc", [&] { auto e = rgb(); e.omit = "crc"; return e; }(), "thumbnail"},
      {"no dtsz", [&] { auto e = rgb(); e.omit = "dtsz"; return e; }(), "thumbnail"},
      {"no bfsz", [&] { auto e = rgb(); e.omit = "bfsz"; return e; }(), "thumbnail"},
      {"no blsz", [&] { auto e = rgb(); e.omit = "blsz"; return e; }(), "thumbnail"},
      {"no dx", [&] { auto e = rgb(); e.omit = "dx"; return e; }(), "thumbnail"},
      {"no dy", [&] { auto e = rgb(); e.omit = "dy"; return e; }(), "thumbnail"},
      {"dx as a variable only", [&] { auto e = rgb(); e.omit = "dx"; e.extra = "#dx=3;"; return e; }(), "thumbnail"},
      {"a negative dy", [&] { auto e = rgb(); e.dy = -2; return e; }(), "thumbnail"},
      {"a raw block shorter than blsz", [&] { auto e = rgb(); e.delimiter = 8; return e; }(), "thumbnail"},
      {"an empty raw block", [&] { auto e = rgb(); e.delimiter = 0; return e; }(), "thumbnail"},
      {"a bfsz the block does not decode to", [&] { auto e = rgb(); e.bfsz = 3; return e; }(), "thumbnail"},
      {"broken Base64", [&] { auto e = rgb(); e.break_base64 = true; return e; }(), "thumbnail"},
      {"Base64 of no zlib stream", [&] { auto e = rgb(); e.text = "AAECAwQFBgcICQoL"; e.bfsz = 12; return e; }(),
       "thumbnail"},
      {"another label", rgb(), "preview"},
      {"a picture beyond the bound", [&] { auto e = rgb(); e.dx = 20000; e.dy = 20000; e.dtsz = 1200000000; return e; }(),
       "thumbnail"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Document() fills text and so is not const; the row is, hence the copy.
    BitmapEntry entry = row.entry;
    const Document doc(entry.Document());
    BitmapPtr bitmap(new cBitmap(1, 1, bmf_24RGB));
    EXPECT_FALSE(teml_bitmap_read(doc.Find(TCT_METADATA), bitmap.get(), row.name));
  }
  // The well-made entry itself is read, and not into a null bitmap or from another token.
  BitmapEntry good = rgb();
  const Document doc(good.Document());
  BitmapPtr bitmap(new cBitmap(1, 1, bmf_24RGB));
  // Shows that the refusals above come from the spoiled parts and not from a fault in rgb()
  // itself.
  EXPECT_TRUE(teml_bitmap_read(doc.Find(TCT_METADATA), bitmap.get(), "thumbnail"));
  EXPECT_FALSE(teml_bitmap_read(doc.Find(TCT_METADATA), nullptr, "thumbnail"));
  EXPECT_FALSE(teml_bitmap_read(doc.First(), bitmap.get(), "thumbnail"));
  EXPECT_FALSE(teml_bitmap_read(nullptr, bitmap.get(), "thumbnail"));
}

TEST(EmbeddedBitmap, ACrcWrittenInHexadecimalReadsAlike) {
  BitmapEntry made;
  made.pixels = pattern(24);
  // This has to run before made.text is used below, because it puts the Base64 block there.
  std::string text = made.Document();
  char hex[16];
  // These are the same 32 bits as the signed decimal number: a CRC of 0xFFFFFFFF would otherwise
  // be written as -1. The text takes 10 characters and the final zero, which fits in 16.
  std::snprintf(hex, sizeof hex, "0x%08X", crc32_update(0xFFFFFFFFu, made.text.data(), int64_t(made.text.size())));
  const size_t at = text.find("crc=") + 4;
  text.replace(at, text.find(';', at) - at, hex);
  const Document doc(text);
  BitmapPtr bitmap(new cBitmap(1, 1, bmf_24RGB));
  EXPECT_TRUE(teml_bitmap_read(doc.Find(TCT_METADATA), bitmap.get(), "thumbnail")) << text;
}

}  // namespace
