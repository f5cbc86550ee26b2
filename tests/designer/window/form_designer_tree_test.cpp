// The designer's element tree offscreen, over tools read from mark-up: selection with its
// page, ticking, inserting (at once and deferred), the heading tools and the change
// notification.
#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "capture/settings/com_installs.h"
#include "controls/dialogs/qln_message_box.h"
#include "controls/dialogs/qln_dialog_keys.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/widgets/qln_heading.h"
#include "designer/canvas/com_design_scenes.h"
#include "designer/model/com_app_commons.h"
#include "designer/model/com_document_slot.h"
#include "designer/model/com_insert_items.h"
#include "designer/pages/edit_obj_base.h"
#include "capture/settings/com_embedded_files.h"
#include "designer/window/com_designer_startup.h"
#include "designer/window/com_element_tree_model.h"
#include "designer/window/form_designer.h"
#include "elements/kinds/com_skins_merge.h"
#include "elements/kinds/com_skins_path.h"
#include "elements/model/com_skins.h"
#include "tests/designer/pages/com_recording_page_host.h"
#include "tests/designer/window/com_designer_units.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_env.h"
#include "tests/support/zef_test_events.h"

namespace {

namespace fs = std::filesystem;
using page_test::cCountingTool;
using page_test::tool_from;
using page_test::type_text;

class TTreeDesigner : public TFormDesigner {
public:
  bool ConfirmDiscard(const std::string&) override { return false; }
  void UpdateAddToLibraryOffers() override { ++offers; }
  void RedrawOverlay() override { ++overlays; }
  int32_t Question(const rMessageBoxOptions& options) override {
    questions.push_back(options.title);
    if (tick_dont_ask && options.dont_show) *options.dont_show = true;
    return answer;
  }
  std::vector<std::string> questions;
  int32_t answer = DLG_RESULT_YES;
  bool tick_dont_ask = false;
  int32_t offers = 0;
  int32_t overlays = 0;
};

class ElementTree : public DesignerUnits {
protected:
  void SetUp() override {
    DesignerUnits::SetUp();
    RegisterHeadingPictures();
    form = std::make_unique<TTreeDesigner>();
    // Pop-up menus close at once, choosing nothing.
    TFormDesigner::SetMenuRunner([](QMenu&, const QPoint&) -> QAction* { return nullptr; });
  }
  void TearDown() override {
    TFormDesigner::SetMenuRunner(nullptr);
    form->HideElementTree();
    if (tool) {
      // Taken here, after any pass of the design scene's thread lets it go: ours alone.
      tool->Lock();
      EXPECT_EQ(tool->depth, 1) << "the root is left locked";
      tool->Unlock();
    }
    form.reset();
    // The copy buffer goes with the test that filled it.
    document_unit_end();
    DesignerUnits::TearDown();
  }
  // The callout tool of the entries, open in the window with its tree shown.
  void Open(const std::string& entries, bool shown = false) {
    // The window's first show hides the tree (no document yet): shown before the document.
    if (shown) form->show();
    auto made = tool_from(entries);
    ASSERT_NE(made, nullptr) << entries;
    tool = made.get();
    open_document(*form, std::move(made));
    if (shown) {
      form->SelectEditorClick();
      form->EditorTabs()->setCurrentIndex(1);
      zef_test::run_events_until([&] { return form->ElementTree()->isVisible(); }, 2000);
    }
  }
  cElementTreeModel& Model() { return *form->TreeModel(); }
  rTreeNodeData* Branch() { return cElementTreeModel::Node(Model().index(0, 0)); }
  // The node of the entry named so, at any depth.
  rTreeNodeData* Node(const std::string& name) {
    rDrawEntry* entry = entry_named_deep(tool->List(), name);
    return entry ? Model().FindEntry(list_of(tool->List(), entry), entry) : nullptr;
  }
  static cDrawEntries* list_of(cDrawEntries* list, const rDrawEntry* wanted) {
    for (rDrawEntry* entry = list->FirstEntry(); entry; entry = entry->Next()) {
      if (entry == wanted) return list;
      if (entry->Group())
        if (cDrawEntries* found = list_of(entry->Group(), wanted)) return found;
    }
    return nullptr;
  }
  static rDrawEntry* entry_named_deep(cDrawEntries* list, const std::string& name) {
    return entry_find_by_name_deep(list, name);
  }
  void Select(rTreeNodeData* node) {
    ASSERT_NE(node, nullptr);
    form->FocusNode(node);
    ASSERT_EQ(form->FocusedNode(), node);
  }
  // The captions of the rows below the node, in order.
  std::vector<std::string> Rows(rTreeNodeData* node) {
    std::vector<std::string> rows;
    const QModelIndex parent = Model().IndexOf(node);
    for (int row = 0; row < Model().rowCount(parent); ++row)
      rows.push_back(Model().index(row, 0, parent).data().toString().toStdString());
    return rows;
  }
  bool ToolEnabled(const char* hint) {
    rToolItem* item = form->HeadingTool(hint);
    EXPECT_NE(item, nullptr) << hint;
    return item && item->enabled;
  }

  std::unique_ptr<TTreeDesigner> form;
  cCountingTool* tool = nullptr;
};

constexpr const char* cnThree =
    "~{draw_line <entry;name=a;x1=0;y1=0;x2=10;y2=10>}"
    "~{draw_rectangle <entry;name=b;x=1;y=2;dx=30;dy=40>}"
    "~{draw_circle <entry;name=c;x=5;y=5;r=4>}";

TEST_F(ElementTree, ABranchPerListWithCaptionsAndTicks) {
  Open(std::string(cnThree) + "~[foreach<group;name=g;type=TEXTSHAPE>]~{draw_line <entry;name=inner;x1=0;y1=0;x2=1;y2=1>}~]");
  ASSERT_EQ(Model().rowCount(), 1);
  EXPECT_EQ(Model().index(0, 0).data().toString().toStdString(), "Callout Tool");
  // The one branch opens at once; its group stays closed.
  EXPECT_TRUE(form->ElementTree()->isExpanded(Model().index(0, 0)));
  EXPECT_EQ(Rows(Branch()), (std::vector<std::string>{"Draw Line (#a)", "Draw Rectangle (#b)", "Draw Circle (#c)",
                                                       "For Each (Shape, #g)"}));
  EXPECT_FALSE(form->ElementTree()->isExpanded(Model().IndexOf(Node("g"))));
  EXPECT_EQ(Model().index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
  // The images: by list id and by kind.
  for (const QModelIndex& index : {Model().index(0, 0), Model().IndexOf(Node("a")), Model().IndexOf(Node("g"))})
    EXPECT_FALSE(index.data(Qt::DecorationRole).value<QIcon>().pixmap(16, 16).isNull());
}

TEST_F(ElementTree, SelectingKeepsThePageForTheSameNodeAndRebuildsWhenForced) {
  Open(std::string(cnThree) + "~{draw_polygon <entry;name=p;points=[0,0,10,0,10,10]>}~<penoff>");
  Select(Node("b"));
  TEditObjBase* page = form->PropertyPage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Entry(), Node("b")->entry);
  form->TreeSelectionChange(Node("b"));
  EXPECT_EQ(form->PropertyPage(), page) << "the same node keeps its page";
  EXPECT_EQ(form->EditContext().page, page);
  form->SetForceRebuild(true);
  form->TreeSelectionChange(Node("b"));
  EXPECT_NE(form->PropertyPage(), nullptr);
  EXPECT_EQ(form->EditContext().page, form->PropertyPage());
  // A kind without a page empties the pane.
  for (rTreeNodeData* none : {Node("p"), Model().FindEntry(tool->List(), tool->List()->EntryAt(5))}) {
    Select(Node("a"));
    ASSERT_NE(form->PropertyPage(), nullptr);
    Select(none);
    EXPECT_EQ(form->PropertyPage(), nullptr);
    EXPECT_EQ(form->EditContext().page, nullptr);
  }
}

// A page taller than its pane keeps the height it was made with and scrolls: the pane's
// range reaches its last row, and a field the focus moves to is brought into view.
TEST_F(ElementTree, ATallPageScrollsInALowPane) {
  Open("~{event <entry;name=clock;CDownDate=\"14.03.2026\";CDownTime=\"08:30:15\">}~{shadow <drop=2;effect=BLUR;blur=3.5;name=shade>}~[draw_string <entry;name=words>]~]"
       "~{draw_rectangle <entry;name=box;x=1;y=2;dx=30;dy=40>}",
       true);
  form->resize(1000, 800);
  auto* split = form->findChild<QSplitter*>("tabDocTree");
  auto* pane = form->findChild<QScrollArea*>("editPane");
  ASSERT_TRUE(split && pane);
  for (const char* name : {"clock", "shade", "words", "box"}) {
    SCOPED_TRACE(name);
    Select(Node(name));
    TEditObjBase* page = form->PropertyPage();
    ASSERT_NE(page, nullptr);
    split->setSizes({split->height() - 240, 240});
    zef_test::run_events(20);
    const int32_t seen = pane->viewport()->height();
    ASSERT_LT(seen, 240);
    EXPECT_GT(page->height(), seen);
    EXPECT_EQ(pane->verticalScrollBar()->maximum(), page->height() - seen);
    // The field nearest the page's bottom, focused as Tab would.
    QWidget* last = nullptr;
    for (QWidget* child : page->findChildren<QWidget*>())
      if ((child->focusPolicy() & Qt::TabFocus) && child->isVisibleTo(page) &&
          (!last || child->mapTo(page, QPoint()).y() > last->mapTo(page, QPoint()).y()))
        last = child;
    ASSERT_NE(last, nullptr);
    ASSERT_TRUE(zef_test::run_events_until([&] {
      form->activateWindow();
      last->setFocus(Qt::TabFocusReason);
      return last->hasFocus();
    }, 2000));
    const QRect shown(last->mapTo(pane->viewport(), QPoint()), last->size());
    EXPECT_TRUE(pane->viewport()->rect().contains(shown)) << shown.y() << " of " << seen;
    pane->verticalScrollBar()->setValue(0);
  }
  form->hide();
}

// A page shown for a selection stands in the Tab order right after the tree, each time: the
// keyboard goes from a row on into its fields.
TEST_F(ElementTree, TabGoesFromTheTreeIntoThePage) {
  Open(cnThree, true);
  for (const char* name : {"a", "b", "c", "a"}) {
    SCOPED_TRACE(name);
    Select(Node(name));
    TEditObjBase* page = form->PropertyPage();
    ASSERT_NE(page, nullptr);
    // The next stop Tab finds along the window's chain.
    QWidget* next = form->ElementTree()->nextInFocusChain();
    while (next != form->ElementTree() &&
           !((next->focusPolicy() & Qt::TabFocus) && next->isVisibleTo(form.get()) && next->isEnabled()))
      next = next->nextInFocusChain();
    EXPECT_TRUE(page->isAncestorOf(next)) << next->objectName().toStdString();
  }
  form->hide();
}

TEST_F(ElementTree, HeadingButtonsFollowTheNode) {
  Open(cnThree);
  Select(Node("a"));
  EXPECT_FALSE(ToolEnabled("Move Item Up"));
  EXPECT_TRUE(ToolEnabled("Move Item Down"));
  EXPECT_TRUE(ToolEnabled("Remove Item"));
  EXPECT_TRUE(ToolEnabled("Convert To Curves (Path)"));
  EXPECT_FALSE(ToolEnabled("Item Modifiers")) << "a line has no merge surface";
  Select(Node("c"));
  EXPECT_TRUE(ToolEnabled("Move Item Up"));
  EXPECT_FALSE(ToolEnabled("Move Item Down"));
  EXPECT_TRUE(ToolEnabled("Item Modifiers"));
  EXPECT_EQ(form->ModifiersMenu()->actions().front()->text().toStdString(), "Tool Common Merge Surface");
  Select(Branch());
  EXPECT_TRUE(ToolEnabled("Remove Item"));
  EXPECT_FALSE(ToolEnabled("Add Item"));
  EXPECT_FALSE(ToolEnabled("Move Item Up"));
}

// The item heading names the selected element's page; a node without a heading (the lens
// groups) clears it rather than keep the last one's.
TEST_F(ElementTree, TheItemHeadingFollowsTheNodeAndClears) {
  Open("~{draw_rectangle <entry;name=r;x=1;y=2;dx=30;dy=40>}"
       "~[foreach<group;type=SAMPLER;name=sampler>]~]"
       "~{draw_circle <entry;name=c;x=5;y=5;r=4>}"
       "~[foreach<group;type=DISPLAY;name=display>]~]");
  TQLNHeading* heading = form->Heading("headItem");
  ASSERT_NE(heading, nullptr);
  struct rCase {
    const char* node;
    const char* caption;
  };
  const rCase cases[] = {{"r", "Draw Rectangle"}, {"sampler", ""}, {"c", "Draw Circle"}, {"display", ""}, {"r", "Draw Rectangle"}};
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.node);
    Select(Node(c.node));
    EXPECT_EQ(heading->HeadingScene().caption_text, c.caption);
  }
}

TEST_F(ElementTree, TheOverlayRefreshesOnlyWhenTheNodeChanged) {
  Open(cnThree);
  form->SelectEditTool(false);
  Select(Node("a"));
  EXPECT_TRUE(form->OverlayRefreshPending());
  ASSERT_TRUE(zef_test::run_events_until([&] { return !form->OverlayRefreshPending(); }, 3000));
  form->TreeSelectionChange(Node("a"));
  EXPECT_FALSE(form->OverlayRefreshPending());
}

TEST_F(ElementTree, ATypedValueIsKeptThroughSelectionRemovalAndFlush) {
  // A page fills its fields when it first shows.
  Open(cnThree, true);
  // Another selection.
  Select(Node("b"));
  TPageValueField* x = form->PropertyPage()->ValueField("valX1");
  EXPECT_TRUE(form->PropertyPage()->isVisible());
  EXPECT_EQ(x->Text(), "1") << "filled when it showed";
  type_text(x->Edit(), "77");
  EXPECT_TRUE(x->Pending());
  Select(Node("a"));
  EXPECT_NE(zef_test::line_of(*Node("b")->entry).find("x=\"77\""), std::string::npos) << zef_test::line_of(*Node("b")->entry);
  // A removal of the element whose page holds the edit: applied before it goes, so the
  // notification runs with the entry alive (nothing to see but no fault under the sanitizer).
  Select(Node("c"));
  type_text(form->PropertyPage()->ValueField("valX")->Edit(), "9");
  form->RemoveItemClick();
  EXPECT_EQ(Node("c"), nullptr);
  // FlushPropertyPage keeps the page.
  Select(Node("b"));
  TEditObjBase* page = form->PropertyPage();
  type_text(page->ValueField("valY1")->Edit(), "55");
  form->FlushPropertyPage();
  EXPECT_EQ(form->PropertyPage(), page);
  EXPECT_NE(zef_test::line_of(*Node("b")->entry).find("y=\"55\""), std::string::npos);
  form->hide();
}

// The saved tool carries every entry's show flag: a tick that changes one is an edit of the
// document (Save offered, the close asks), one that changes nothing is none. A list's own flag
// is not saved: it only changes what the canvas shows.
TEST_F(ElementTree, Ticking) {
  Open(std::string(cnThree) +
       "~[foreach<group;name=g;type=TEXTSHAPE>]~{draw_line <entry;name=i1;x1=0;y1=0;x2=1;y2=1>}"
       "~[foreach<group;name=h;type=SKIPSECTION>]~{draw_line <entry;name=i2;x1=0;y1=0;x2=1;y2=1>}~]~]");
  Node("i1")->entry->show = 0;
  Node("i2")->entry->show = 0;
  struct rCase {
    const char* name;
    const char* node;
    bool on, shift;
    uint8_t a, g, i1, i2;
    bool changed;  // offers updated and the document modified
  };
  const rCase cases[] = {
      {"an entry unticked", "a", false, false, 0, 1, 0, 0, true},
      {"an entry unticked again", "a", false, false, 0, 1, 0, 0, false},
      {"a group Shift-unticked: only the group", "g", false, true, 0, 0, 0, 0, true},
      {"a group Shift-ticked: all below", "g", true, true, 0, 1, 1, 1, true},
      {"a group Shift-ticked with all below ticked", "g", true, true, 0, 1, 1, 1, false},
      {"an entry ticked again", "a", true, false, 1, 1, 1, 1, true},
  };
  int32_t offers = 0;
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    form->SetModified(false);
    form->UpdateDocumentState(false);
    form->TreeChecked(*Node(c.node), c.on, c.shift);
    EXPECT_EQ(Node("a")->entry->show, c.a);
    EXPECT_EQ(Node("g")->entry->show, c.g);
    EXPECT_EQ(Node("i1")->entry->show, c.i1);
    EXPECT_EQ(Node("i2")->entry->show, c.i2);
    if (c.changed) ++offers;
    EXPECT_EQ(form->offers, offers);
    EXPECT_EQ(form->Modified(), c.changed);
    EXPECT_EQ(form->Command("actionSave")->isEnabled(), c.changed);
  }
  // The list's flag, through the model as the view sets it.
  form->SetModified(false);
  Model().setData(Model().index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
  EXPECT_EQ(tool->List()->selected, 0);
  EXPECT_FALSE(form->Modified());
}

TEST_F(ElementTree, InsertingIntoAnEmptyBranchHappensAtOnce) {
  Open("");
  form->ElementTree()->collapse(Model().index(0, 0));
  Select(Branch());
  cDrawEntries* list = tool->List();
  form->TreeContextPopup(form->ElementTree()->visualRect(Model().index(0, 0)).center());
  EXPECT_EQ(form->InsertMode(), 0);
  form->InsertItemClick({INSERT_DRAW, "Draw Rectangle", DK_RECTANGLE, 0});
  ASSERT_EQ(list->Count(), 1);
  EXPECT_EQ(list->FirstEntry()->kind, DK_RECTANGLE);
  ASSERT_NE(form->FocusedNode(), nullptr);
  EXPECT_EQ(form->FocusedNode()->entry, list->FirstEntry());
  EXPECT_NE(form->PropertyPage(), nullptr);
  EXPECT_TRUE(form->Modified());
}

TEST_F(ElementTree, InsertingIntoACollapsedBranchWaitsForThreeTicks) {
  Open(cnThree);
  form->ElementTree()->collapse(Model().index(0, 0));
  Select(Branch());
  form->InsertItemClick({INSERT_PEN, "Pen Width", DK_PEN_WIDTH, 0});
  EXPECT_EQ(tool->List()->Count(), 3) << "not yet";
  EXPECT_TRUE(form->ElementTree()->isExpanded(Model().index(0, 0)));
  int32_t ticks = 0;
  while (tool->List()->Count() == 3 && ticks < 10) {
    form->InsertTick();
    ++ticks;
  }
  EXPECT_EQ(ticks, 4) << "the expanded tick, then the third after it";
  ASSERT_EQ(tool->List()->Count(), 4);
  rDrawEntry* last = tool->List()->EntryAt(4);
  EXPECT_EQ(last->kind, DK_PEN_WIDTH);
  EXPECT_EQ(last->value.number, 1.0);
  EXPECT_EQ(form->FocusedNode()->entry, last);

  // The focus moved while an insert into another collapsed list waited: the row still
  // joins that list's node.
  Open(std::string(cnThree) + "~[foreach<group;name=g;type=TEXTSHAPE>]~{draw_line <entry;name=in;x1=0;y1=0;x2=1;y2=1>}~]");
  Select(Node("g"));
  form->InsertElement(Node("g")->entry->Group(), DK_PEN_OFF, 0);
  EXPECT_EQ(form->PendingInsert().State(), 3);
  Select(Node("a"));
  for (int i = 0; i < 5; ++i) form->InsertTick();
  ASSERT_EQ(Node("g")->entry->Group()->Count(), 2);
  EXPECT_EQ(Rows(Node("g")), (std::vector<std::string>{"Draw Line (#in)", "Pen Off"}));
}

// A pick from a closed group's page, shown as the user sees it: the group opens at once
// without its toggle animation, which comes back once the branch shows its rows (an
// animation started in the branch's own expanded signal has no picture to start from, and
// the tree's next paint crashed), and the row comes on the ticks, the page's menu gone.
TEST_F(ElementTree, APickFromAClosedGroupsPageOpensItWithoutAnAnimationAndInsertsOnTheTicks) {
  Open(std::string(cnThree) + "~[foreach<group;name=g;type=TEXTSHAPE>]~{draw_line <entry;name=in;x1=0;y1=0;x2=1;y2=1>}~]",
       true);
  QTreeView& tree = *form->ElementTree();
  ASSERT_TRUE(tree.isAnimated());
  rTreeNodeData* group = Node("g");
  Select(group);
  ASSERT_FALSE(tree.isExpanded(Model().IndexOf(group)));
  zef_test::run_events(50);
  ASSERT_NE(form->PropertyPage(), nullptr);
  QAction* pen_off = nullptr;
  for (QAction* action : form->PropertyPage()->findChildren<QAction*>())
    if (action->text() == "Pen Off") pen_off = action;
  ASSERT_NE(pen_off, nullptr) << "the page's add menu offers Pen Off";
  const QPointer<TEditObjBase> page(form->PropertyPage());
  // Heard after the window's own handler of the signal.
  int32_t expansions = 0;
  bool animated_in_signal = false;
  QObject::connect(&tree, &QTreeView::expanded, form.get(), [&] {
    ++expansions;
    animated_in_signal = tree.isAnimated();
  });

  pen_off->trigger();
  EXPECT_EQ(expansions, 1);
  EXPECT_FALSE(animated_in_signal) << "no animation switched on inside the expanded signal";
  EXPECT_TRUE(tree.isAnimated()) << "the toggle animation back once opened";
  zef_test::run_events(50);
  EXPECT_TRUE(tree.isExpanded(Model().IndexOf(Node("g")))) << "opened at once";
  EXPECT_EQ(Node("g")->entry->Group()->Count(), 1) << "not yet";
  EXPECT_FALSE(page.isNull()) << "the page whose menu was picked from stays until the row comes";
  for (int i = 0; i < 5 && Node("g")->entry->Group()->Count() == 1; ++i) {
    form->InsertTick();
    zef_test::run_events(20);
  }
  EXPECT_EQ(Rows(Node("g")), (std::vector<std::string>{"Draw Line (#in)", "Pen Off"}));
  EXPECT_TRUE(page.isNull()) << "the new row's page in its place";
  // The tree paints its rows again, the new one among them.
  tree.viewport()->repaint();
  EXPECT_EQ(form->FocusedNode()->entry, Node("g")->entry->Group()->EntryAt(2));
}

TEST_F(ElementTree, ADocumentSwapBeforeTheTicksDropsTheInsert) {
  Open(cnThree);
  form->ElementTree()->collapse(Model().index(0, 0));
  Select(Branch());
  form->InsertItemClick({INSERT_PEN, "Pen Width", DK_PEN_WIDTH, 0});
  ASSERT_EQ(form->PendingInsert().State(), 3);
  // Another document comes (the tree is made again) before the ticks run.
  auto other = tool_from(cnThree);
  cCountingTool* second = other.get();
  form->Document().Replace(std::shared_ptr<rSkinSingleRoot>(other.release()));
  form->Document().FreeRetired();
  tool = second;
  for (int i = 0; i < 6; ++i) form->InsertTick();
  EXPECT_EQ(second->List()->Count(), 3);
  EXPECT_EQ(form->PendingInsert().State(), 0);
}

TEST_F(ElementTree, InsertBeforeAndAfterAnEntry) {
  Open(cnThree);
  Select(Node("b"));
  form->TreeContextPopup(form->ElementTree()->visualRect(Model().IndexOf(Node("b"))).center());
  EXPECT_EQ(form->InsertMode(), 1);
  EXPECT_EQ(form->InsertMenu()->title().toStdString(), "Insert Before This");
  form->InsertItemClick({INSERT_FILL, "Fill Color", DK_FILL_COLOR, 0});
  EXPECT_EQ(Rows(Branch()), (std::vector<std::string>{"Draw Line (#a)", "Fill Color", "Draw Rectangle (#b)", "Draw Circle (#c)"}));
  EXPECT_EQ(tool->List()->EntryAt(2)->value.color, 0xFFFFFFFFu);
  // "Add Item": the same menu, captioned "Add After This", inserts after the entry.
  Select(Node("a"));
  TFormDesigner::SetMenuRunner([](QMenu& menu, const QPoint&) -> QAction* {
    EXPECT_TRUE(menu.actions().front()->isVisible());
    return nullptr;
  });
  form->AddItemClick();
  TFormDesigner::SetMenuRunner([](QMenu&, const QPoint&) -> QAction* { return nullptr; });
  EXPECT_EQ(form->InsertMode(), 2);
  EXPECT_EQ(form->InsertMenu()->title().toStdString(), "Add After This");
  form->InsertItemClick({INSERT_TEXT, "Text Align", DK_TEXT_ALIGN, 0});
  EXPECT_EQ(Rows(Branch())[1], "Text Align");
  EXPECT_EQ(tool->List()->EntryAt(2)->value.keywords[0], 1);
}

TEST_F(ElementTree, MovingUpAndDown) {
  Open(cnThree);
  Select(Node("a"));
  form->MoveItemUpClick();
  EXPECT_FALSE(form->Modified()) << "up on the first changes nothing";
  Select(Node("c"));
  form->MoveItemDownClick();
  EXPECT_FALSE(form->Modified()) << "down on the last changes nothing";
  form->MoveItemUpClick();
  EXPECT_EQ(Rows(Branch()), (std::vector<std::string>{"Draw Line (#a)", "Draw Circle (#c)", "Draw Rectangle (#b)"}));
  EXPECT_EQ(form->FocusedNode()->entry->name, "c");
  EXPECT_TRUE(form->Modified());
}

TEST_F(ElementTree, RemovingSelectsTheNextOrThePrevious) {
  Open(std::string(cnThree) + "~{draw_line <entry;name=d;x1=0;y1=0;x2=1;y2=1>}");
  Select(Node("b"));
  form->RemoveItemClick();
  EXPECT_EQ(form->questions, (std::vector<std::string>{"Delete Item ?"}));
  EXPECT_EQ(form->FocusedNode()->entry->name, "c") << "the next one";
  Select(Node("d"));
  form->RemoveItemClick();
  EXPECT_EQ(form->FocusedNode()->entry->name, "c") << "the previous one for the last";
  // No: nothing goes.
  form->answer = DLG_RESULT_NO;
  form->RemoveItemClick();
  EXPECT_NE(Node("c"), nullptr);
  EXPECT_EQ(Rows(Branch()).size(), 2u);
}

// Delete removes the selected element as "Remove Item" does, question first, from the tree and
// from the canvas; in a field of the page it stays the field's key.
TEST_F(ElementTree, DeleteOnTheTreeOrCanvasAsksAndRemoves) {
  struct rCase {
    const char* name;
    std::function<QWidget*()> focus;
    int32_t answer;
    Qt::KeyboardModifiers modifiers;
    bool asked, removed;
  };
  const std::vector<rCase> cases = {
      {"tree, No", [&] { return static_cast<QWidget*>(form->ElementTree()); }, DLG_RESULT_NO, Qt::NoModifier, true, false},
      {"tree, Yes", [&] { return static_cast<QWidget*>(form->ElementTree()); }, DLG_RESULT_YES, Qt::NoModifier, true, true},
      {"canvas, Yes", [&] { return static_cast<QWidget*>(form->Canvas()); }, DLG_RESULT_YES, Qt::NoModifier, true, true},
      {"tree, Shift", [&] { return static_cast<QWidget*>(form->ElementTree()); }, DLG_RESULT_YES, Qt::ShiftModifier, false, false},
      {"a page's field", [&] { return static_cast<QWidget*>(form->PropertyPage()->ValueField("valX1")->Edit()); },
       DLG_RESULT_YES, Qt::NoModifier, false, false},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    Open(cnThree, &c == &cases.front());
    Select(Node("b"));
    form->questions.clear();
    form->answer = c.answer;
    QWidget* focus = c.focus();
    ASSERT_TRUE(zef_test::run_events_until([&] {
      form->activateWindow();
      focus->setFocus();
      return focus->hasFocus();
    }, 2000));
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, c.modifiers);
    EXPECT_EQ(form->PreviewKey(&del), c.asked);
    EXPECT_EQ(form->questions, c.asked ? std::vector<std::string>{"Delete Item ?"} : std::vector<std::string>{});
    EXPECT_EQ(Node("b") == nullptr, c.removed);
  }
  form->hide();
}

TEST_F(ElementTree, RemovingABranchEmptiesItsListAndKeepsTheNode) {
  Open(std::string(cnThree) + "~[foreach<group;name=g;type=TEXTSHAPE>]~]");
  form->tick_dont_ask = true;
  Select(Node("g"));
  form->RemoveItemClick();
  EXPECT_EQ(form->questions, (std::vector<std::string>{"Delete Section ?"}));
  EXPECT_TRUE(form->DontAskDelete());
  Select(Branch());
  form->RemoveItemClick();
  EXPECT_EQ(form->questions.size(), 1u) << "not asked again";
  EXPECT_EQ(tool->List()->Count(), 0);
  ASSERT_EQ(Model().rowCount(), 1);
  EXPECT_EQ(form->FocusedNode(), Branch());
  EXPECT_TRUE(Rows(Branch()).empty());
}

TEST_F(ElementTree, ConvertingARectangleToCurves) {
  Open(std::string(cnThree) + "~{draw_image <entry;name=im;x=0;y=0;width=10;height=10>}", true);
  Select(Node("b"));
  form->ConvertToCurvesClick();
  rDrawEntry* entry = tool->List()->EntryAt(2);
  ASSERT_EQ(entry->kind, DK_PATH);
  EXPECT_EQ(entry->role, ROLE_NONE);
  auto* path = static_cast<rObjPath*>(entry->Element());
  std::string types;
  for (rPathEntry* step = static_cast<rPathEntry*>(path->Entries().First()); step; step = step->Next())
    types += char('0' + step->type);
  EXPECT_EQ(types, "01115");
  EXPECT_TRUE(form->Modified());
  EXPECT_EQ(form->PropertyPage()->PageClass(), PAGE_PATH);
  // An image does nothing.
  form->SetModified(false);
  Select(Node("im"));
  form->ConvertToCurvesClick();
  EXPECT_EQ(Node("im")->entry->kind, DK_IMAGE);
  EXPECT_FALSE(form->Modified());
}

TEST_F(ElementTree, SelectElementNodeFindsNestedEntries) {
  Open(std::string(cnThree) +
       "~[foreach<group;name=g;type=TEXTSHAPE>]~[foreach<group;name=h;type=SKIPSECTION>]"
       "~{draw_line <entry;name=deep;x1=0;y1=0;x2=1;y2=1>}~]~]");
  rDrawEntry* deep = entry_find_by_name_deep(tool->List(), "deep");
  cDrawEntries* inner = Node("g")->entry->Group()->FirstEntry()->Group();
  EXPECT_TRUE(form->SelectElementNode(inner, deep));
  EXPECT_EQ(form->FocusedNode()->entry, deep);
  EXPECT_FALSE(form->SelectElementNode(tool->List(), deep)) << "not in that list";
  EXPECT_FALSE(form->SelectElementNode(nullptr, deep));
}

TEST_F(ElementTree, TheMergeSurfaceModifier) {
  Open(cnThree);
  Select(Node("b"));
  form->ModShapeClick();
  EXPECT_EQ(Node("b")->entry->role, ROLE_SHAPE);
  EXPECT_EQ(Rows(Branch())[1], "Draw Rectangle (Merge Surface, #b)");
  form->ModShapeClick();
  EXPECT_EQ(Node("b")->entry->role, ROLE_NONE);
}

TEST_F(ElementTree, DocumentChangedMarksAndRedraws) {
  Open(cnThree);
  form->DocumentChanged(tool, nullptr, nullptr);
  EXPECT_TRUE(form->Modified()) << "the root alone: modified";
  form->SetModified(false);
  form->SelectEditTool(false);
  const int32_t overlays = form->overlays;
  form->DocumentChanged(nullptr, nullptr, nullptr);
  EXPECT_TRUE(form->Modified());
  EXPECT_EQ(form->overlays, overlays + 1);
}

// A Merge Shape dropping its result while the design scene draws it: every reset runs
// under the root's lock, which the pass holds (the sanitizer run sees any use after free).
TEST_F(ElementTree, AMergeShapeChangedWhileTheSceneRendersIt) {
  Open("~{shapemerge <entry;name=m;kind=TEXTTOOL;parts=[SHAPE]>}"
       "~{draw_rectangle <entry;name=r;type=SHAPE;x=10;y=10;dx=100;dy=80>}"
       "~{draw_circle <entry;name=c;type=SHAPE;x=60;y=60;r=40>}",
       true);
  ASSERT_NE(form->Canvas(), nullptr);
  TDrawScene* scene = form->Canvas()->DesignScene();
  ASSERT_NE(scene, nullptr);
  rTreeNodeData* rectangle = Node("r");
  for (int i = 0; i < 200; ++i) {
    scene->Invalidate(true, 0, 0);
    form->DocumentChanged(tool, tool->List(), rectangle->entry);
    if (i % 20 == 0) QApplication::processEvents();
  }
  zef_test::run_events_until([] { return false; }, 100);
  form->hide();
}

// ---- the show, copy and paste commands ----

// Each entry's show flag, by name, as "a=1,g=0,...", at the list's top level.
std::string shown(const cDrawEntries* list) {
  std::string line;
  for (const rDrawEntry* entry = list->FirstEntry(); entry; entry = entry->Next())
    line += (line.empty() ? "" : ",") + entry->name + "=" + std::to_string(entry->show);
  return line;
}

std::string entry_names(const cDrawEntries* list) {
  std::string line;
  for (const rDrawEntry* entry = list->FirstEntry(); entry; entry = entry->Next())
    line += (line.empty() ? "" : ",") + entry->name;
  return line;
}

constexpr const char* cnShowEntries =
    "~{draw_line <entry;name=a;x1=0;y1=0;x2=10;y2=10>}"
    "~[foreach<group;name=g;type=TEXTSHAPE>]~{draw_circle <entry;name=in;x=5;y=5;r=5>}~]"
    "~{draw_circle <entry;name=c;x=20;y=20;r=5>}";

// The commands of the tree's menu on the focused node (every flag on first); "Show All" needs
// no node, the others do nothing without one. A command that changes an entry's flag is an
// edit of the document (the saved tool carries the flags); one that changes none is not.
TEST_F(ElementTree, TheShowCommandsOnTheFocusedNode) {
  const struct {
    const char* name;
    void (TFormDesigner::*click)();
    const char* node;  // "" for none, "*" for the branch
    const char* after;
    bool modified;
  } cases[] = {
      {"just this, among drawables", &TFormDesigner::JustThisClick, "a", "a=1,g=0,c=0", true},
      {"select just this", &TFormDesigner::ShowOneClick, "c", "a=0,g=0,c=1", true},
      {"this section", &TFormDesigner::ThisSectClick, "in", "a=0,g=1,c=0", true},
      {"this branch, all shown already", &TFormDesigner::ThisBranchClick, "in", "a=1,g=1,c=1", false},
      {"show all, all shown already", &TFormDesigner::ShowAllClick, "", "a=1,g=1,c=1", false},
      {"just this, no node", &TFormDesigner::JustThisClick, "", "a=0,g=0,c=0", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Open(cnShowEntries);
    for (rDrawEntry* entry = tool->List()->FirstEntry(); entry; entry = entry->Next()) entry->show = 0;
    if (std::string(c.name) != "just this, no node") {
      for (rDrawEntry* entry = tool->List()->FirstEntry(); entry; entry = entry->Next()) entry->show = 1;
    }
    if (*c.node) {
      Select(std::string(c.node) == "*" ? Branch() : Node(c.node));
    } else {
      form->ElementTree()->setCurrentIndex({});
      ASSERT_EQ(form->FocusedNode(), nullptr);
    }
    form->SetModified(false);
    form->UpdateDocumentState(false);
    const int32_t offers = form->offers;
    (form.get()->*c.click)();
    EXPECT_EQ(shown(tool->List()), c.after);
    // The offers follow what the canvas shows.
    if (*c.node || c.click == &TFormDesigner::ShowAllClick) EXPECT_EQ(form->offers, offers + 1);
    EXPECT_EQ(form->Modified(), c.modified);
    EXPECT_EQ(form->Command("actionSave")->isEnabled(), c.modified);
  }
  // "Show All" over hidden entries shows them: an edit.
  Open(cnShowEntries);
  form->SetModified(false);
  tool->List()->EntryAt(3)->show = 0;
  form->ShowAllClick();
  EXPECT_EQ(shown(tool->List()), "a=1,g=1,c=1");
  EXPECT_TRUE(form->Modified());
  // The menu offers the show commands, bound, and never copy or paste.
  form->TreeContextPopup(form->ElementTree()->visualRect(Model().index(0, 0)).center());
  EXPECT_TRUE(form->Command("rclkShowAll")->isEnabled());
  for (const char* name : {"rclkCopyThis", "rclkCopySel", "rclkPaste"}) {
    QAction* item = form->TreeMenu()->findChild<QAction*>(name);
    ASSERT_NE(item, nullptr) << name;
    EXPECT_FALSE(item->isVisible()) << name;
  }
}

TEST_F(ElementTree, CopySelectedWithNothingTickedLeavesAnEmptyBufferThatPastesNothing) {
  Open(cnShowEntries);
  for (rDrawEntry* entry = tool->List()->FirstEntry(); entry; entry = entry->Next()) entry->show = 0;
  Select(Node("a"));
  form->CopySelClick();
  ASSERT_NE(gElementCopyBuffer, nullptr);
  EXPECT_EQ(gElementCopyBuffer->Count(), 0);
  form->PasteClick();
  EXPECT_EQ(entry_names(tool->List()), "a,g,c");
  EXPECT_FALSE(form->Modified());
}

// Copies of the ticked entries, pasted twice before the focused entry: two sets, the buffer
// kept, every copy its own (a group with its entry too).
TEST_F(ElementTree, TwoPastesInsertTwoSetsOfDeepCopies) {
  Open(cnShowEntries);
  tool->List()->EntryAt(1)->show = 0;
  Select(Node("c"));
  form->CopySelClick();
  ASSERT_NE(gElementCopyBuffer, nullptr);
  EXPECT_EQ(entry_names(gElementCopyBuffer.get()), "g,c");
  Select(Node("a"));
  form->PasteClick();
  form->PasteClick();
  EXPECT_EQ(entry_names(tool->List()), "g,c,g,c,a,g,c");
  EXPECT_EQ(gElementCopyBuffer->Count(), 2);
  EXPECT_TRUE(form->Modified());
  // Each group has a list of its own, in the document, holding its own circle.
  std::vector<const void*> seen;
  for (rDrawEntry* entry = tool->List()->FirstEntry(); entry; entry = entry->Next())
    if (cDrawEntries* group = entry->Group()) {
      EXPECT_EQ(group->parent, tool->List());
      ASSERT_NE(group->FirstEntry(), nullptr);
      seen.push_back(group->FirstEntry()->Element());
    }
  seen.push_back(gElementCopyBuffer->FirstEntry()->Group()->FirstEntry()->Element());
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
  // The focused node is the first copy of the last paste.
  EXPECT_EQ(form->FocusedNode()->entry, tool->List()->EntryAt(1));
}

// "Copy Just This" takes the node's own entry; pasted on the branch it goes to the end.
TEST_F(ElementTree, CopyJustThisPastedIntoTheBranch) {
  Open(cnShowEntries);
  Select(Node("a"));
  form->CopyThisClick();
  Select(Branch());
  form->PasteClick();
  EXPECT_EQ(entry_names(tool->List()), "a,g,c,a");
  // A list node copies nothing.
  form->CopyThisClick();
  EXPECT_EQ(entry_names(gElementCopyBuffer.get()), "a");
}

}  // namespace
