// The tool settings file: the document Save writes, Load applying what Save wrote to a tool
// and refusing every file that does not fit the list exactly, gradients with and without a
// picture, and a save that fails at any byte keeping the previous file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "elements/files/com_skins_root.h"
#include "elements/kinds/com_skins_font.h"
#include "elements/kinds/com_skins_gradient.h"
#include "elements/kinds/com_skins_merge.h"
#include "elements/kinds/com_skins_shadow.h"
#include "elements/kinds/com_skins_string.h"
#include "elements/kinds/com_skins_textobject.h"
#include "framework/container/com_xfile.h"
#include "framework/core/zef_base_flow.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/system/zef_platform_file_flow.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_file.h"
#include "tests/support/zef_test_image.h"
#include "tests/support/zef_test_png.h"
#include "tests/support/zef_test_render.h"
#include "tests/views/zef_test_views.h"
#include "views/com_tool_attrs.h"

namespace {

using zef_test::container_document;
using zef_test::read_file;
using zef_test::tool_fixture;
using zef_test::write_file;

// The source path the tools are made with unless a test passes another. It is stored in the
// document as toolsrc and compared when loading.
constexpr const char* cnSource = "/home/u/Tools/Callout.VectorCalloutTool";

// A tool, its list collected, and a settings file in a folder of its own.
struct Tool {
  // Collecting here lets a test save at once; a test that empties the list has to collect again,
  // as the one for the empty list does.
  explicit Tool(std::unique_ptr<rSkinSingleRoot> made, std::string source = cnSource)
      : root(std::move(made)), attrs(folder / "tool.settings", source) {
    EXPECT_NE(root, nullptr);
    attrs.Collect(root.get());
  }
  std::string File() const { return attrs.mSettingsFile; }
  // Reads the file through a flow of its own, so it shows what is on disk and not what attrs
  // holds. A file that cannot be opened gives a marker text, which makes the caller's comparison
  // fail with a readable message; gtest's ASSERT macros cannot be used in a function that returns
  // a value.
  std::string Document() const {
    cFileFlow flow(attrs.mSettingsFile, cnFileModeRead);
    if (!flow.Open()) return "<no file>";
    return container_document(flow, cToolAttrs::cnSignature);
  }

  // Members are built in the order they are declared, and attrs takes its path from folder, so
  // folder has to stay above it.
  zef_test::TempDir folder;
  std::unique_ptr<rSkinSingleRoot> root;
  cToolAttrs attrs;
};

Tool full_tool() { return Tool(zef_test::full_callout()); }

// The settings document with one text replaced (the first occurrence must be there).
std::string with_change(std::string document, const std::string& from, const std::string& to) {
  // A text that is missing records a failure and returns the document unchanged. Without that, a
  // row whose pattern no longer matches would quietly test an unedited file.
  const size_t at = document.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) document.replace(at, from.size(), to);
  return document;
}

// A settings file holding the document (and the images) as Save would write it.
void write_settings(const std::string& path, const std::string& document, std::vector<cBitmap*> images = {}) {
  cFileFlow file(path, cnFileModeReadWrite);
  ASSERT_TRUE(file.Rewrite());
  cWriteFlow text;
  ASSERT_TRUE(text.Rewrite());
  text.WriteText(document);
  cXFile container;
  ASSERT_TRUE(container.OpenWrite(&file, cToolAttrs::cnSignature));
  // The images go in before the document, which refers to them by key; 0 is no key.
  for (cBitmap* image : images) ASSERT_NE(container.AddImage(image), 0);
  ASSERT_TRUE(container.AddDocument(&text, true));
  ASSERT_TRUE(container.Close());
}

// Every pixel of a bitmap, a 32-bit value each.
std::vector<uint32_t> pixels_of(cBitmap& bitmap) {
  std::vector<uint32_t> pixels;
  for (int32_t y = 0; y < bitmap.Height(); ++y)
    for (int32_t x = 0; x < bitmap.Width(); ++x) {
      const zef_test::rRGBA p = zef_test::pixel_at(bitmap, x, y);
      // Packs alpha, red, green and blue from the top byte down, the order in which the tests
      // write colours such as 0xFF000000.
      pixels.push_back(uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b);
    }
  return pixels;
}

// Looks through nested lists too. The callers use the result without a null check, so a name has
// to exist in the fixture.
rDrawEntry* named(rSkinSingleRoot& root, const std::string& name) {
  return entry_find_by_name_deep(root.List(), name);
}

// Every value the settings file carries for the full callout, as one text.
std::string tool_values(rSkinSingleRoot& root) {
  // A single text lets one comparison cover the whole tool, and a mismatch prints both sides.
  // std::to_string writes six decimals, so number differences below that do not show here; the
  // test for tiny differences looks at mChanged instead.
  std::string text;
  for (const char* name : {"user_Line_Color", "User_Fill", "user_Shadow_Color", "user_Text_Color", "user_Badge_Tint"})
    text += std::string(name) + "=" + std::to_string(named(root, name)->value.color) + " ";
  for (const char* name : {"user_Line_Width", "user_Spacing"})
    text += std::string(name) + "=" + std::to_string(named(root, name)->value.number) + " ";
  text += "shadow=" + std::to_string(dynamic_cast<rObjShadow*>(named(root, "user_Shadow")->Element())->active) + " ";
  const auto* font = dynamic_cast<rObjFont*>(named(root, "user_Text_Font")->Element());
  text += "font=" + font->face + "/" + std::to_string(font->size) + "/" + std::to_string(font->attr) + " ";
  const rGradient* gradient = gradient_of_entry(named(root, "user_Background"))->Gradient();
  text += "gradient=" + (gradient ? std::to_string(gradient->kind) + "/" + std::to_string(gradient->c2) : "none") + " ";
  rObject* text_box = object_of_entry(find_tool_entry(&root, DK_OBJECT, ROLE_TEXTBOX, false));
  text += "textbox=" + text_box->mask + "/" + text_box->lang + "/" + text_box->cntr + "/" + text_box->vrnt + "/" +
          std::to_string(text_box->align) + " ";
  rObject* number_box = object_of_entry(find_tool_entry(&root, DK_OBJECT, ROLE_NUMBBOX, false));
  text += "numbbox=" + number_box->mask + "/" + number_box->lang + "/" + number_box->cntr + "/" + number_box->vrnt +
          "/" + std::to_string(number_box->align) + " ";
  // The cast to a reference throws std::bad_cast for a tool of another class, so this function
  // fits callouts alone.
  auto& callout = dynamic_cast<rSkinToolText&>(root);
  text += "switches=" + std::to_string(callout.show_numbering) + std::to_string(callout.show_router);
  return text;
}

// Changes every value of the full callout's attributes, in the tool and in the list.
void change_everything(Tool& tool) {
  // The values strain the file format: a colour of 0, one with alpha alone, a negative number,
  // quotes and a bar inside texts, a blank in a variant and empty locale parts. The numbers have
  // few decimals because the file writes four: 7.125 fits, 7.12345 would not.
  rSkinSingleRoot& root = *tool.root;
  named(root, "user_Line_Color")->value.color = 0x80112233;
  named(root, "User_Fill")->value.color = 0;
  named(root, "user_Shadow_Color")->value.color = 0xFF010203;
  named(root, "user_Text_Color")->value.color = 0xFFFEFDFC;
  named(root, "user_Badge_Tint")->value.color = 0x01000000;
  named(root, "user_Line_Width")->value.number = 7.125;
  named(root, "user_Spacing")->value.number = -0.5;
  dynamic_cast<rObjShadow*>(named(root, "user_Shadow")->Element())->active = 0;
  auto* font = dynamic_cast<rObjFont*>(named(root, "user_Text_Font")->Element());
  font->face = "Courier \"New\"";
  font->size = 9.5;
  font->attr = TEXT_ITALIC;
  rObjGradient* gradient = gradient_of_entry(named(root, "user_Background"));
  gradient->gradient->kind = 6;
  gradient->gradient->c2 = 0xFF00FF00;
  rObject* text_box = object_of_entry(find_tool_entry(&root, DK_OBJECT, ROLE_TEXTBOX, false));
  text_box->mask = "Two|lines \"quoted\"";
  text_box->SetLocale("zh", "TW", "Hant x");
  text_box->align = 2;
  rObject* number_box = object_of_entry(find_tool_entry(&root, DK_OBJECT, ROLE_NUMBBOX, false));
  number_box->SetLocale("fr", "", "");
  number_box->align = 1;
  // The switches as the attribute tree sets them: in the list, and for the tool's own
  // switches in the tool too.
  dynamic_cast<rSkinToolText&>(root).show_numbering = 0;
  // Attributes of these kinds keep a state of their own in the list, so changing the tool alone
  // would leave the old switches in the saved file. ATTR_CO_USENUMB goes off here to agree with
  // show_numbering set to 0 above.
  for (rToolAttr* attr = tool.attrs.FirstAttr(); attr; attr = tool.attrs.NextAttr(attr)) {
    if (attr->mKind == ATTR_CO_CUSTNUMB) {
      attr->mState = true;
      attr->mText = "No. #1";
    }
    if (attr->mKind == ATTR_CO_USENUMB || attr->mKind == ATTR_CO_AUTORESIZE_NUMB || attr->mKind == ATTR_USESHADOW)
      attr->mState = false;
  }
}

// ---- the document ----

TEST(ToolSettingsFile, SaveWritesTheGoldenDocument) {
  Tool tool = full_tool();
  ASSERT_TRUE(tool.attrs.Save()) << tool.attrs.LastFailureTag();
  const std::string document = tool.Document();
  const std::string golden = zef_test::views_fixture("callout_full.settings.txt");
  // With ZEF_WRITE_GOLDEN set to 1 the golden file is overwritten first, so the comparison below
  // checks the document against itself; such a run updates the file and proves nothing about its
  // content.
  const char* write = std::getenv("ZEF_WRITE_GOLDEN");
  if (write && std::string(write) == "1") write_file(golden, document);
  EXPECT_EQ(document, read_file(golden));
  // The folder must hold the settings file alone: a temporary file left by the save would show up
  // as a second entry.
  EXPECT_EQ(zef_test::entries(tool.folder.path()), std::vector<std::string>{"tool.settings"});
}

TEST(ToolSettingsFile, AToolWithoutSourceWritesNoToolsrc) {
  Tool tool(tool_fixture("line_tool.txt", TOOL_TYPE, TYPE_TOOL_LINE), "");
  tool.attrs.mChanged = true;
  ASSERT_TRUE(tool.attrs.Save());
  const std::string document = tool.Document();
  EXPECT_EQ(document.find("toolsrc"), std::string::npos);
  EXPECT_NE(document.find("\r\n  ~<changed=yes>\r\n"), std::string::npos);
  // The patterns include line breaks and indentation, because the layout counts too: settings two
  // blanks deep, entries four, numbers with four decimals.
  EXPECT_NE(document.find("\r\n    ~<entry=PENWIDTH>\r\n    ~<value=4.0000>\r\n"), std::string::npos);
}

// ---- round trips ----

TEST(ToolSettingsFile, SaveThenLoadAppliesEveryKind) {
  Tool saved = full_tool();
  change_everything(saved);
  ASSERT_TRUE(saved.attrs.Save()) << saved.attrs.LastFailureTag();

  // A second tool from the same fixture, still with the fixture's values, is pointed at the first
  // tool's file. It keeps its own folder, where it saves later.
  Tool loaded = full_tool();
  loaded.attrs.mSettingsFile = saved.File();
  const std::string before = tool_values(*loaded.root);
  ASSERT_TRUE(loaded.attrs.Load(loaded.root.get(), false)) << loaded.attrs.LastFailureTag();
  EXPECT_NE(tool_values(*loaded.root), before);
  EXPECT_EQ(tool_values(*loaded.root), tool_values(*saved.root));
  EXPECT_TRUE(loaded.attrs.mChanged);  // values differed
  // The list keeps what lives in it alone: the switches and the custom numbering text.
  EXPECT_EQ(zef_test::attr_lines(loaded.attrs), zef_test::attr_lines(saved.attrs));
  const rToolAttr* numbering = cToolAttrs::FindKind(&loaded.attrs, ATTR_CO_CUSTNUMB);
  EXPECT_EQ(numbering->mText, "No. #1");
  // The gradient went to the element; the list keeps none.
  EXPECT_EQ(cToolAttrs::FindKind(&loaded.attrs, ATTR_GRADIENT)->mGradient, nullptr);
  // What the loaded tool saves is what was saved.
  loaded.attrs.mSettingsFile = loaded.folder / "again.settings";
  // The flag is written into the file, and the load has set it in this tool, so both tools get the
  // same value before their documents are compared.
  loaded.attrs.mChanged = false;
  saved.attrs.mChanged = false;
  ASSERT_TRUE(saved.attrs.Save());
  ASSERT_TRUE(loaded.attrs.Save());
  EXPECT_EQ(loaded.Document(), saved.Document());
}

TEST(ToolSettingsFile, EachOtherKindOfToolComesBack) {
  struct Row {
    const char* fixture;
    uint8_t kind;
    uint8_t subtype;
    // change and value work on the same field, one writing it and the other reading it as text.
    // Both use the element they find unchecked, so a row has to name a fixture that holds that
    // kind of entry.
    std::function<void(rSkinSingleRoot&)> change;
    std::function<std::string(rSkinSingleRoot&)> value;
  } rows[] = {
      {"magnifier.txt", TOOL_MAGNIFIER, 0,
       [](rSkinSingleRoot& r) {
         dynamic_cast<rObjShapeMerge*>(find_tool_entry(&r, DK_LENS_MERGE, ROLE_NONE, false)->Element())->dzoom = 350;
       },
       [](rSkinSingleRoot& r) {
         return std::to_string(
             dynamic_cast<rObjShapeMerge*>(find_tool_entry(&r, DK_LENS_MERGE, ROLE_NONE, false)->Element())->dzoom);
       }},
      {"text_tool.txt", TOOL_TYPE, TYPE_TOOL_TEXT,
       [](rSkinSingleRoot& r) {
         rObjString* s = string_of_entry(find_tool_entry(&r, DK_STRING, ROLE_NONE, false));
         s->SetText("Changed | text");
         s->SetLocale("ja", "JP", "");
         s->align = 3;
       },
       [](rSkinSingleRoot& r) {
         rObjString* s = string_of_entry(find_tool_entry(&r, DK_STRING, ROLE_NONE, false));
         return s->text + "/" + s->lang + "/" + s->cntr + "/" + s->vrnt + "/" + std::to_string(s->align);
       }},
      {"shape_tool.txt", TOOL_TYPE, TYPE_TOOL_SHAPE,
       [](rSkinSingleRoot& r) { gradient_of_entry(named(r, "user_Shape_Fill"))->gradient.reset(); },
       [](rSkinSingleRoot& r) {
         return std::string(gradient_of_entry(named(r, "user_Shape_Fill"))->Gradient() ? "gradient" : "none");
       }},
      {"rectangle_tool.txt", TOOL_TYPE, TYPE_TOOL_RECTANGLE,
       [](rSkinSingleRoot& r) { dynamic_cast<rObjShadow*>(named(r, "user_Drop_Shadow")->Element())->active = 0; },
       [](rSkinSingleRoot& r) {
         return std::to_string(dynamic_cast<rObjShadow*>(named(r, "user_Drop_Shadow")->Element())->active);
       }},
  };
  for (const Row& row : rows) {
    Tool saved(tool_fixture(row.fixture, row.kind, row.subtype));
    row.change(*saved.root);
    ASSERT_TRUE(saved.attrs.Save()) << row.fixture;
    Tool loaded(tool_fixture(row.fixture, row.kind, row.subtype));
    loaded.attrs.mSettingsFile = saved.File();
    // Taken before the load to prove that the row's change is a real one: if the fixture already
    // had the new value, the load would have nothing to apply.
    const std::string before = row.value(*loaded.root);
    ASSERT_TRUE(loaded.attrs.Load(loaded.root.get(), false)) << row.fixture << loaded.attrs.LastFailureTag();
    EXPECT_NE(row.value(*loaded.root), before) << row.fixture;
    EXPECT_EQ(row.value(*loaded.root), row.value(*saved.root)) << row.fixture;
    EXPECT_TRUE(loaded.attrs.mChanged) << row.fixture;
  }
}

TEST(ToolSettingsFile, ChangedIsTheCallersUnlessTheFileSaysYesOrAValueDiffered) {
  struct Row {
    bool stored;
    bool before;
    bool differ;
    // The result is the or of the other three columns: a changed flag in the file, the caller's
    // value, or a difference found while applying.
    bool after;
  } rows[] = {
      {false, false, false, false}, {false, true, false, true}, {true, false, false, true},
      {false, false, true, true},   {true, true, true, true},
  };
  for (const Row& row : rows) {
    Tool tool = full_tool();
    tool.attrs.mChanged = row.stored;
    ASSERT_TRUE(tool.attrs.Save());
    // The tool moves away from the file by 1e-9, far less than the four decimals written, and this
    // still counts as a difference.
    if (row.differ) named(*tool.root, "user_Line_Width")->value.number += 1e-9;
    // Preset to the opposite of the caller's value, so a Load that left the flag alone would fail
    // in the rows where nothing is stored or differs.
    tool.attrs.mChanged = !row.before;
    ASSERT_TRUE(tool.attrs.Load(tool.root.get(), row.before));
    EXPECT_EQ(tool.attrs.mChanged, row.after) << row.stored << row.before << row.differ;
  }
  // Numbers closer than 1e-14 are the same number.
  Tool tool = full_tool();
  ASSERT_TRUE(tool.attrs.Save());
  named(*tool.root, "user_Line_Width")->value.number += 1e-15;
  ASSERT_TRUE(tool.attrs.Load(tool.root.get(), false));
  EXPECT_FALSE(tool.attrs.mChanged);
}

TEST(ToolSettingsFile, ToolSourceComparesUpperCasedWithoutTrailingBlanks) {
  struct Row {
    const char* written;
    // Case and trailing blanks do not matter, but a leading blank does: the last row is refused
    // because of that one character.
    bool accepted;
  } rows[] = {
      {"/HOME/U/TOOLS/CALLOUT.VECTORCALLOUTTOOL", true},
      {"/home/u/Tools/Callout.VectorCalloutTool   ", true},
      {"/home/u/Tools/Other.VectorCalloutTool", false},
      {" /home/u/Tools/Callout.VectorCalloutTool", false},
  };
  for (const Row& row : rows) {
    Tool tool = full_tool();
    ASSERT_TRUE(tool.attrs.Save());
    const std::string document = with_change(tool.Document(), std::string("toolsrc=\"") + cnSource + "\"",
                                             std::string("toolsrc=\"") + row.written + "\"");
    write_settings(tool.File(), document);
    // Preset to true while the caller passes false, to show that Load writes the flag in both
    // outcomes, also when the source is refused.
    tool.attrs.mChanged = true;
    EXPECT_EQ(tool.attrs.Load(tool.root.get(), false), row.accepted) << row.written;
    EXPECT_FALSE(tool.attrs.mChanged) << row.written;
    if (!row.accepted) {
      EXPECT_EQ(tool.attrs.LastFailureTag(), "{toolsrc}") << row.written;
    }
  }
}

// ---- files that do not fit ----

TEST(ToolSettingsFile, AFileThatDoesNotFitTheListIsNotAppliedAtAll) {
  struct Row {
    const char* name;
    std::function<std::string(const std::string&)> edit;
    // The expected tag pins the reason. Without it a row could pass because the file was refused
    // at another point than the one meant.
    const char* tag;
  } rows[] = {
      {"an entry short",
       [](const std::string& d) {
         // The pattern takes the line breaks on both sides of the entry, so one is put back to
         // keep the lines around it apart.
         return with_change(d, "\r\n    ~<entry=COLOR>\r\n    ~<color=[5,6,7,255]>\r\n", "\r\n");
       },
       "{fewer entries than attributes}"},
      {"an entry too many",
       [](const std::string& d) {
         return with_change(d, "\r\n  ~]", "\r\n    ~<entry=COLOR>\r\n    ~<color=[5,6,7,255]>\r\n  ~]");
       },
       "{more entries than attributes}"},
      {"an entry of another kind",
       [](const std::string& d) {
         // Just the entry's name changes; the value under it stays a valid number, so the refusal
         // has to come from comparing kinds.
         return with_change(d, "~<entry=PENWIDTH>\r\n    ~<value=2.5000>", "~<entry=TEXTSPACING>\r\n    ~<value=2.5000>");
       },
       "{entry of another kind}"},
      {"a value of another kind",
       [](const std::string& d) { return with_change(d, "~<value=2.5000>", "~<zoom=2>"); }, "{value of another kind}"},
      {"an unreadable colour",
       [](const std::string& d) { return with_change(d, "~<color=[40,40,120,255]>", "~<color=[40,40,1200,255]>"); },
       "{color}"},
      {"an unreadable font size",
       [](const std::string& d) { return with_change(d, "size=14.00", "size=\"big\""); }, "{font}"},
      {"a missing gradient image",
       [](const std::string& d) { return with_change(d, ";refn=0>]", ";refn=1>]"); }, "{gradient image}"},
      {"a list that never ends",
       [](const std::string& d) { return with_change(d, "\r\n  ~]\r\n", "\r\n"); }, "{unfinished}"},
      {"no settings section",
       [](const std::string& d) { return with_change(d, "~\\tool@settings\\", "~\\tool@other\\"); },
       "{no settings section}"},
  };
  for (const Row& row : rows) {
    Tool tool = full_tool();
    ASSERT_TRUE(tool.attrs.Save());
    const std::string document = tool.Document();
    // Moves the tool away from the saved file after the text was taken. The two no longer match,
    // so applying part of the file before the fault is found would show in the checks below.
    change_everything(tool);
    const std::string before = tool_values(*tool.root);
    const std::vector<std::string> lines = zef_test::attr_lines(tool.attrs);
    write_settings(tool.File(), row.edit(document));
    for (const bool changed_before : {false, true}) {
      // The flag starts as the opposite of the caller's value and must end as that value: a
      // refused settings document still sets it.
      tool.attrs.mChanged = !changed_before;
      EXPECT_FALSE(tool.attrs.Load(tool.root.get(), changed_before)) << row.name;
      EXPECT_EQ(tool.attrs.LastFailureTag(), row.tag) << row.name;
      EXPECT_EQ(tool.attrs.mChanged, changed_before) << row.name;
      EXPECT_EQ(tool_values(*tool.root), before) << row.name;
      // Not even the values kept in the list alone.
      EXPECT_EQ(zef_test::attr_lines(tool.attrs), lines) << row.name;
      EXPECT_EQ(cToolAttrs::FindKind(&tool.attrs, ATTR_CO_CUSTNUMB)->mText, "No. #1") << row.name;
    }
  }
}

TEST(ToolSettingsFile, AFileThatIsNoSettingsDocumentLeavesChangedAlone) {
  Tool tool = full_tool();
  // Load is called with false below, so a flag that is still true shows that these failures end
  // before Load writes to it. This differs from a readable document that does not fit the list,
  // where the flag takes the caller's value.
  tool.attrs.mChanged = true;
  // No file.
  EXPECT_FALSE(tool.attrs.Load(tool.root.get(), false));
  EXPECT_TRUE(tool.attrs.mChanged);
  // Another signature.
  {
    cFileFlow file(tool.File(), cnFileModeReadWrite);
    ASSERT_TRUE(file.Rewrite());
    cWriteFlow text;
    ASSERT_TRUE(text.Rewrite());
    text.WriteText("~\\tool@settings\\~[settings]~]~\\\\");
    cXFile container;
    // The signature alone makes this container a foreign one, and the tag shows that it is turned
    // away when the container is opened, before the document is looked at.
    ASSERT_TRUE(container.OpenWrite(&file, "~{ZodiZero <format=\"Pictavon Tool Settings\";version=2.0>}"));
    ASSERT_TRUE(container.AddDocument(&text, true));
    ASSERT_TRUE(container.Close());
  }
  EXPECT_FALSE(tool.attrs.Load(tool.root.get(), false));
  EXPECT_EQ(tool.attrs.LastFailureTag(), "{cXFile.OpenRead}");
  EXPECT_TRUE(tool.attrs.mChanged);
  // Bytes that are no container, and a document that does not parse.
  write_file(tool.File(), "~}~{#ZodiZero = 1.00 }");
  EXPECT_FALSE(tool.attrs.Load(tool.root.get(), false));
  EXPECT_TRUE(tool.attrs.mChanged);
  // The document breaks off at the start of the list, so the parser refuses it on opening. A list
  // that lacks just its closing mark gets further and ends as {unfinished} in the test above.
  write_settings(tool.File(), "~\\tool@settings\\~[settings");
  EXPECT_FALSE(tool.attrs.Load(tool.root.get(), false));
  EXPECT_EQ(tool.attrs.LastFailureTag(), "{cParserZodiZero.Open}");
  EXPECT_TRUE(tool.attrs.mChanged);
}

TEST(ToolSettingsFile, AnEmptyListFitsAnEmptyFile) {
  Tool tool(tool_fixture("callout_bare.txt", TOOL_TEXT));
  tool.attrs.Clear();
  ASSERT_TRUE(tool.attrs.Save());
  EXPECT_TRUE(tool.attrs.Load(tool.root.get(), false)) << tool.attrs.LastFailureTag();
  // Collecting again fills the list, so the file that fitted a moment ago now has too few entries.
  tool.attrs.Collect(tool.root.get());
  EXPECT_FALSE(tool.attrs.Load(tool.root.get(), false));
}

// ---- gradients ----

// The document with the key list of every font, text, gradient and stop entry edited: the
// "key=value" items between "<" and ">" handed to edit.
std::string with_record_keys(const std::string& document,
                             const std::function<std::vector<std::string>(std::vector<std::string>)>& edit) {
  std::string out;
  size_t at = 0;
  while (at < document.size()) {
    size_t end = document.find("\r\n", at);
    // The line keeps its own line break, so joining the lines gives the document back byte for
    // byte; the last one may have none.
    end = end == std::string::npos ? document.size() : end + 2;
    std::string line = document.substr(at, end - at);
    at = end;
    const size_t open = line.find(" <"), close = line.rfind('>');
    const bool record = line.find("~{font <") != std::string::npos || line.find("~{text <") != std::string::npos ||
                        line.find("~[gradient@grad <") != std::string::npos ||
                        line.find("~{color_stop <") != std::string::npos;
    if (record && open != std::string::npos && close != std::string::npos && close > open) {
      std::vector<std::string> items;
      const std::string keys = line.substr(open + 2, close - open - 2);
      // Splits at each semicolon without looking at quotes, so the texts in the document must not
      // contain one. With keys a=1;b=2 the first round finds the semicolon at 3; the second starts
      // at 4 and finds none, which min turns into the end at 7; from becomes 8 and the loop stops.
      for (size_t from = 0; from <= keys.size();) {
        const size_t semi = std::min(keys.find(';', from), keys.size());
        items.push_back(keys.substr(from, semi - from));
        from = semi + 1;
      }
      std::string joined;
      for (const std::string& item : edit(items)) joined += (joined.empty() ? "" : ";") + item;
      line = line.substr(0, open + 2) + joined + line.substr(close);
    }
    out += line;
  }
  return out;
}

// Each item's key with every letter's case turned.
std::vector<std::string> keys_case_turned(std::vector<std::string> items) {
  // Stops at the equals sign, so size=14.00 becomes SIZE=14.00 and a quoted value keeps its case.
  // Flipping bit 0x20 swaps the case of ASCII letters; the cast to unsigned char is needed because
  // isalpha is undefined for negative values other than EOF.
  for (std::string& item : items)
    for (size_t i = 0; i < item.size() && item[i] != '='; ++i)
      if (std::isalpha(static_cast<unsigned char>(item[i]))) item[i] = static_cast<char>(item[i] ^ 0x20);
  return items;
}

TEST(ToolSettingsFile, RecordKeysReadInAnyCaseAndOrderPastKeysOfNoField) {
  Tool saved = full_tool();
  change_everything(saved);
  ASSERT_TRUE(saved.attrs.Save()) << saved.attrs.LastFailureTag();
  const std::string document = saved.Document();
  using tItemsEdit = std::function<std::vector<std::string>(std::vector<std::string>)>;
  struct Row {
    const char* name;
    tItemsEdit edit;
    bool own_names_turned = false;  // the settings' own property names too: "~<ENTRY=COLOR>"
  } rows[] = {
      {"as written", [](std::vector<std::string> items) { return items; }},
      {"keys in the other case", keys_case_turned},
      {"the settings' own names in the other case", [](std::vector<std::string> items) { return items; }, true},
      {"keys in reverse order",
       [](std::vector<std::string> items) { return std::vector<std::string>(items.rbegin(), items.rend()); }},
      // Names of no key, some of a key's length and outer letters ("fixto", "stxps"), and
      // the first key given twice, whose last value counts.
      {"keys of no field and a key twice",
       [](std::vector<std::string> items) {
         std::vector<std::string> edited = {"fixto=no", "stxps=2", "dxqh=no", "faxe=\"Other\"", "tex=\"Other\""};
         const std::string first = items.front().substr(0, items.front().find('='));
         const std::map<std::string, std::string> other = {
             {"kind", "RADIAL"}, {"face", "\"Other\""}, {"text", "\"Other\""}, {"offs", "0.100000"}};
         // The table needs an entry for the first key of each record kind. If the order of writing
         // changes, this check fails instead of the duplicate being left out unnoticed.
         EXPECT_EQ(other.count(first), 1u) << first;
         // The duplicate is written in the other case, as in KIND=RADIAL ahead of kind, so the row
         // also shows that the two spellings count as one key.
         if (other.count(first)) edited.push_back(keys_case_turned({first + "=" + other.at(first)}).front());
         // The real items come last: the later of two equal keys counts, and so the saved values
         // win over the ones added above.
         edited.insert(edited.end(), items.begin(), items.end());
         return edited;
       }},
  };
  for (const Row& row : rows) {
    Tool loaded = full_tool();
    std::string edited = with_record_keys(document, row.edit);
    // Turning the case keeps the length of a name, so the positions behind it stay valid and the
    // search can go on in the edited text.
    for (size_t at = edited.find("~<"); row.own_names_turned && at != std::string::npos; at = edited.find("~<", at + 2)) {
      const size_t equals = edited.find('=', at);
      edited.replace(at + 2, equals - at - 2, keys_case_turned({edited.substr(at + 2, equals - at - 2)}).front());
    }
    if (row.own_names_turned) EXPECT_NE(edited.find("~<ENTRY=COLOR>\r\n    ~<COLOR=["), std::string::npos);
    write_settings(loaded.File(), edited);
    ASSERT_TRUE(loaded.attrs.Load(loaded.root.get(), false)) << row.name << ": " << loaded.attrs.LastFailureTag();
    EXPECT_EQ(tool_values(*loaded.root), tool_values(*saved.root)) << row.name;
    EXPECT_EQ(zef_test::attr_lines(loaded.attrs), zef_test::attr_lines(saved.attrs)) << row.name;
    // Saved again, the bytes are the first save's but for the time in the header.
    loaded.attrs.mChanged = saved.attrs.mChanged;
    ASSERT_TRUE(loaded.attrs.Save());
    const std::string again = loaded.Document();
    // The header line with the save time is left out of the comparison. The offset found in the
    // first document serves for the second too, because the text before it has to be equal.
    const size_t stamp = document.find("~{#LastSave");
    const size_t stamp_end = document.find("\r\n", stamp);
    ASSERT_NE(stamp, std::string::npos);
    EXPECT_EQ(again.substr(0, stamp), document.substr(0, stamp)) << row.name;
    EXPECT_EQ(again.substr(again.find("\r\n", stamp)), document.substr(stamp_end)) << row.name;
  }
}

TEST(ToolSettingsFile, AGradientAttributeWithoutGradientIsNoneBothWays) {
  Tool tool(tool_fixture("shape_tool.txt", TOOL_TYPE, TYPE_TOOL_SHAPE));
  rObjGradient* element = gradient_of_entry(named(*tool.root, "user_Shape_Fill"));
  element->gradient.reset();
  ASSERT_TRUE(tool.attrs.Save());
  // The attribute still gets its entry, with NONE as the value; leaving it out would make the file
  // one entry short for the list.
  EXPECT_NE(tool.Document().find("\r\n    ~<entry=GRADIENT>\r\n    ~<gradient=NONE>\r\n"), std::string::npos);
  // The tool gets a gradient now, so the NONE in the file has something to remove.
  element->gradient = rGradient::Create();
  ASSERT_TRUE(tool.attrs.Load(tool.root.get(), false));
  EXPECT_EQ(element->Gradient(), nullptr);
  EXPECT_TRUE(tool.attrs.mChanged);  // one side had a gradient
}

TEST(ToolSettingsFile, ABitmapGradientTravelsThroughTheContainer) {
  Tool tool(tool_fixture("shape_tool.txt", TOOL_TYPE, TYPE_TOOL_SHAPE));
  rObjGradient* element = gradient_of_entry(named(*tool.root, "user_Shape_Fill"));
  element->gradient->kind = GRADIENT_BITMAP;
  // A file name the loaded gradient must never open: the picture is the container's.
  const std::string decoy = tool.folder / "decoy.png";
  element->gradient->bmpfn = decoy;
  // The 24 pixels all differ, with low bytes from 0 to 5 * 40 + 3 = 203, so swapped rows or
  // columns would show in the comparison.
  zef_test::BitmapPtr picture =
      zef_test::bitmap_of(6, 4, bmf_32BGRA, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x * 40 + y); });
  element->gradient->bitmap_cache.reset(picture->Share());
  ASSERT_TRUE(tool.attrs.Save()) << tool.attrs.LastFailureTag();
  EXPECT_NE(tool.Document().find(";refn=1>]"), std::string::npos);
  EXPECT_EQ(element->gradient->refn, 0);  // the key was the file's only

  // A fresh gradient replaces the one that was saved, so what is checked below must come from the
  // file.
  element->gradient = rGradient::Create();
  ASSERT_TRUE(tool.attrs.Load(tool.root.get(), false)) << tool.attrs.LastFailureTag();
  const rGradient* loaded = element->Gradient();
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->kind, GRADIENT_BITMAP);
  EXPECT_EQ(loaded->bmpfn, decoy);
  EXPECT_FALSE(loaded->file_loading);
  ASSERT_NE(loaded->bitmap_cache, nullptr);
  EXPECT_EQ(pixels_of(*loaded->bitmap_cache), pixels_of(*picture));
  EXPECT_EQ(element->ImageCount(), 1);

  // A bitmap gradient without a picture key takes none from the disk either, though the file
  // it names is there.
  zef_test::PngPicture gray;
  gray.width = gray.height = 4;
  gray.samples.assign(4 * 4 * 3, 128);
  const zef_test::Bytes png = zef_test::png_encode(gray);
  // From here the named file really exists and is a picture, so an empty cache cannot be blamed on
  // a missing file.
  write_file(decoy, std::string(png.begin(), png.end()));
  element->gradient->bitmap_cache.reset();
  ASSERT_TRUE(tool.attrs.Save());
  EXPECT_NE(tool.Document().find(";refn=0>]"), std::string::npos);
  ASSERT_TRUE(tool.attrs.Load(tool.root.get(), false)) << tool.attrs.LastFailureTag();
  ASSERT_NE(element->Gradient(), nullptr);
  // The renderer's gradient is asked for first and the cache checked after it, as the request
  // itself must not load the file named in bmpfn.
  EXPECT_EQ(element->gradient->RendererGradient(), nullptr);
  EXPECT_EQ(element->gradient->bitmap_cache, nullptr);
}

// ---- the mend: a failing save keeps the previous file ----

TEST(ToolSettingsFile, ASaveFailingAtAnyByteKeepsThePreviousFileAndNoTemporary) {
  Tool tool = full_tool();
  ASSERT_TRUE(tool.attrs.Save());
  const std::string previous = read_file(tool.File());
  ASSERT_FALSE(previous.empty());
  // Gives the next save a content that differs from the previous file, so a kept file and a
  // replaced one can be told apart.
  change_everything(tool);
  tool.attrs.mChanged = true;
  // Limits from 0 bytes up: each save that fails keeps the previous file and leaves nothing
  // beside it, until the limit lets the whole new file through.
  int64_t limit = 0;
  for (;; ++limit) {
    bool saved = false;
    {
      // The limit lives as long as this block, so the checks after it run without it.
      zef_test::FileSizeLimit fail_beyond(limit);
      saved = tool.attrs.Save();
    }
    if (saved) break;
    ASSERT_EQ(read_file(tool.File()), previous) << limit;
    ASSERT_EQ(zef_test::entries(tool.folder.path()), std::vector<std::string>{"tool.settings"}) << limit;
    // Ends the test at 1 MiB in case the save never gets through.
    ASSERT_LT(limit, 1 << 20);
  }
  // Every byte offset of the new file was a failure: it is exactly that long.
  const std::string written = read_file(tool.File());
  // The first limit that passes equals the length: a file of 3000 bytes would fail with 0 to 2999
  // and be written with 3000.
  EXPECT_EQ(int64_t(written.size()), limit);
  EXPECT_NE(written, previous);
  EXPECT_EQ(zef_test::entries(tool.folder.path()), std::vector<std::string>{"tool.settings"});
  // A folder that is not there: no file at all.
  cToolAttrs nowhere(tool.folder / "no/such/tool.settings", "");
  // The tag shows that the save already fails at creating its temporary file, before a settings
  // file could appear.
  EXPECT_FALSE(nowhere.Save());
  EXPECT_EQ(nowhere.LastFailureTag(), "{RewriteTemporary}");
}

}  // namespace
