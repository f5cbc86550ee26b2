// Menu images, the painter of owner-drawn menu items and icons, and key-name lists.
//
// A window keeps a cMenuImages list (command images by number, loaded on first use) and a
// cCustomDraw painter made for it. The painter draws the pictures of menu items, actions and
// tool buttons with the framework renderer (the platform draws the rest of a menu), and can
// measure and draw whole pop-up menu items, into one buffer bitmap per item size that it
// keeps, with gradients made once and images loaded once. An image that is missing or
// broken leaves the item without a picture. The icons keep what they draw of an embedded
// file for the whole program (menu_icon).
#pragma once

#include <QMetaObject>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "framework/raster/zef_bitmaps.h"

class QWidget;
class cFontWinTT;
class cGradientLinearY;
class cImage;
class cRendererSurface;
class cSurfaceTBitmap;
class QAction;
class QIcon;
class QMenu;
class QMenuBar;
class QPainter;
class QRect;
class QStyle;

// Image number 0 of every list is the check mark.
constexpr int32_t cnMenuImageCheck = 0;

struct rMenuImage {
  int32_t id = 0;
  std::string file_name;
  uint8_t variant = 0;
  std::unique_ptr<cImage> image;  // loaded on first use
  // The bytes of the embedded file of that name, empty for a file outside them; looked up
  // when first asked (cCustomDraw::ImageItem). A registered name never gets other bytes.
  std::span<const std::byte> embedded;
  bool embedded_asked = false;
};

class cMenuImages {
public:
  cMenuImages();
  ~cMenuImages();
  // Appends an item; the image is not loaded yet.
  rMenuImage* Add(int32_t id, const std::string& file_name, uint8_t variant);
  // The first item of that id and variant, else of that id and any variant, as it is (its
  // image loaded or not); null when there is none.
  rMenuImage* Find(int32_t id, uint8_t variant) const;
  // That item with its image loaded now; null when there is none or its image cannot be
  // loaded (tried again on the next call).
  rMenuImage* Get(int32_t id, uint8_t variant);
  int32_t Count() const { return int32_t(mItems.size()); }

private:
  std::vector<std::unique_ptr<rMenuImage>> mItems;
};

struct rCanvasBuffer {
  std::unique_ptr<cBitmap, rBitmapRelease> bitmap;
  double width = 0, height = 0;
};

class cCanvasBuffer {
public:
  rCanvasBuffer* FindBySize(double width, double height);
  rCanvasBuffer* Add(std::unique_ptr<cBitmap, rBitmapRelease> bitmap, double width, double height);
  void Clear() { mItems.clear(); }
  int32_t Count() const { return int32_t(mItems.size()); }

private:
  std::vector<std::unique_ptr<rCanvasBuffer>> mItems;
};

// What the painter needs of a menu item.
struct rMenuItemInfo {
  std::string caption;
  int32_t image_index = -1;  // the image number is the low 16 bits, read signed
  bool checked = false;
  bool enabled = true;
  bool is_default = false;  // the menu's default item: bold, asks image variant 1
};

// The size of a menu item whose caption measures text_width x text_height: margins and the
// image column around the caption, and with an image list at least 25 high.
void menu_item_size(double text_width, double text_height, bool has_images, int32_t& width, int32_t& height);

class cCustomDraw {
public:
  // images may be null: items are then drawn without pictures; not owned.
  explicit cCustomDraw(cMenuImages* images);
  ~cCustomDraw();
  cCustomDraw(const cCustomDraw&) = delete;
  cCustomDraw& operator=(const cCustomDraw&) = delete;

  // Drops every buffer (for instance after a resize made their sizes useless).
  void ClearBuffers();
  // The gradients are made again from the shared colours at their next use (after a skin
  // change).
  void ResetColors();
  // The buffer of exactly that size, made on first request and kept; null when it cannot be
  // made.
  cBitmap* GetBuffer(int32_t width, int32_t height);
  // The buffer of that size bound and the renderer attached to it; null (and a null
  // renderer) on failure. The caller draws, detaches and copies the bitmap.
  cBitmap* BeginDraw(int32_t width, int32_t height, cRendererSurface*& renderer);
  int32_t BufferCount() const { return mBuffers.Count(); }

  void MeasureMenuItem(const rMenuItemInfo& item, int32_t& width, int32_t& height);
  // Draws the item into the buffer of the rectangle's size and answers it (null: nothing
  // drawn); with a painter also copies it there at the rectangle's corner.
  cBitmap* DrawMenuItem(const rMenuItemInfo& item, uint32_t background, bool selected, int32_t width,
                        int32_t height, QPainter* painter = nullptr, int32_t x = 0, int32_t y = 0);
  // The selection background into the attached renderer.
  void DrawSelection(double x1, double y1, double x2, double y2);
  // An icon: the image stretched over the buffer, over what the canvas shows there
  // (background: the pixels below, width x height, or null for transparent); answers the
  // buffer or null.
  cBitmap* DrawImage(int32_t image_index, bool disabled, int32_t width, int32_t height,
                     const cBitmap* background = nullptr);
  // The list's item DrawImage takes the picture of image_index from, with its embedded file
  // looked up and its image not loaded by asking; null without a list or such an item.
  const rMenuImage* ImageItem(int32_t image_index);

  // The last item image DrawMenuItem or DrawImage asked for (id, variant), for tests and
  // diagnostics; -1 before any.
  int32_t last_image_id = -1;
  int32_t last_image_variant = -1;

private:
  cMenuImages* mImages;
  cCanvasBuffer mBuffers;
  std::unique_ptr<cSurfaceTBitmap> mSurface;
  std::unique_ptr<cRendererSurface> mRenderer;
  std::unique_ptr<cFontWinTT> mFont;
  std::unique_ptr<cGradientLinearY> mSelection;
  std::unique_ptr<cGradientLinearY> mGloss;
};

// ---- Qt menus and icons ----
//
// The programs' menus are the platform's: it draws the items (caption with its mnemonic,
// short-cut key, check mark, selection) and the painter only their pictures:
//
//   QMenu* file = menuBar()->addMenu("&File");
//   menu_action_picture(file->addAction("&Save"), painter, 15);    // a picture
//   menu_action_picture(item, painter, cnMenuImageCheck);          // the platform's check
//   menu_bar_keys(menuBar());                                      // Alt alone and F10
//
// The painter must outlive the pictures it draws.

// The picture of an action: the painter's image of that number as its icon, greyed when the
// action is disabled; while a checkable one is checked the platform's check mark shows over
// it. Image number 0, the check mark, makes the action checkable instead and leaves it
// without an icon, so that the platform draws the check; -1 takes the picture away.
void menu_action_picture(QAction* action, cCustomDraw* painter, int32_t image_index);
// The keys of a window's menu bar beside its mnemonics: Alt pressed and released alone
// highlights the bar, F10 opens its first menu (a shortcut of the bar's window).
void menu_bar_keys(QMenuBar* bar);
// What a caption shows: one "&" marks the mnemonic and is not shown, "&&" shows an "&".
std::string menu_caption_shown(const std::string& caption);

// The image index of an action's item (-1: none), kept on the action.
void menu_action_set_image(QAction* action, int32_t image_index);
int32_t menu_action_image(const QAction* action);
// A style over base (null: the application's) whose pop-up menu items are measured and
// drawn by the painter (no program menu uses it: their items are the platform's); a menu's default action is its default item. Separators and
// everything else are the base style's. The painter must outlive the style; the caller owns
// the style, and the style owns base.
QStyle* menu_style_create(cCustomDraw* painter, QStyle* base = nullptr);
// An icon that the painter draws from image index (greyed when disabled), for tool buttons and
// panes; the painter must outlive the icon. The pictures of menu_icon and menu_action_picture
// whose image is an embedded file are kept once drawn, in the application's pixmap cache,
// for every painter and window: they depend only on the file's bytes, which never change,
// the size and whether greyed. The check mark over a checked one is drawn each time.
QIcon menu_icon(cCustomDraw* painter, int32_t image_index);

// The selection of a menu over its ground: the skin's menu highlight moved, hue kept, until
// the band stands 3:1 from the ground (darker on a light ground, lighter on a dark one), and
// black or white text, whichever contrasts more with the band (4.5:1 at the least that way).
struct rMenuSelection {
  uint32_t band = 0, text = 0;
};
rMenuSelection menu_selection_colors(uint32_t highlight, uint32_t ground);
// The window, when a menu itself, and every menu and menu bar it holds now take the selection of the skin's menu highlight (gUIColorHighlight2) over its ground.
void menu_apply_selection(QWidget* window);

// A menu the keyboard opens lights its first entry that can act once it shows, as a menu
// bar's submenu opened by the keyboard does: Return takes what is lit, Down moves from there.
// For the next showing only; a caller whose menu may not show disconnects what it answers.
QMetaObject::Connection menu_light_first_on_show(QMenu& menu);

// Keeps gMenuPopupActive raised while the menu (or one of its submenus) is shown: every
// pop-up menu of the program is tracked, so the capture key waits until it closes.
void menu_popup_track(QMenu* menu);

// ---- key names ----

struct rVirtualKey {
  std::string name;
  int32_t code = 0;
};

class cVirtualKeys {
public:
  rVirtualKey* Add(const std::string& name, int32_t code);
  rVirtualKey* FindByCode(int32_t code);
  int32_t Count() const { return int32_t(mItems.size()); }
  // The entry at index from 1, in the order added; null outside 1..Count.
  const rVirtualKey* Item(int32_t index) const {
    return index >= 1 && index <= Count() ? mItems[size_t(index - 1)].get() : nullptr;
  }

private:
  std::vector<std::unique_ptr<rVirtualKey>> mItems;
};

struct rHotKey {
  std::string name;
  int32_t id = 0;
  int32_t code = 0;
  uint8_t alt = 0, ctrl = 0, shift = 0, win_key = 0;
  uint8_t active = 0;
};

class cHotKeys {
public:
  rHotKey* Add(const rHotKey& key);
  rHotKey* FindById(int32_t id);
  // "Alt", "Ctrl", "Shift", "Super" (the logo key) as set, joined by "+", then "+" and the key name; the
  // key name alone without modifiers.
  static void Describe(const rHotKey& key, const std::string& key_name, std::string& text);

private:
  std::vector<std::unique_ptr<rHotKey>> mItems;
};
