/*
 * Draws menu items and small pictures with the program's own renderer and fits them into Qt's
 * menus, icons and styles. A painter draws into bitmaps cached by size, taking pictures from a
 * list that loads them on first use; a proxy style has it measure and paint menu items, and an
 * icon engine does the same for icons, keeping embedded pictures in Qt's pixmap cache. An action
 * carries its picture number as a dynamic property, which the style reads back while drawing. The
 * rest handles selection colours, menu keys, popup counting and hot-key names. Styles and icons
 * borrow the painter, so it must outlive them.
 */
#include "controls/widgets/qln_menus.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmapCache>
#include <QPointer>
#include <QProxyStyle>
#include <QShortcut>
#include <QStyleOptionButton>
#include <QStyleOptionMenuItem>
#include <QTimer>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "controls/scenes/qln_bitmap.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/scenes/qln_shell.h"
#include "controls/scenes/qln_scene.h"
#include "framework/core/zef_base_lists.h"
#include "framework/raster/zef_colors.h"
#include "framework/render/context/zef_composition.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_renderer_saver.h"
#include "framework/render/paint/zef_bitmap_filters.h"
#include "framework/render/paint/zef_renderer_files.h"
#include "framework/render/text/zef_font.h"

// ---- images ----

cMenuImages::cMenuImages() = default;
cMenuImages::~cMenuImages() = default;

// Registers the file name without loading it. Entries are held by pointer, so the returned address
// stays good while the list grows. Duplicates are not refused; Find answers the earliest.
rMenuImage* cMenuImages::Add(int32_t id, const std::string& file_name, uint8_t variant) {
  auto item = std::make_unique<rMenuImage>();
  item->id = id;
  item->file_name = file_name;
  item->variant = variant;
  mItems.push_back(std::move(item));
  return mItems.back().get();
}

// The first pass wants id and variant, the second settles for the id: asking for variant 1 of an
// id stored only as variant 0 gives variant 0.
rMenuImage* cMenuImages::Find(int32_t id, uint8_t variant) const {
  for (const auto& item : mItems)
    if (item->id == id && item->variant == variant) return item.get();
  for (const auto& item : mItems)
    if (item->id == id) return item.get();
  return nullptr;
}

// Loads on first use. After a failed load image stays null, so the answer is null and the next
// call tries the file again.
rMenuImage* cMenuImages::Get(int32_t id, uint8_t variant) {
  rMenuImage* found = Find(id, variant);
  if (found == nullptr) return nullptr;
  if (!found->image) found->image = image_load_file(found->file_name);
  return found->image ? found : nullptr;
}

// ---- buffers ----

rCanvasBuffer* cCanvasBuffer::FindBySize(double width, double height) {
  // Exact comparison of doubles works here because GetBuffer passes 32-bit whole numbers, which a
  // double holds without rounding.
  for (const auto& item : mItems)
    if (item->width == width && item->height == height) return item.get();
  return nullptr;
}

// Takes over the bitmap; it lives until the list is cleared.
rCanvasBuffer* cCanvasBuffer::Add(std::unique_ptr<cBitmap, rBitmapRelease> bitmap, double width, double height) {
  auto item = std::make_unique<rCanvasBuffer>();
  item->bitmap = std::move(bitmap);
  item->width = width;
  item->height = height;
  mItems.push_back(std::move(item));
  return mItems.back().get();
}

// ---- the painter ----

namespace {
// Each shape of a disabled item is lightened before it is blended in.
constexpr int32_t kDisabledLightness = 190;

// The effect stays on the renderer until ClearEffect, so whoever calls this must clear it before
// drawing anything that should keep its colours.
void lighten_effect(cRendererSurface& rs) {
  rs.SetEffect([](cBitmap* bitmap, bool&) { bf_lightness(bitmap, kDisabledLightness, 0, nullptr); }, 5);
}

// Keeps the low 16 bits as a signed number: 0x10005 gives 5, and 0xFFFF gives -1.
int32_t image_number(int32_t image_index) { return int16_t(uint16_t(uint32_t(image_index) & 0xFFFFu)); }
}  // namespace

void menu_item_size(double text_width, double text_height, bool has_images, int32_t& width, int32_t& height) {
  // Left margin 8, image column 23, gap 10, right margin 20.
  width = int32_t(std::lround(text_width)) + 61;
  // Text of 80.4 by 15.2 makes an item of 141 by 29. With images the floor of 25 leaves the
  // 23-pixel picture a pixel above and below.
  height = int32_t(std::lround(text_height)) + 14;
  if (has_images && height < 25) height = 25;
}

// The image list is borrowed and may be null: items are then drawn without pictures and measured
// without the minimum height.
cCustomDraw::cCustomDraw(cMenuImages* images)
    : mImages(images),
      mSurface(std::make_unique<cSurfaceTBitmap>()),
      mRenderer(std::make_unique<cRendererSurface>()),
      mFont(std::make_unique<cFontWinTT>()) {
  mFont->SetFaceName("Arial");
  mFont->SetStyle(0);
  mFont->SetHeight(15);
}

// The renderer lets go of the surface before either is freed, and the surface goes before the
// buffers it may still be bound to.
cCustomDraw::~cCustomDraw() {
  mRenderer->Detach();
  mRenderer.reset();
  mSurface.reset();
}

// The old surface may be bound to a cached bitmap, so it is replaced before the bitmaps are freed.
// Buffer pointers handed out earlier are invalid afterwards.
void cCustomDraw::ClearBuffers() {
  mRenderer->Detach();
  mSurface = std::make_unique<cSurfaceTBitmap>();
  mBuffers.Clear();
}

// The selection gradient copies the highlight colours when it is built, so this must follow a
// change of them for the new ones to show.
void cCustomDraw::ResetColors() {
  mSelection.reset();
  mGloss.reset();
}

// One bitmap serves all requests of the same size until ClearBuffers, so a later drawing of that
// size overwrites an earlier result. Sizes below 1 give null.
cBitmap* cCustomDraw::GetBuffer(int32_t width, int32_t height) {
  if (width < 1 || height < 1) return nullptr;
  if (rCanvasBuffer* found = mBuffers.FindBySize(width, height)) return found->bitmap.get();
  auto bitmap = platform_bitmap_create(px32BGRA, width, height);
  if (!bitmap) return nullptr;
  return mBuffers.Add(std::move(bitmap), width, height)->bitmap.get();
}

// Binds the buffer for this size and attaches the shared renderer to it. On failure both the
// answer and renderer are null; after success the caller has to Detach when done.
cBitmap* cCustomDraw::BeginDraw(int32_t width, int32_t height, cRendererSurface*& renderer) {
  renderer = nullptr;
  cBitmap* buffer = GetBuffer(width, height);
  if (buffer == nullptr || !mSurface->Bind(buffer, true) || !mRenderer->Attach(mSurface.get())) return nullptr;
  renderer = mRenderer.get();
  return buffer;
}

void cCustomDraw::MeasureMenuItem(const rMenuItemInfo& item, int32_t& width, int32_t& height) {
  cRendererSurface* rs = nullptr;
  // The renderer needs a target even to measure, so a 10 by 10 scratch buffer serves. If it cannot
  // be had, width and height keep the caller's values.
  if (BeginDraw(10, 10, rs) == nullptr) return;
  rs->SetFont(mFont.get());
  rs->SetKerning(true);
  rRectD box{};
  rs->TextExtent(item.caption, box);
  rs->Detach();
  menu_item_size(box.x2 - box.x1, box.y2 - box.y1, mImages != nullptr, width, height);
}

// Paints the highlight gradient and a gloss on top of it. It draws on mRenderer directly, so
// BeginDraw must have succeeded first.
void cCustomDraw::DrawSelection(double x1, double y1, double x2, double y2) {
  cRendererSurface& rs = *mRenderer;
  if (!mSelection) {
    mSelection = std::make_unique<cGradientLinearY>(0, 100);
    mSelection->AddStopARGB(0, gUIColorHighlight1);
    mSelection->AddStopARGB(1, gUIColorHighlight2);
  }
  // The context must not keep a gradient that ResetColors frees.
  cRendererSaver keep(rs, eSavedParts::Fill);
  rs.NoPen();
  rs.SetFillGradient(mSelection.get());
  rs.Rectangle(nullptr, x1, y1, x2, y2);
  if (!mGloss) {
    mGloss = std::make_unique<cGradientLinearY>(0, 100);
    mGloss->AddStopARGB(0, 0xF0FFFFFFu);
    mGloss->AddStopARGB(0.2, 0xDCFFFFFFu);
    mGloss->AddStopARGB(1, 0xC8696969u);
  }
  rs.SetFillGradient(mGloss.get());
  rs.SetCompositionMode(COMPOSITION_SCREEN);
  rs.SetOpacity(0.9);
  // The gloss covers the upper half only: rows 0 to 15 of an item 30 high.
  rs.Rectangle(nullptr, x1, y1, x2, y1 + (y2 - y1) / 2);
  // The saver was asked for the fill alone, so blending mode, opacity and pen are put back by hand
  // before the caption is drawn.
  rs.SetCompositionMode(COMPOSITION_ALPHA);
  rs.SetOpacity(1);
  rs.RestorePen();
}

// Draws the item into the cached buffer and, given a painter, copies it to x, y. The returned
// bitmap still belongs to the cache and holds this item until the next drawing of the same size.
cBitmap* cCustomDraw::DrawMenuItem(const rMenuItemInfo& item, uint32_t background, bool selected, int32_t width,
                                   int32_t height, QPainter* painter, int32_t x, int32_t y) {
  cRendererSurface* r = nullptr;
  cBitmap* buffer = BeginDraw(width, height, r);
  if (buffer == nullptr) return nullptr;
  cRendererSurface& rs = *r;
  const double w = width, h = height;
  if (selected) {
    DrawSelection(0, 0, w, h);
  } else {
    rs.Clear(background);
  }
  // Set after the background is down, so a disabled item has its picture and caption lightened but
  // not the ground behind them.
  if (!item.enabled) lighten_effect(rs);
  if (mImages != nullptr) {
    const int32_t number = image_number(item.image_index);
    // Recorded before the lookup, so these fields tell what was asked for even when no picture is
    // found.
    last_image_id = number;
    last_image_variant = item.is_default ? 1 : 0;
    if (rMenuImage* image = mImages->Get(number, item.is_default ? 1 : 0)) {
      // An unchecked check item shows a small grey ring instead of its picture, centred in the
      // image column: 8 + 23 / 2 = 19.5. The picture must load all the same, or nothing is drawn
      // here.
      if (number == cnMenuImageCheck && !item.checked) {
        rs.SetLineColor(0xFF808080u);
        rs.SetLineWidth(0.5);
        rs.NoFill();
        rs.Circle(nullptr, 19.5, h / 2, 4);
        rs.RestoreFill();
      } else if (cBitmap* bitmap = image->image->Bitmap(0)) {
        rs.SetImageFilter(3);
        rs.DrawBitmapXYWH(bitmap, 8, (h - 23) / 2, 23, 23, false, nullptr);
      }
    }
  }
  mFont->SetStyle(item.is_default ? 1 : 0);
  rs.SetFont(mFont.get());
  rs.SetKerning(true);
  rs.SetTextColor(0xFF000000u);
  rs.SetTextAlign(ALIGN_LEFT, ALIGN_CENTER);
  // The caption starts at 41, which is the left margin 8, the image column 23 and the gap 10 that
  // menu_item_size allows for.
  rs.DrawText(item.caption, nullptr, 41, height / 2);
  rs.ClearEffect();
  rs.Detach();
  // The font is shared with MeasureMenuItem, which sets no style of its own, so bold must not stay
  // behind.
  mFont->SetStyle(0);
  if (painter != nullptr) bitmap_paint(*painter, x, y, buffer);
  return buffer;
}

// Draws one picture stretched to the given size. An index without a picture still answers the
// buffer, holding just the background; null means that no buffer could be set up.
cBitmap* cCustomDraw::DrawImage(int32_t image_index, bool disabled, int32_t width, int32_t height,
                                const cBitmap* background) {
  cBitmap* buffer = GetBuffer(width, height);
  if (buffer == nullptr) return nullptr;
  // Blended over what the item shows there.
  if (background != nullptr && background->Width() == width && background->Height() == height &&
      background->PixelGeometry()->pixel_format == buffer->PixelGeometry()->pixel_format) {
    // Copied row by row because the two strides may differ. Four bytes a pixel holds, since the
    // formats were found equal and the buffer is 32-bit.
    for (int32_t row = 0; row < height; ++row)
      std::copy_n(background->Data() + int64_t(row) * background->Stride(), int64_t(width) * 4,
                  buffer->Data() + int64_t(row) * buffer->Stride());
  } else {
    bitmap_fill(buffer, 0);
  }
  cRendererSurface* r = nullptr;
  // Asks for the same size again and so gets the bitmap just filled, which puts the picture over
  // the copied background.
  if (BeginDraw(width, height, r) == nullptr) return nullptr;
  cRendererSurface& rs = *r;
  if (mImages != nullptr) {
    const int32_t number = image_number(image_index);
    last_image_id = number;
    last_image_variant = 0;
    if (rMenuImage* image = mImages->Get(number, 0)) {
      if (disabled) lighten_effect(rs);
      if (cBitmap* bitmap = image->image->Bitmap(0)) {
        rs.SetImageFilter(3);
        rs.DrawBitmapXYWH(bitmap, 0, 0, width, height, false, nullptr);
      }
      rs.ClearEffect();
    }
  }
  rs.Detach();
  return buffer;
}

// Finds the entry without loading its picture, and looks up its embedded file once. The flag
// remembers a miss too, which leaves embedded empty; a hit refers to the resource's own bytes
// without copying them.
const rMenuImage* cCustomDraw::ImageItem(int32_t image_index) {
  rMenuImage* item = mImages != nullptr ? mImages->Find(image_number(image_index), 0) : nullptr;
  if (item != nullptr && !item->embedded_asked) {
    if (const rResource* file = resource_find(item->file_name))
      item->embedded = {static_cast<const std::byte*>(file->data), size_t(file->size)};
    item->embedded_asked = true;
  }
  return item;
}

// ---- Qt menus and icons ----

namespace {
constexpr const char* kImageProperty = "zefMenuImage";

// The item an option describes: its caption without the shortcut column, its action for the
// default flag.
rMenuItemInfo item_of(const QStyleOptionMenuItem& option, const QWidget* widget) {
  rMenuItemInfo item;
  // The text up to the first tab, with its ampersands resolved: "&Open\tCtrl+O" becomes "Open".
  item.caption = menu_caption_shown(option.text.section(QLatin1Char('\t'), 0, 0).toStdString());
  item.checked = option.checked;
  item.enabled = (option.state & QStyle::State_Enabled) != 0;
  // Without a menu, as when sizeFromContents passes null, the picture number and default flag keep
  // their initial values; measuring uses neither.
  if (const auto* menu = qobject_cast<const QMenu*>(widget)) {
    // The option does not name its action, so the one under the centre of the item's rectangle is
    // taken.
    const QAction* action = menu->actionAt(option.rect.center());
    if (action != nullptr) {
      item.image_index = menu_action_image(action);
      item.is_default = action == menu->defaultAction();
    }
  }
  return item;
}

// Takes over the size and drawing of menu items and leaves separators and all other elements to
// the base style. QProxyStyle takes ownership of the base; the painter is borrowed.
class cMenuStyle : public QProxyStyle {
public:
  cMenuStyle(cCustomDraw* painter, QStyle* base) : QProxyStyle(base), mPainter(painter) {}

  // The items are laid inside the menu's frame, which the base style draws around them: a
  // style whose own items leave its frame uncovered may give it no width.
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    const int value = QProxyStyle::pixelMetric(metric, option, widget);
    return metric == PM_MenuPanelWidth ? std::max(value, 1) : value;
  }

  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (type != CT_MenuItem || item == nullptr || item->menuItemType == QStyleOptionMenuItem::Separator)
      return QProxyStyle::sizeFromContents(type, option, size, widget);
    rMenuItemInfo info = item_of(*item, nullptr);
    // Starts from Qt's own size, which remains the answer if the painter cannot measure.
    int32_t w = size.width(), h = size.height();
    mPainter->MeasureMenuItem(info, w, h);
    return {w, h};
  }

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element != CE_MenuItem || item == nullptr || item->menuItemType == QStyleOptionMenuItem::Separator) {
      QProxyStyle::drawControl(element, option, painter, widget);
      return;
    }
    const QColor back = item->palette.color(QPalette::Window);
    const uint32_t background = color_rgb(uint8_t(back.red()), uint8_t(back.green()), uint8_t(back.blue()));
    // A buffer that cannot be had leaves the item blank, as the platform would.
    mPainter->DrawMenuItem(item_of(*item, widget), background, (item->state & State_Selected) != 0,
                           item->rect.width(), item->rect.height(), painter, item->rect.x(), item->rect.y());
    if (item->menuItemType == QStyleOptionMenuItem::SubMenu) DrawSubMenuArrow(*item, painter, widget);
  }

private:
  // The platform's arrow in the item's right margin, pointing the way the submenu opens.
  void DrawSubMenuArrow(const QStyleOptionMenuItem& item, QPainter* painter, const QWidget* widget) const {
    // Half the item's height, at most 9: an item 16 high gets an arrow of 8, one 25 high gets 9.
    const int size = std::min(item.rect.height() / 2, cnSubMenuArrow);
    QStyleOptionMenuItem arrow = item;
    const bool right_to_left = item.direction == Qt::RightToLeft;
    // QRect::right() is the last column inside. In an item of columns 0 to 99 an arrow of 9 starts
    // at 99 - 6 - 9 = 84.
    const int x = right_to_left ? item.rect.left() + cnSubMenuArrowInset : item.rect.right() - cnSubMenuArrowInset - size;
    arrow.rect = QRect(x, item.rect.top() + (item.rect.height() - size) / 2, size, size);
    // Passes on the enabled bit alone, so the base style does not treat the arrow as selected.
    arrow.state = item.state & State_Enabled;
    if (!(arrow.state & State_Enabled)) arrow.palette.setCurrentColorGroup(QPalette::Disabled);
    // Black on the items' own light backgrounds, as their captions are.
    arrow.palette.setColor(QPalette::ButtonText, QColor(0, 0, 0));
    arrow.palette.setColor(QPalette::WindowText, QColor(0, 0, 0));
    QProxyStyle::drawPrimitive(right_to_left ? PE_IndicatorArrowLeft : PE_IndicatorArrowRight, &arrow, painter, widget);
  }

  static constexpr int cnSubMenuArrow = 9;
  // Arrow and inset take 15 of the 20 pixels that menu_item_size leaves at the right, so the arrow
  // stays clear of the caption.
  static constexpr int cnSubMenuArrowInset = 6;

private:
  cCustomDraw* mPainter;
};

// The key of a picture of an embedded file in the application's pixmap cache: its bytes,
// size and greying are all the picture depends on. The record's raw 16-bit units make the
// key: formatting its numbers cost more than the blit of the kept picture.
QString picture_key(std::span<const std::byte> file, bool disabled, const QSize& size) {
  struct rKey {
    char16_t tag[4];
    // The address stands for the contents, which holds because embedded data stays in place while
    // the program runs.
    const void* data;
    int64_t bytes;
    int32_t width, height, disabled, unused;
  };
  // Padding bytes would have no set value, and equal pictures could then get different keys.
  static_assert(sizeof(rKey) == 40, "no padding: every unit of the key is set");
  const rKey key{
      {u'z', u'e', u'f', u'M'}, file.data(), int64_t(file.size()), size.width(), size.height(), disabled ? 1 : 0, 0};
  char16_t units[sizeof(rKey) / sizeof(char16_t)];
  std::memcpy(units, &key, sizeof(key));
  // The length is passed explicitly because the units may include zeros: 40 bytes make 20 units.
  // toString copies them out of the local array.
  return QStringView(units, qsizetype(std::size(units))).toString();
}

// Pictures of menu items, tool buttons and panes. A checkable menu item keeps its picture, so
// that the platform's style only frames it while checked: with marks on, a checked one
// shows the platform's check mark over the picture's lower right.
//
// A picture of an embedded file is kept once drawn, for every painter: a window's menus, its
// later openings and the next window's blit it instead of loading and rendering the image.
class cMenuIconEngine : public QIconEngine {
public:
  cMenuIconEngine(cCustomDraw* painter, int32_t index, bool marks) : mPainter(painter), mIndex(index), mMarks(marks) {}
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    Paint(painter, rect, mode, state);
  }
  // The copy shares the borrowed painter, so it is bound by the same lifetime.
  QIconEngine* clone() const override { return new cMenuIconEngine(mPainter, mIndex, mMarks); }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    // A checked picture with its mark bypasses the cache: the key has no field for the checked
    // state, so it would be mixed up with the unmarked picture.
    const rMenuImage* item = mMarks && state == QIcon::On ? nullptr : mPainter->ImageItem(mIndex);
    const bool embedded = item != nullptr && !item->embedded.empty();
    const QString key = embedded ? picture_key(item->embedded, mode == QIcon::Disabled, size) : QString();
    QPixmap picture;
    if (embedded && QPixmapCache::find(key, &picture)) return picture;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, and the picture need not cover all of it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Painting may load the image into the very entry item points to, so item->image tells
    // afterwards whether there was a picture to keep.
    const bool drawn = Paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    // The painter has to finish with the image before it is converted.
    painter.end();
    picture = QPixmap::fromImage(image);
    // One left blank (its image not loaded now) is drawn again next time, as before.
    if (drawn && embedded && item->image) QPixmapCache::insert(key, picture);
    return picture;
  }

private:
  // Whether the painter drew the picture (else the rectangle shows what was there).
  bool Paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) {
    cBitmap* b = mPainter->DrawImage(mIndex, mode == QIcon::Disabled, rect.width(), rect.height());
    if (b != nullptr) {
      // Wraps the buffer's memory without copying. It is drawn at once, before another picture of
      // this size can reuse the buffer.
      const QImage image(b->Data(), b->Width(), b->Height(), qsizetype(b->Stride()),
                         QImage::Format_ARGB32_Premultiplied);
      painter->drawImage(rect.topLeft(), image);
    }
    if (mMarks && state == QIcon::On) PaintCheck(painter, rect, mode);
    return b != nullptr;
  }

  static void PaintCheck(QPainter* painter, const QRect& rect, QIcon::Mode mode) {
    // Two thirds of the width, at least 7: a picture 24 wide gets a mark of 16, one 8 wide gets 7
    // instead of 5.
    const int side = std::max(7, rect.width() * 2 / 3);
    QStyleOptionButton box;
    // The + 1 makes up for QRect's inclusive edges: with columns 0 to 23 and a side of 16 the mark
    // covers 8 to 23.
    box.rect = QRect(rect.right() + 1 - side, rect.bottom() + 1 - side, side, side);
    box.state = QStyle::State_On | (mode == QIcon::Disabled ? QStyle::State_None : QStyle::State_Enabled);
    box.palette = QApplication::palette();
    QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, nullptr);
  }

  cCustomDraw* mPainter;
  int32_t mIndex;
  bool mMarks;
};

// The menu bar of a window in the application's style, except that Alt pressed and released
// alone highlights it, as a desktop user expects of a menu bar.
class cMenuBarStyle : public QProxyStyle {
public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* answer) const override {
    if (hint == SH_MenuBar_AltKeyNavigation) return 1;
    return QProxyStyle::styleHint(hint, option, widget, answer);
  }
  // The item the keyboard is on shows as an open one does: some styles light an item only
  // while its menu is open, and after Alt alone nothing would show where the keys are. The
  // bar has the focus only in its keyboard mode, so a pointer passing over lights nothing.
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    if (element == CE_MenuBarItem && widget != nullptr && widget->hasFocus() && (option->state & State_Selected)) {
      if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
        QStyleOptionMenuItem keyed = *item;
        // Sunken is the state an open item is drawn in. It goes into a copy because the option is
        // const.
        keyed.state |= State_Sunken;
        QProxyStyle::drawControl(element, &keyed, painter, widget);
        return;
      }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
  }
};
}  // namespace

void menu_action_set_image(QAction* action, int32_t image_index) {
  if (action != nullptr) action->setProperty(kImageProperty, image_index);
}

// Answers -1 for a null action or one without a number, which keeps 0 usable as a picture number.
int32_t menu_action_image(const QAction* action) {
  if (action == nullptr) return -1;
  const QVariant v = action->property(kImageProperty);
  return v.isValid() ? v.toInt() : -1;
}

// The new style has no parent, and QWidget::setStyle does not take ownership, so the caller must
// keep it alive while menus use it and free it later.
QStyle* menu_style_create(cCustomDraw* painter, QStyle* base) { return new cMenuStyle(painter, base); }

// Keeps the highlight when it has a contrast of 3:1 with the ground, and otherwise moves its
// luminance until it has. Black or white text is then chosen by the higher contrast with the band,
// black on a tie.
rMenuSelection menu_selection_colors(uint32_t highlight, uint32_t ground) {
  constexpr double cnBandContrast = 3.0;
  const double ground_luminance = color_luminance(ground);
  uint32_t band = highlight | 0xFF000000u;
  if (color_contrast(band, ground) < cnBandContrast) {
    // A little past the bound: the colour's channels are whole numbers.
    const double darker = (ground_luminance + 0.05) / cnBandContrast - 0.05 - 0.004;
    const double lighter = (ground_luminance + 0.05) * cnBandContrast - 0.05 + 0.004;
    // Darker is preferred while it is possible: a white ground, luminance 1, gives 1.05 / 3 -
    // 0.054 = 0.296. On black the darker value is negative, so the lighter 0.05 * 3 - 0.05 + 0.004
    // = 0.104 is used.
    band = color_at_luminance(band, darker >= 0 ? darker : std::min(lighter, 1.0));
  }
  const uint32_t black = 0xFF000000u, white = 0xFFFFFFFFu;
  return {band, color_contrast(black, band) >= color_contrast(white, band) ? black : white};
}

void menu_apply_selection(QWidget* window) {
  if (!window) return;
  const auto apply = [](QWidget* menu) {
    QPalette palette = menu->palette();
    const QColor ground = palette.color(QPalette::Active, QPalette::Window);
    const rMenuSelection selection =
        menu_selection_colors(gUIColorHighlight2, color_rgb(uint8_t(ground.red()), uint8_t(ground.green()),
                                                            uint8_t(ground.blue())));
    const QColor band = QColor::fromRgb(selection.band & 0xFFFFFFu);
    const QColor text = QColor::fromRgb(selection.text & 0xFFFFFFu);
    // The disabled group keeps the colours it had.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
      palette.setColor(group, QPalette::Highlight, band);
      palette.setColor(group, QPalette::HighlightedText, text);
    }
    menu->setPalette(palette);
  };
  // A menu of its own (the tray's has no window) takes it too.
  if (qobject_cast<QMenu*>(window) || qobject_cast<QMenuBar*>(window)) apply(window);
  // The search goes through all levels, so nested submenus are reached. Menus created later need
  // another call.
  for (QMenu* menu : window->findChildren<QMenu*>()) apply(menu);
  for (QMenuBar* bar : window->findChildren<QMenuBar*>()) apply(bar);
}

// Highlights the first usable entry at the next showing only, since the connection ends once it
// has fired. The returned handle lets the caller cancel it before that. A menu without a usable
// entry stays unlit.
QMetaObject::Connection menu_light_first_on_show(QMenu& menu) {
  return QObject::connect(
      &menu, &QMenu::aboutToShow, &menu,
      [menu = &menu] {
        // After the show: the platform clears the active entry as it pops the menu up.
        QTimer::singleShot(0, menu, [menu] {
          for (QAction* action : menu->actions())
            if (action->isVisible() && action->isEnabled() && !action->isSeparator()) {
              menu->setActiveAction(action);
              return;
            }
        });
      },
      Qt::SingleShotConnection);
}

// Keeps gMenuPopupActive at the number of tracked menus now open. If a menu is registered twice,
// both handlers run, but the flag lets one of them count.
void menu_popup_track(QMenu* menu) {
  // A flag on the menu keeps the count even when a hide comes without its show.
  QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] {
    if (menu->property("zef_popup_counted").toBool()) return;
    menu->setProperty("zef_popup_counted", true);
    ++gMenuPopupActive;
  });
  QObject::connect(menu, &QMenu::aboutToHide, menu, [menu] {
    if (!menu->property("zef_popup_counted").toBool()) return;
    menu->setProperty("zef_popup_counted", false);
    --gMenuPopupActive;
  });
}

// QIcon owns the engine, while the engine borrows the painter, which must outlive the icon and its
// copies.
QIcon menu_icon(cCustomDraw* painter, int32_t image_index) {
  return QIcon(new cMenuIconEngine(painter, image_index, false));
}

// Stores the number and chooses among three looks: the check number makes the action checkable
// without an icon, another number from 0 up gives a picture that can carry a check mark, and a
// negative number or a missing painter clears the icon.
void menu_action_picture(QAction* action, cCustomDraw* painter, int32_t image_index) {
  if (action == nullptr) return;
  menu_action_set_image(action, image_index);
  if (image_index >= 0 && image_number(image_index) == cnMenuImageCheck) {
    action->setCheckable(true);
    action->setIcon(QIcon());
  } else if (image_index >= 0 && painter != nullptr) {
    action->setIcon(QIcon(new cMenuIconEngine(painter, image_index, true)));
  } else {
    action->setIcon(QIcon());
  }
}

// Call it once for a window, with the bar already placed there: the shortcut goes to the window
// the bar has now, and a second F10 shortcut beside it would make the key ambiguous, so that Qt
// activates neither.
void menu_bar_keys(QMenuBar* bar) {
  if (bar == nullptr) return;
  // One style for every bar, kept by the application.
  static QPointer<QStyle> style;
  // The pointer turns null when the application deletes the style, so a later call builds a new
  // one.
  if (!style) {
    style = new cMenuBarStyle();
    // setStyle on a widget does not take ownership, hence the application as parent.
    style->setParent(qApp);
  }
  bar->setStyle(style);
  auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), bar->window());
  f10->setObjectName(QStringLiteral("menuBarF10"));
  QObject::connect(f10, &QShortcut::activated, bar, [bar] {
    // Entries that are hidden, disabled or without a menu are passed over; if none is left, F10
    // does nothing.
    for (QAction* action : bar->actions())
      if (action->isVisible() && action->isEnabled() && action->menu() != nullptr) {
        bar->setActiveAction(action);
        return;
      }
  });
}

// Removes mnemonic marks and turns a doubled ampersand into one: "&Save && Exit" becomes "Save &
// Exit". A single one at the end is dropped.
std::string menu_caption_shown(const std::string& caption) {
  std::string shown;
  shown.reserve(caption.size());
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] != '&') {
      shown += caption[i];
    } else if (i + 1 < caption.size() && caption[i + 1] == '&') {
      shown += '&';
      // Skips the second of the pair, which would otherwise be read as a mark of its own.
      ++i;
    }
  }
  return shown;
}

// ---- key names ----

rVirtualKey* cVirtualKeys::Add(const std::string& name, int32_t code) {
  mItems.push_back(std::make_unique<rVirtualKey>(rVirtualKey{name, code}));
  return mItems.back().get();
}

// With several names for one code the earliest added wins; null when there is none.
rVirtualKey* cVirtualKeys::FindByCode(int32_t code) {
  for (const auto& item : mItems)
    if (item->code == code) return item.get();
  return nullptr;
}

// Stores a copy, so later changes to the caller's key have no effect; changes go through the
// returned pointer.
rHotKey* cHotKeys::Add(const rHotKey& key) {
  mItems.push_back(std::make_unique<rHotKey>(key));
  return mItems.back().get();
}

rHotKey* cHotKeys::FindById(int32_t id) {
  for (const auto& item : mItems)
    if (item->id == id) return item.get();
  return nullptr;
}

// Writes the modifiers in a fixed order before the key: ctrl and shift with "F5" give
// "Ctrl+Shift+F5", and no modifier gives the bare name. The text is cleared before key_name is
// read, so the two must not be the same string.
void cHotKeys::Describe(const rHotKey& key, const std::string& key_name, std::string& text) {
  text.clear();
  const auto add = [&text](bool on, const char* name) {
    if (!on) return;
    text += name;
    text += '+';
  };
  add(key.alt != 0, "Alt");
  add(key.ctrl != 0, "Ctrl");
  add(key.shift != 0, "Shift");
  add(key.win_key != 0, "Super");
  text += key_name;
}
