#include "controls/dialogs/qln_form_info.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/dialogs/qln_link_open.h"
#include "controls/dialogs/qln_message_box.h"
#include "controls/widgets/qln_heading.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/text/zef_font.h"
#include "framework/richtext/zef_complex_text.h"
#include "tests/controls/qln_test_dialogs.h"
#include "tests/controls/qln_test_ink.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_windows.h"
#include "tests/support/zef_test_image.h"

using namespace qln_test;

namespace {

// Puts a recording opener in place for the life of the object.
class cRecordingOpener {
public:
  cRecordingOpener() {
    mPrevious = link_opener_set([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
  }
  ~cRecordingOpener() { link_opener_set(std::move(mPrevious)); }
  std::vector<std::string> opened;

private:
  tLinkOpener mPrevious;
};

// An info view as its owners wire it: the scenes, the control of the size, the text.
template <class tLinks>
struct rInfoViewOf {
  TInfoScene scene{nullptr, 15};
  tLinks links{&scene, nullptr};
  std::unique_ptr<TInfoControl> control;

  rInfoViewOf(int32_t width, int32_t height, const std::string& text, std::unique_ptr<cImage> image = nullptr,
              int32_t image_max = 0) {
    control = std::make_unique<TInfoControl>();
    control->SetScenes(&scene, &links);
    control->resize(width, height);
    control->show();
    control->activateWindow();
    QApplication::setActiveWindow(control.get());
    pump_until([this] { return control->isActiveWindow(); }, 500);
    scene.SetContent(text, control->width() - 50, std::move(image), 10, image_max, false, 0);
    control->ClearLayers(true);
    control->AddContentLayers();
    Compose();
  }
  ~rInfoViewOf() { control->ClearLayers(true); }
  // A paint's composition: the overlay's render records where the links lie.
  void Compose() {
    control->Repaint();
    control->Compose();
  }
  std::vector<rHyperLink*> Links() {
    std::vector<rHyperLink*> links;
    cComplexText* text = scene.Text();
    if (!text) return links;
    for (rHyperLink* link = text->FirstLink(); link; link = text->NextLink()) links.push_back(link);
    return links;
  }
  // A client point on the link piece (its first covered pixel), or (-1, -1).
  QPoint PointOn(const rHyperLink* link) {
    for (int32_t y = 0; y < 2000; ++y)
      for (int32_t x = 0; x < 2000; ++x)
        if (link->hit->HitAt(x, y))
          return QPoint(x + 10 - control->GetScrollX(), y + 10 - control->GetScrollY());
    return QPoint(-1, -1);
  }
  void Send(QEvent::Type type, QPoint at) {
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), control->mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(control.get(), &event);
  }
  void Click(QPoint at) {
    Send(QEvent::MouseButtonPress, at);
    Send(QEvent::MouseButtonRelease, at);
  }
  // The layers as the control first had them: each a picture as large as the content,
  // rendered whole once. What the views show is checked against them.
  void UseWholePictures() {
    const int32_t w = control->GetLayerWidth(&scene), h = control->GetLayerHeight(&scene);
    control->ClearLayers(false);
    control->AddLayer(TInfoControl::cnLayerOffset, TInfoControl::cnLayerOffset, w, h, &scene, false, false);
    control->AddLayer(TInfoControl::cnLayerOffset, TInfoControl::cnLayerOffset, w, h, &links, false, false);
    Compose();
  }
  // A client point of the window the link's hit area takes in (the first of every other
  // row and column), or (-1, -1).
  QPoint ShownPointOn(const rHyperLink* link) {
    if (!link->hit || link->hit->IsEmpty()) return QPoint(-1, -1);
    for (int32_t y = 0; y < control->height(); y += 2)
      for (int32_t x = 0; x < control->width(); x += 2)
        if (link->hit->HitAt(x - 10 + control->GetScrollX(), y - 10 + control->GetScrollY())) return QPoint(x, y);
    return QPoint(-1, -1);
  }
};
using rInfoView = rInfoViewOf<TInfoSceneHRefs>;

// The link highlights rendered whatever the text holds, as they were before a text without
// links went without them.
class cLinksAlwaysRendered : public TInfoSceneHRefs {
public:
  using TInfoSceneHRefs::TInfoSceneHRefs;
  cBitmap* GetBitmap() override { return TRenderingSceneDirect::GetBitmap(); }
};

std::string lines(int32_t count) {
  std::string text;
  for (int32_t i = 0; i < count; ++i) text += "Line of plain text~(p) ";
  return text;
}

// A long text of what an info text holds: a link at the start of a line, one inside a line
// and broken over lines, each to a target of its own; a colour running over paragraphs,
// bold, a large line with descenders.
std::string long_text(int32_t count) {
  std::string text;
  for (int32_t i = 1; i <= count; ++i) {
    const std::string n = std::to_string(i), target = "https://example.test/" + n;
    if (i % 4 == 1) text += "~<href=\"" + target + "\">Chapter " + n + "~> of the licence";
    if (i % 4 == 2)
      text += "Line " + n + " points to ~<href=\"" + target + "\">the page about these terms of the licence~>";
    if (i % 4 == 3) text += "~<ct=Blue>Line " + n + " is blue";
    if (i % 4 == 0) text += "and ends blue~> ~<b>here~>, ~<fs=24>gjpqy " + n + "~>";
    text += "~(p) ";
  }
  return text;
}

}  // namespace

TEST(InfoControl, TheTextIsLaidOutForTheWidthLessFiftyAndAtZeroBelowFiftyOne) {
  const std::string text = "A sentence long enough to be broken into several lines at a small width. ";
  struct rCase {
    int32_t width;
    int32_t layout;
  };
  for (const rCase c : {rCase{300, 250}, rCase{51, 1}, rCase{50, 0}, rCase{20, 0}}) {
    SCOPED_TRACE(c.width);
    rInfoView view(300, 200, text);
    view.control->resize(c.width, 200);
    EXPECT_EQ(view.scene.GetTextWidth(), c.layout);
    ASSERT_NE(view.scene.Text(), nullptr);
    EXPECT_EQ(view.scene.Text()->LayoutWidth(), c.layout);
    // The layers follow the new content.
    EXPECT_EQ(view.control->LayerCount(), 2);
    EXPECT_EQ(view.control->GetLayerHeight(&view.scene), view.scene.GetContentHeight());
  }
  // At width 0 the lines break only where the text breaks them: one line, wider than the view.
  rInfoView narrow(40, 200, text);
  rInfoView wide(400, 200, text);
  EXPECT_LT(narrow.scene.GetContentHeight(), 30);
  EXPECT_GT(narrow.scene.GetContentWidth(), 300);
}

TEST(InfoControl, ALinkOverTwoLinesLightsBothPartsAndOpensOneTarget) {
  cRecordingOpener opener;
  rInfoView view(160, 300,
                 "Read ~<href=\"https://example.test/guide\">the guide about capturing windows~> first.");
  const std::vector<rHyperLink*> links = view.Links();
  ASSERT_GE(links.size(), 2u);
  const QPoint first = view.PointOn(links.front()), last = view.PointOn(links.back());
  ASSERT_GE(first.x(), 0);
  ASSERT_GE(last.x(), 0);
  ASSERT_GT(last.y(), first.y() + 5) << "the link is broken over two lines";

  view.Send(QEvent::MouseMove, first);
  for (rHyperLink* link : links) EXPECT_EQ(link->state, TInfoControl::LINK_HOVER);
  view.Send(QEvent::MouseButtonPress, last);
  for (rHyperLink* link : links) EXPECT_EQ(link->state, TInfoControl::LINK_PRESSED);
  EXPECT_TRUE(view.control->LinkPressed());
  view.Send(QEvent::MouseButtonRelease, last);
  EXPECT_EQ(opener.opened, std::vector<std::string>{"https://example.test/guide"});
  for (rHyperLink* link : links) EXPECT_EQ(link->state, TInfoControl::LINK_HOVER);
  // Leaving every link clears them all.
  view.Send(QEvent::MouseMove, QPoint(150, 290));
  for (rHyperLink* link : links) EXPECT_EQ(link->state, TInfoControl::LINK_NORMAL);
}

TEST(InfoControl, PressOnALinkAndReleaseElsewhereOpensNothingAndPressOutsidePans) {
  cRecordingOpener opener;
  rInfoView view(300, 120, "~<href=\"https://example.test/\">A link~>~(p) " + lines(20));
  const std::vector<rHyperLink*> links = view.Links();
  ASSERT_FALSE(links.empty());
  const QPoint on = view.PointOn(links[0]);
  ASSERT_GE(on.x(), 0);

  view.Send(QEvent::MouseButtonPress, on);
  EXPECT_FALSE(view.control->IsPanning());
  view.Send(QEvent::MouseMove, QPoint(200, 100));
  EXPECT_EQ(links[0]->state, TInfoControl::LINK_NORMAL);
  view.Send(QEvent::MouseButtonRelease, QPoint(200, 100));
  EXPECT_TRUE(opener.opened.empty());
  EXPECT_EQ(links[0]->state, TInfoControl::LINK_NORMAL);
  EXPECT_FALSE(view.control->LinkPressed());

  // Outside the link the press drags the text.
  view.Send(QEvent::MouseButtonPress, QPoint(150, 100));
  EXPECT_TRUE(view.control->IsPanning());
  view.Send(QEvent::MouseMove, QPoint(150, 60));
  EXPECT_EQ(view.control->GetScrollY(), 40);
  view.Send(QEvent::MouseButtonRelease, QPoint(150, 60));
  EXPECT_FALSE(view.control->IsPanning());
  EXPECT_TRUE(opener.opened.empty());
}

TEST(InfoControl, AScrollBarOverALinkHidesIt) {
  cRecordingOpener opener;
  // A long link along the first line, under the vertical bar at the right edge.
  std::string target = "https://example.test/";
  rInfoView view(200, 120,
                 "~<href=\"" + target + "\">linklinklinklinklinklinklinklinklinklinklinklinklinklinklink~>~(p) " +
                     lines(20));
  ASSERT_TRUE(view.control->VerticalBar().shown);
  const std::vector<rHyperLink*> links = view.Links();
  ASSERT_EQ(links.size(), 1u);
  // The up button of the vertical bar: right edge, top margin.
  const QPoint bar(200 - TQLNCompositeCustomControl::cnBarMargin - 10, TQLNCompositeCustomControl::cnBarMargin + 10);
  ASSERT_TRUE(links[0]->hit->HitAt(bar.x() - 10, bar.y() - 10)) << "the link lies under the bar";

  view.control->TimerTick();  // hover tick: the cursor is wherever it is, the view is active
  bool handled = false;
  view.control->HoverTick(bar.x(), bar.y(), handled);
  EXPECT_EQ(view.control->HoveredPart(), PART_UP);
  EXPECT_EQ(links[0]->state, TInfoControl::LINK_NORMAL);
  view.Click(bar);
  EXPECT_FALSE(view.control->LinkPressed());
  EXPECT_TRUE(opener.opened.empty());
  // Beside the bar the same link opens.
  view.Click(QPoint(40, bar.y()));
  EXPECT_EQ(opener.opened, std::vector<std::string>{target});
}

TEST(InfoControl, AWideImageIsScaledToTheMaximumWidth) {
  auto image = zef_test::image_of(400, 100, bmf_24RGB, [](int32_t, int32_t) { return 0xFF0000FFu; });
  rInfoView view(500, 300, "Beside the picture.", std::move(image), 200);
  EXPECT_EQ(view.scene.ImageWidth(), 200);
  EXPECT_EQ(view.scene.ImageHeight(), 50);
  EXPECT_EQ(view.scene.TextOffset(), 210);
  EXPECT_EQ(view.scene.GetContentHeight(), 60);  // gap + picture: taller than the line
  // Drawn at 200 x 50 from the layer's corner (10, 10); the text starts right of it.
  cBitmap* shown = view.control->ComposeBitmap();
  EXPECT_EQ(pixel_at(shown, 10 + 195, 10 + 45), 0xFF0000FFu);
  EXPECT_NE(pixel_at(shown, 10 + 205, 10 + 45), 0xFF0000FFu);
  EXPECT_NE(pixel_at(shown, 10 + 195, 10 + 55), 0xFF0000FFu);
  // Too little room beside it: the text takes the whole width.
  auto big = zef_test::image_of(400, 100, bmf_24RGB, [](int32_t, int32_t) { return 0xFF0000FFu; });
  rInfoView cramped(300, 300, "Below the picture.", std::move(big), 0);
  EXPECT_EQ(cramped.scene.TextOffset(), 0);
}

TEST(InfoControl, LinksOpenOnlyForWebAndMailAddresses) {
  struct rCase {
    std::string target;
    std::string opened;  // what the opener receives; empty: refused
  };
  const std::vector<rCase> cases = {
      {"http://example.test/a", "http://example.test/a"},
      {"https://example.test/b?c=d", "https://example.test/b?c=d"},
      {"mailto:someone@example.test", "mailto:someone@example.test"},
      {"HTTP://EXAMPLE.TEST/Path", "http://example.test/Path"},
      {"file:///etc/passwd", ""},
      {"/etc/passwd", ""},
      {"docs/readme.txt", ""},
      {"javascript:alert(1)", ""},
  };
  std::string text;
  for (const rCase& c : cases) text += "~<href=\"" + c.target + "\">" + "open this~>~(p) ";
  cRecordingOpener opener;
  rInfoView view(300, 400, text);
  // The first piece of each link.
  std::vector<rHyperLink*> links;
  for (rHyperLink* link : view.Links())
    if (links.empty() || links.back()->link != link->link) links.push_back(link);
  ASSERT_EQ(links.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].target);
    opener.opened.clear();
    view.Click(view.PointOn(links[i]));
    if (!cases[i].opened.empty()) {
      EXPECT_EQ(opener.opened, std::vector<std::string>{cases[i].opened});
    } else {
      EXPECT_TRUE(opener.opened.empty());
    }
  }
}

TEST(LinkOpen, TheOfferedFileOpensAsAFileAndNothingElseDoes) {
  cRecordingOpener opener;
  EXPECT_TRUE(link_open("/tmp/shot one.png", "/tmp/shot one.png"));
  EXPECT_FALSE(link_open("/tmp/other.png", "/tmp/shot one.png"));
  EXPECT_FALSE(link_open("/tmp/shot one.png", ""));
  EXPECT_EQ(opener.opened, std::vector<std::string>{"file:///tmp/shot%20one.png"});
}

TEST(LinkOpen, AMailLinkReachesTheMailProgramWithItsAddressFieldsAlone) {
  cRecordingOpener opener;
  EXPECT_TRUE(link_open("mailto:ann@example.test?subject=Shot&attach=/etc/passwd&to=bob@example.test"));
  EXPECT_EQ(opener.opened, std::vector<std::string>{"mailto:ann@example.test?subject=Shot&to=bob@example.test"});
  // Written again, the link keeps its escapes on the way to the desktop.
  opener.opened.clear();
  EXPECT_TRUE(link_open("mailto:ann@example.test?body=x;attach=/etc/passwd#y?attach=/etc/shadow"));
  EXPECT_EQ(opener.opened,
            std::vector<std::string>{"mailto:ann@example.test?body=x%3Battach=/etc/passwd%23y%3Fattach=/etc/shadow"});
}

TEST(InfoWindow, ContentCaptionFontAndResults) {
  TFormInfo window;
  cFontWinTT font;
  font.SetFaceName("DejaVu Sans");
  font.AddScriptFace("Latn", "DejaVu Serif");
  font.SelectScriptFace("Latn", "DejaVu Serif");
  window.SetContent(&font, "About", "~<b>Version~> 1.0~(p) ~<href=\"https://example.test/\">Home page~>", false);
  EXPECT_EQ(window.Heading()->HeadingScene().caption_text, "About");
  EXPECT_EQ(window.Text().substr(0, 6), "~<b>Ve");
  std::string face;
  window.InfoScene()->Font().FaceName(face);
  EXPECT_EQ(face, "DejaVu Serif");
  EXPECT_EQ(window.InfoScene()->Font().Height(), 16);
  EXPECT_EQ(window.Control()->LayerCount(), 2);
  EXPECT_FALSE(window.PrintButton()->isVisibleTo(&window));

  struct rCase {
    const char* name;
    std::function<void(TFormInfo&)> answer;
    int result;
  };
  const rCase cases[] = {
      {"Close", [](TFormInfo& w) { w.CloseButton()->click(); }, 1},
      {"Escape", [](TFormInfo& w) {
         QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QApplication::sendEvent(&w, &key);
       }, 2},
      {"the close button of the window", [](TFormInfo& w) { w.close(); }, 2},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    QTimer::singleShot(50, &window, [&] { c.answer(window); });
    EXPECT_EQ(window.exec(), c.result);
  }
}

// A content set again replaces the text's font after the text was drawn with it: the window
// then shows what a window given that content once shows (and reads no font that is gone).
TEST(InfoWindow, ContentSetAgainAfterADrawingShowsAsSetOnce) {
  const std::string first = "~<b>Version~> 1.0~(p) ~<href=\"https://example.test/\">Home page~>";
  const std::string second = "Licence~(p) ~<i>Second~> text, ~<href=\"https://example.test/b\">another link~>";
  cFontWinTT font;
  font.SetFaceName("DejaVu Sans");
  TFormInfo window;
  window.resize(550, 412);
  window.show();
  QApplication::processEvents();
  for (int round = 0; round < 3; ++round) {
    window.SetContent(&font, "About", round % 2 == 0 ? first : second, false);
    QApplication::processEvents();
    (void)window.Control()->grab();
  }
  window.SetContent(&font, "About", second, false);
  QApplication::processEvents();
  const QImage shown = window.Control()->grab().toImage();

  TFormInfo once;
  once.resize(550, 412);
  once.show();
  QApplication::processEvents();
  once.SetContent(&font, "About", second, false);
  QApplication::processEvents();
  EXPECT_EQ(shown, once.Control()->grab().toImage());
}

// Return and keypad Enter close the window (1) from the text, where the focus starts, and
// from "Close"; they print only from "Print" with the focus on it (the window stays). A
// focus that went to "Print" and back leaves Close the default again.
TEST(InfoWindow, EnterClosesUnlessPrintHasTheFocus) {
  int32_t prints = 0;
  TFormInfo::SetPrintOpener([&prints](TFormInfo&) { ++prints; });
  struct rRestore {
    ~rRestore() { TFormInfo::SetPrintOpener(nullptr); }
  } restore;
  struct rCase {
    const char* name;
    std::function<void(TFormInfo&)> focus;  // null: the focus as the window set it
    int key;
    Qt::KeyboardModifiers modifiers;
    int result;
    int32_t prints;
  };
  const auto on = [](QWidget* (*which)(TFormInfo&)) {
    return [which](TFormInfo& w) { which(w)->setFocus(Qt::TabFocusReason); };
  };
  const auto text = [](TFormInfo& w) -> QWidget* { return w.Control(); };
  const auto close = [](TFormInfo& w) -> QWidget* { return w.CloseButton(); };
  const auto print = [](TFormInfo& w) -> QWidget* { return w.PrintButton(); };
  const rCase cases[] = {
      {"the text, Return", nullptr, Qt::Key_Return, Qt::NoModifier, 1, 0},
      {"the text, keypad Enter", nullptr, Qt::Key_Enter, Qt::KeypadModifier, 1, 0},
      {"the text, Escape", nullptr, Qt::Key_Escape, Qt::NoModifier, 2, 0},
      {"Close, Return", on(close), Qt::Key_Return, Qt::NoModifier, 1, 0},
      {"Close, keypad Enter", on(close), Qt::Key_Enter, Qt::KeypadModifier, 1, 0},
      {"Print, Return", on(print), Qt::Key_Return, Qt::NoModifier, 2, 1},
      {"Print, keypad Enter", on(print), Qt::Key_Enter, Qt::KeypadModifier, 2, 1},
      {"Print and back to the text, Return",
       [](TFormInfo& w) {
         w.PrintButton()->setFocus(Qt::TabFocusReason);
         w.Control()->setFocus(Qt::TabFocusReason);
       },
       Qt::Key_Return, Qt::NoModifier, 1, 0},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    prints = 0;
    TFormInfo window;
    window.SetContent(nullptr, "About", "Version 1.0", false);
    ASSERT_TRUE(window.PrintButton()->isVisibleTo(&window));
    bool started_on_text = false;
    answer<TFormInfo>([&](TFormInfo& shown) {
      started_on_text = shown.focusWidget() == text(shown);
      if (c.focus) c.focus(shown);
      key_stroke(focus_of(shown), c.key, c.modifiers);
      // Still open (Print pressed): Escape ends the run.
      if (shown.isVisible()) key_stroke(focus_of(shown), Qt::Key_Escape);
    });
    EXPECT_EQ(window.exec(), c.result);
    EXPECT_EQ(prints, c.prints);
    EXPECT_TRUE(started_on_text);
  }
}

// The buttons of the bottom row stand as far apart as the message box's.
TEST(InfoWindow, ButtonsKeepTheMessageBoxsGap) {
  TFormInfo::SetPrintOpener([](TFormInfo&) {});
  TFormInfo window;
  TFormInfo::SetPrintOpener(nullptr);
  window.show();
  ASSERT_TRUE(pump_until([&] { return window.CloseButton()->isVisible(); }));
  EXPECT_EQ(window.CloseButton()->x() - (window.PrintButton()->x() + window.PrintButton()->width()), cnDlgButtonGap);
  EXPECT_EQ(cnDlgButtonGap, 7);
  window.hide();
}

namespace {

// Where the ink of the text ends in an info view as a window shows it (the layer as high as
// the content, 10 from the top), against where it ends drawn into a picture far higher: the
// same, so nothing of "gjpqy" is cut off, and the content's height takes it in.
void expect_descenders_show(const std::string& text) {
  TInfoScene reference(nullptr, 15);  // as the view's scene
  reference.SetContent(text, 450, nullptr, 10, 0, false, 0);
  cFakeView tall(500, reference.GetContentHeight() + 60);
  reference.TRenderingScene::SetControl(&tall);
  const int32_t ink = lowest_ink_row(reference.GetBitmap(), true);
  reference.TRenderingScene::SetControl(nullptr);
  ASSERT_GT(ink, 0);
  rInfoView view(500, 300, text);
  view.control->SetLayout(false, 0);  // no frame: only the text inks the picture
  view.Compose();
  EXPECT_GT(view.scene.GetContentHeight(), ink) << "the content's height takes in the descenders";
  EXPECT_EQ(lowest_ink_row(view.control->ComposeBitmap(), false), ink + TInfoControl::cnLayerOffset);
}

}  // namespace

// The message box's text (laid out with an empty paragraph after it) shows its last line
// whole.
TEST(InfoControl, TheMessageBoxsLastLineKeepsItsDescenders) {
  expect_descenders_show("Save them now? ~<ct=Blue>Typography: gjpqy~>~(p) ");
}

// The rich text's height takes in its last line's descent: the info window shows the lower
// half of g, j, p, q and y.
TEST(InfoControl, TheInfoWindowsLastLineKeepsItsDescenders) {
  for (const char* text : {"Typography: gjpqy", "First line~(p) Second line~(p) Typography: gjpqy"}) {
    SCOPED_TRACE(text);
    expect_descenders_show(text);
  }
}

// The views show the pixels the whole pictures showed, at the top, a little down (links and
// lines cut by the window's edge), a Page Down, the middle, the end, across a text wider
// than the window, after a resize, and with a picture beside the text.
TEST(InfoControl, TheViewsShowWhatPicturesOfTheWholeContentShowed) {
  struct rCase {
    const char* name;
    int32_t width, height;
    std::string text;
    bool picture;
  };
  const rCase cases[] = {
      {"a long text", 320, 220, long_text(120), false},
      {"no room to break lines: wider than the window", 40, 220, long_text(12), false},
      {"a picture beside the text", 420, 180, long_text(30), true},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto picture = [&]() -> std::unique_ptr<cImage> {
      if (!c.picture) return nullptr;
      return zef_test::image_of(300, 240, bmf_24RGB, zef_test::smooth);
    };
    rInfoView views(c.width, c.height, c.text), whole(c.width, c.height, c.text);
    for (rInfoView* view : {&views, &whole}) {
      if (!c.picture) continue;
      view->scene.SetContent(c.text, view->control->width() - 50, picture(), 10, 120, true, 0xFF808080u);
      view->control->ClearLayers(true);
      view->control->AddContentLayers();
      view->Compose();
    }
    whole.UseWholePictures();
    const auto expect_same = [&](const std::string& where) {
      SCOPED_TRACE(where);
      views.Compose();
      whole.Compose();
      ASSERT_EQ(views.control->GetScrollX(), whole.control->GetScrollX());
      ASSERT_EQ(views.control->GetScrollY(), whole.control->GetScrollY());
      EXPECT_TRUE(zef_test::same_pixels(whole.control->ComposeBitmap(), views.control->ComposeBitmap()));
    };
    const auto scroll_both = [&](int32_t x, int32_t y) {
      views.control->SetScroll(x, y);
      whole.control->SetScroll(x, y);
    };
    const int32_t bottom = views.control->ContentHeight() - c.height;
    const int32_t right = std::max(views.control->ContentWidth() - c.width, 0);
    ASSERT_GT(bottom, 0);
    for (const int32_t y : {0, 7, 33, c.height - 20, bottom / 2 + 3, bottom - 5, bottom}) {
      for (const int32_t x : {0, right / 2, right}) {
        scroll_both(x, y);
        expect_same("at " + std::to_string(x) + ", " + std::to_string(y));
      }
    }
    scroll_both(0, 41);
    key_stroke(views.control.get(), Qt::Key_PageDown);
    key_stroke(whole.control.get(), Qt::Key_PageDown);
    expect_same("Page Down");
    // A resize lays the text out again for the new width.
    views.control->resize(c.width + 60, c.height - 30);
    whole.control->resize(c.width + 60, c.height - 30);
    whole.UseWholePictures();
    for (const int32_t y : {0, 19, bottom / 3}) {
      scroll_both(0, y);
      expect_same("resized, at " + std::to_string(y));
    }
  }
}

// Whatever the text's length, each layer renders a picture of the window's size.
TEST(InfoControl, ALongTextTakesPicturesOfTheWindowsSizeOnly) {
  rInfoView view(300, 200, long_text(2000));
  ASSERT_GT(view.control->ContentHeight(), 40000);
  for (TRenderingSceneDirect* scene : {static_cast<TRenderingSceneDirect*>(&view.scene),
                                        static_cast<TRenderingSceneDirect*>(&view.links)}) {
    // The window and the view's band on every side.
    EXPECT_EQ(scene->LastWidth(), 300 + 2 * TInfoControl::cnViewBand);
    EXPECT_EQ(scene->LastHeight(), 200 + 2 * TInfoControl::cnViewBand);
  }
  view.control->SetScroll(0, 30000);
  view.Compose();
  EXPECT_EQ(view.scene.LastHeight(), 200 + 2 * TInfoControl::cnViewBand);
}

// After a scroll (by a key, or by a drag of the thumb, which sets the position directly) a
// link is hit where it is drawn, where the whole pictures had it, and opens its own target.
TEST(InfoControl, LinksHitWhereTheyAreDrawnAfterScrolling) {
  cRecordingOpener opener;
  const std::string text = long_text(90);
  rInfoView views(320, 220, text), whole(320, 220, text);
  whole.UseWholePictures();
  const std::vector<rHyperLink*> links = views.Links(), whole_links = whole.Links();
  ASSERT_EQ(links.size(), whole_links.size());
  struct rCase {
    const char* name;
    std::function<void(rInfoView&)> scroll;
  };
  const rCase cases[] = {
      {"End", [](rInfoView& v) { key_stroke(v.control.get(), Qt::Key_End); }},
      {"a drag to the middle", [](rInfoView& v) { v.control->SetScroll(0, v.control->ContentHeight() / 2 + 11); }},
      {"Page Down from there", [](rInfoView& v) { key_stroke(v.control.get(), Qt::Key_PageDown); }},
      {"Home", [](rInfoView& v) { key_stroke(v.control.get(), Qt::Key_Home); }},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    c.scroll(views);
    c.scroll(whole);
    views.Compose();
    whole.Compose();
    int32_t shown = 0;
    for (size_t i = 0; i < links.size(); ++i) {
      const QPoint at = views.ShownPointOn(links[i]);
      EXPECT_EQ(at, whole.ShownPointOn(whole_links[i])) << "link " << i;
      if (at.x() < 0 || at.y() >= 200) continue;  // not shown, or under the horizontal bar's reach
      ++shown;
      opener.opened.clear();
      views.Click(at);
      ASSERT_EQ(opener.opened.size(), 1u) << "link " << i;
      EXPECT_EQ(opener.opened[0], links[i]->link->Text()) << "link " << i;
    }
    EXPECT_GT(shown, 3);
  }
}

// An owner that shows one text after another adds the layers again without clearing them (the
// help centre's preview): the control keeps its two layers and shows what a fresh one shows.
TEST(InfoControl, AddingTheLayersAgainReplacesThem) {
  const std::string first = long_text(40), second = long_text(60);
  rInfoView again(320, 220, first), fresh(320, 220, second);
  again.control->SetScroll(0, 90);
  fresh.control->SetScroll(0, 90);
  again.scene.SetContent(second, again.control->width() - 50, nullptr, 10, 0, false, 0);
  again.control->AddContentLayers();
  again.Compose();
  fresh.Compose();
  EXPECT_EQ(again.control->LayerCount(), 2);
  EXPECT_EQ(again.control->GetScrollY(), 90);
  EXPECT_TRUE(zef_test::same_pixels(fresh.control->ComposeBitmap(), again.control->ComposeBitmap()));
}

// A text set anew is laid out once, for the view; it shows and hits what it did when it was
// first laid out with no width and then again for the view. Set again for another width, the
// kept text is laid out for that one.
TEST(InfoControl, ATextSetAnewIsLaidOutOnceAsTwice) {
  struct rCase {
    const char* name;
    int32_t width, height;
    std::string text;
    bool picture;
    int32_t again_width;  // the same text set again for this view width
  };
  const rCase cases[] = {
      {"a long text with links", 320, 220, long_text(60), false, 200},
      {"narrower than the least width: no line breaks", 40, 220, long_text(8), false, 300},
      {"a picture beside the text", 420, 180, long_text(30), true, 380},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto picture = [&]() -> std::unique_ptr<cImage> {
      if (!c.picture) return nullptr;
      return zef_test::image_of(300, 240, bmf_24RGB, zef_test::smooth);
    };
    rInfoView once(c.width, c.height, ""), twice(c.width, c.height, "");
    const auto set = [&](rInfoView& view, int32_t width, bool unwrapped_first) {
      view.scene.SetContent(c.text, width, picture(), 10, 120, true, 0xFF808080u);
      if (unwrapped_first) {
        ASSERT_NE(view.scene.Text(), nullptr);
        ASSERT_TRUE(view.scene.Text()->Layout(0));
        view.scene.Relayout(width, true);
      }
      view.control->AddContentLayers();
      view.Compose();
    };
    const auto expect_same = [&](const std::string& where) {
      SCOPED_TRACE(where);
      EXPECT_EQ(once.scene.GetTextWidth(), twice.scene.GetTextWidth());
      EXPECT_EQ(once.scene.Text()->LayoutWidth(), twice.scene.Text()->LayoutWidth());
      EXPECT_EQ(once.scene.GetContentHeight(), twice.scene.GetContentHeight());
      for (const int32_t y : {0, 45, once.control->ContentHeight() / 2}) {
        once.control->SetScroll(0, y);
        twice.control->SetScroll(0, y);
        once.Compose();
        twice.Compose();
        EXPECT_TRUE(zef_test::same_pixels(twice.control->ComposeBitmap(), once.control->ComposeBitmap())) << y;
        const std::vector<rHyperLink*> links = once.Links(), other = twice.Links();
        ASSERT_EQ(links.size(), other.size());
        for (size_t i = 0; i < links.size(); ++i)
          EXPECT_EQ(once.ShownPointOn(links[i]), twice.ShownPointOn(other[i])) << "link " << i << " at " << y;
      }
    };
    const int32_t width = c.width - 50;
    set(once, width, false);
    set(twice, width, true);
    expect_same("set anew");
    set(once, c.again_width, false);
    set(twice, c.again_width, true);
    expect_same("set again for another width");
  }
}

// A text without links shows no link highlights: the view without their picture shows the
// pixels it showed with it, wherever it is scrolled; a text with links set after it draws
// them again.
TEST(InfoControl, ATextWithoutLinksShowsWhatItShowedWithTheirEmptyPicture) {
  std::string spans;
  for (int32_t i = 1; i <= 150; ++i)
    spans += i % 3 ? "Line " + std::to_string(i) + " ~<b>bold~> ~<ct=Blue>blue~>~(p) " : "~<fs=24>gjpqy~>~(p) ";
  struct rCase {
    const char* name;
    std::string text;
    bool picture;
  };
  const rCase cases[] = {
      {"plain lines", lines(300), false},
      {"bold, colour and large lines", spans, false},
      {"a picture beside the text", lines(80), true},
      {"one line", "A single line without links", false},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    rInfoView view(320, 220, "");
    rInfoViewOf<cLinksAlwaysRendered> rendered(320, 220, "");
    const auto set = [&](auto& v, const std::string& text) {
      std::unique_ptr<cImage> picture;
      if (c.picture) picture = zef_test::image_of(300, 240, bmf_24RGB, zef_test::smooth);
      v.scene.SetContent(text, v.control->width() - 50, std::move(picture), 10, 120, true, 0xFF808080u);
      v.control->AddContentLayers();
      v.Compose();
    };
    const auto expect_same = [&](const std::string& where) {
      SCOPED_TRACE(where);
      view.Compose();
      rendered.Compose();
      ASSERT_EQ(view.control->GetScrollY(), rendered.control->GetScrollY());
      EXPECT_TRUE(zef_test::same_pixels(rendered.control->ComposeBitmap(), view.control->ComposeBitmap()));
    };
    set(view, c.text);
    set(rendered, c.text);
    EXPECT_EQ(view.links.GetBitmap(), nullptr);
    const int32_t bottom = std::max(view.control->ContentHeight() - 220, 0);
    for (const int32_t y : {0, 7, 33, bottom / 2 + 3, bottom}) {
      view.control->SetScroll(0, y);
      rendered.control->SetScroll(0, y);
      expect_same("at " + std::to_string(y));
    }
    key_stroke(view.control.get(), Qt::Key_PageDown);
    key_stroke(rendered.control.get(), Qt::Key_PageDown);
    expect_same("Page Down");
    // Links set after the text without them light and hit as ever.
    set(view, long_text(30));
    set(rendered, long_text(30));
    EXPECT_NE(view.links.GetBitmap(), nullptr);
    for (const int32_t y : {0, 120}) {
      view.control->SetScroll(0, y);
      rendered.control->SetScroll(0, y);
      expect_same("with links, at " + std::to_string(y));
      const std::vector<rHyperLink*> links = view.Links(), other = rendered.Links();
      ASSERT_EQ(links.size(), other.size());
      for (size_t i = 0; i < links.size(); ++i)
        EXPECT_EQ(view.ShownPointOn(links[i]), rendered.ShownPointOn(other[i])) << "link " << i;
    }
    set(view, c.text);
    set(rendered, c.text);
    expect_same("without links again");
  }
}

// A view's band is cleared only where the drawing before wrote: after any way there, the
// window shows what a view first drawn at that place shows (links lit and not, a picture
// beside, a text wider than the window, a resize), byte for byte.
TEST(InfoControl, AViewShowsAfterEveryMoveWhatItShowsDrawnThereFirst) {
  struct rCase {
    const char* name;
    int32_t width, height;
    std::string text;
    bool picture;
  };
  const rCase cases[] = {
      {"links, colour, bold and large lines", 320, 220, long_text(200), false},
      {"wider than the window", 40, 220, long_text(12), false},
      {"plain lines beside a picture", 420, 180, lines(300), true},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto set = [&](rInfoView& view) {
      if (!c.picture) return;
      view.scene.SetContent(c.text, view.control->width() - 50,
                            zef_test::image_of(300, 240, bmf_24RGB, zef_test::smooth), 10, 120, true, 0xFF808080u);
      view.control->AddContentLayers();
      view.Compose();
    };
    rInfoView moved(c.width, c.height, c.text);
    set(moved);
    // hovered: where the mouse stands on both, or (-1, -1).
    const auto expect_as_first = [&](const std::string& where, QPoint hovered = QPoint(-1, -1)) {
      SCOPED_TRACE(where);
      moved.Compose();
      rInfoView first(moved.control->width(), moved.control->height(), c.text);
      set(first);
      first.control->SetScroll(moved.control->GetScrollX(), moved.control->GetScrollY());
      first.Compose();
      if (hovered != QPoint(-1, -1)) {
        first.Send(QEvent::MouseMove, hovered);
        first.Compose();
      }
      ASSERT_EQ(first.control->GetScrollY(), moved.control->GetScrollY());
      EXPECT_TRUE(zef_test::same_pixels(first.control->ComposeBitmap(), moved.control->ComposeBitmap()));
    };
    const int keys[] = {Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_End, Qt::Key_Home};
    for (const int key : keys) {
      key_stroke(moved.control.get(), key);
      expect_as_first("key " + std::to_string(key) + ", at " + std::to_string(moved.control->GetScrollY()));
    }
    QWheelEvent wheel(QPointF(20, 50), moved.control->mapToGlobal(QPointF(20, 50)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(moved.control.get(), &wheel);
    expect_as_first("the wheel, at " + std::to_string(moved.control->GetScrollY()));
    QPoint on(-1, -1);
    for (const rHyperLink* link : moved.Links())
      if (on == QPoint(-1, -1)) on = moved.ShownPointOn(link);
    if (on != QPoint(-1, -1)) {
      moved.Send(QEvent::MouseMove, on);
      expect_as_first("a link hovered", on);
      moved.Send(QEvent::MouseMove, QPoint(1, 1));
      key_stroke(moved.control.get(), Qt::Key_PageDown);
      expect_as_first("a page below the lit link, at " + std::to_string(moved.control->GetScrollY()), QPoint(1, 1));
    }
    moved.control->SetScroll(moved.control->ContentWidth(), 57);
    expect_as_first("across");
    // Scrolled far, then back near the start: nothing of the far view stays.
    moved.control->SetScroll(0, moved.control->ContentHeight());
    moved.Compose();
    moved.control->SetScroll(0, 3);
    expect_as_first("back from the end");
    moved.control->resize(c.width + 60, c.height - 30);
    set(moved);
    moved.control->SetScroll(0, 90);
    expect_as_first("resized");
  }
}

// The frame round the view is the one-pixel rectangle the renderer strokes, byte for byte,
// over the text, the scroll bars and a lit link, at the top and paged down, for windows of a
// text view's size, of a few pixels, and too thin to hold a rectangle.
TEST(InfoControl, TheFrameIsTheRectangleTheRendererStrokes) {
  struct rCase {
    const char* name;
    int32_t width, height;
    int32_t pages;
  };
  const rCase cases[] = {
      {"a text view", 320, 220, 0}, {"paged down", 320, 220, 2}, {"three pixels", 3, 3, 0},
      {"four by five", 4, 5, 0},    {"two high", 120, 2, 0},      {"one pixel", 1, 1, 0},
  };
  const std::string text = long_text(60);
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    rInfoView framed(c.width, c.height, text), bare(c.width, c.height, text);
    bare.control->SetLayout(false, bare.control->Indent());
    for (rInfoView* view : {&framed, &bare}) {
      for (int32_t page = 0; page < c.pages; ++page) key_stroke(view->control.get(), Qt::Key_PageDown);
      view->Compose();
      for (const rHyperLink* link : view->Links()) {
        const QPoint on = view->ShownPointOn(link);
        if (on == QPoint(-1, -1)) continue;
        view->Send(QEvent::MouseMove, on);
        break;
      }
      view->Compose();
    }
    cBitmap* expected = bare.control->ComposeBitmap();
    ASSERT_NE(expected, nullptr);
    {
      cSurfaceTBitmap surface;
      cRendererSurface rs;
      ASSERT_TRUE(surface.Bind(expected, true));
      ASSERT_TRUE(rs.Attach(&surface));
      rs.ResetStyles();
      rs.SetPixelSnap(0.5, 0.5);
      rs.SetLineWidth(1);
      rs.NoFill();
      rs.SetLineColor(0xFF808080u);
      rs.Rectangle(nullptr, 0, 0, expected->Width() - 1, expected->Height() - 1);
      rs.Detach();
    }
    EXPECT_TRUE(zef_test::same_pixels(framed.control->ComposeBitmap(), expected));
  }
}

// The layers the text view composes (its text, its links lit or not) over a backdrop of every
// alpha, composed as the rule composes each pixel alone, after what moves a view: Page Down
// and Up, End, Home, the wheel, a hovered link, a resize; texts of other looks (colours, bold,
// large lines, a picture beside in a frame).
TEST(InfoControl, ItsLayersComposeAsEachPixelAloneAfterScrolling) {
  struct rCase {
    const char* name;
    std::string text;
    bool picture;
  };
  const rCase cases[] = {
      {"links, colour, bold and large lines", long_text(200), false},
      {"plain lines beside a picture", lines(300), true},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    rInfoView view(320, 220, c.text);
    if (c.picture) {
      view.scene.SetContent(c.text, view.control->width() - 50,
                            zef_test::image_of(300, 240, bmf_24RGB, zef_test::smooth), 10, 120, true, 0xFF808080u);
      view.control->AddContentLayers();
      view.Compose();
    }
    const auto expect_rule = [&](const std::string& where) {
      SCOPED_TRACE(where);
      view.Compose();
      int32_t layers = 0;
      for (TRenderingSceneDirect* scene : {static_cast<TRenderingSceneDirect*>(&view.scene),
                                            static_cast<TRenderingSceneDirect*>(&view.links)}) {
        cBitmap* layer = scene->GetBitmap();
        if (!layer) continue;
        ++layers;
        const int32_t w = layer->Width(), h = layer->Height();
        for (const eComposeSteps steps : {eComposeSteps::widest, eComposeSteps::sse2}) {
          tPlatformBitmap target = platform_bitmap_create(px32BGRA, w, h);
          std::vector<uint32_t> expected(size_t(w) * size_t(h));
          for (int32_t y = 0; y < h; ++y) {
            auto* t = reinterpret_cast<uint32_t*>(target->ScanLine(y));
            for (int32_t x = 0; x < w; ++x) {
              t[x] = uint32_t(x * 7 + y) << 24 | uint32_t(0x405060u + uint32_t(x) * 0x010305u);
              expected[size_t(y) * size_t(w) + size_t(x)] = compose_rule(t[x], pixel_at(layer, x, y));
            }
          }
          ASSERT_TRUE(bitmap_compose(target.get(), 0, 0, layer, 0, 0, steps));
          for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
              ASSERT_EQ(pixel_at(target.get(), x, y), expected[size_t(y) * size_t(w) + size_t(x)])
                  << (steps == eComposeSteps::sse2 ? "SSE2 steps, " : "") << x << ", " << y;
        }
      }
      EXPECT_GE(layers, 1);
    };
    expect_rule("at the top");
    const int keys[] = {Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_End, Qt::Key_Home};
    for (const int key : keys) {
      key_stroke(view.control.get(), key);
      expect_rule("key " + std::to_string(key) + ", at " + std::to_string(view.control->GetScrollY()));
    }
    QWheelEvent wheel(QPointF(50, 50), view.control->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.control.get(), &wheel);
    expect_rule("the wheel, at " + std::to_string(view.control->GetScrollY()));
    QPoint on(-1, -1);
    for (const rHyperLink* link : view.Links())
      if (on == QPoint(-1, -1)) on = view.ShownPointOn(link);
    if (!view.Links().empty()) {
      ASSERT_NE(on, QPoint(-1, -1)) << "a link shown";
      view.Send(QEvent::MouseMove, on);
      expect_rule("a link hovered");
    }
    view.control->resize(380, 200);
    expect_rule("resized");
  }
}

