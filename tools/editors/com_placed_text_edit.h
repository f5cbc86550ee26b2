// What the text editors of placed tools do, without their windows: the single-line text
// split into the memo's lines and joined back, and the private copy of a placed callout or
// text tool that the user edits, shows in a preview and carries back on Apply.
//
//   cPlacedCalloutEdit edit(placed_view, PLACED_EDIT_ANNOTATION);   // clones the tool
//   edit.StoreText(text_lines_join(memo_lines));                     // every keystroke
//   edit.RenderPreview(rs, font, 400, 300);                          // the preview's picture
//   edit.Apply();                                                    // only on Apply
//
// The placed tool is touched by Apply alone; everything before it changes the copy, which
// the editor owns and frees. Apply carries the text, the alignment and the locale of the
// edited element, the spacing (when both tools have a spacing entry) and the layout the
// preview computed, so the placed view's layout always matches what its element holds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class cFont;
class cRendererSurface;
class cViewCallout;
class cViewText;
class cViewTool;
class rObject;
class rObjString;
class rSkinSingleRoot;
struct rDrawEntry;

// The lines of a single-line text: split at every "|", every line kept ("a||b" has an
// empty middle line, "a|" an empty last one); an empty text has none.
std::vector<std::string> text_lines_split(std::string_view text);
// The lines joined with "|"; empty without lines.
std::string text_lines_join(const std::vector<std::string>& lines);

// The callout editor's modes: the custom numbering text, or the annotation text.
enum ePlacedEditMode : int32_t { PLACED_EDIT_ANNOTATION = 0, PLACED_EDIT_NUMBERING = 1 };

class cPlacedToolEdit {
public:
  virtual ~cPlacedToolEdit();
  cPlacedToolEdit(const cPlacedToolEdit&) = delete;
  cPlacedToolEdit& operator=(const cPlacedToolEdit&) = delete;

  // The copy could be made (a placed view with a root that copies).
  bool HasCopy() const { return mCopy != nullptr; }
  rSkinSingleRoot* Copy() const { return mCopy.get(); }
  // The copy's element whose text, alignment and locale are edited; null when it has none.
  rDrawEntry* Element() const { return mElement; }
  bool HasElement() const { return mObject || mString; }
  // The spacing entries: both tools', or the placed one's alone (the copy's is looked for
  // only when the placed one exists).
  rDrawEntry* PlacedSpacing() const { return mPlacedSpacing; }
  rDrawEntry* CopySpacing() const { return mCopySpacing; }

  // The text the copy shows for the mode; empty without element.
  virtual std::string EditedText() const;
  // Stores the text into the copy; nothing without element.
  virtual void StoreText(std::string_view text) = 0;
  // The element's alignment (eAlign), 0 without element.
  uint8_t Alignment() const;
  // Stores ALIGN_LEFT, ALIGN_CENTER or ALIGN_RIGHT into the element.
  void SetAlignment(uint8_t align);
  // The element's locale codes; empty without element.
  void Locale(std::string& language, std::string& country, std::string& variant) const;
  // Stores the codes through the element's own setter, which drops its layout.
  void SetLocale(std::string_view language, std::string_view country, std::string_view variant);
  bool HasSpacing() const { return mCopySpacing != nullptr; }
  // The copy's spacing, 0 without one.
  double Spacing() const;
  void SetSpacing(double value);

  // The picture of the copy in a preview of width x height on the attached context: the
  // configured canvas pattern, the tool laid out unplaced and drawn in its own colours with
  // its shadows (1:1 and centred when its box grown by 10 pixels fits, else scaled down
  // into the preview with its aspect kept), and a one-pixel black frame. A failed layout
  // shows only the pattern and the frame. False when the layout failed.
  bool RenderPreview(cRendererSurface& rs, cFont& font, int32_t width, int32_t height);
  // The copy's box as the last preview showed it, grown by 10 pixels on every side.
  double ShownLeft() const { return mShownLeft; }
  double ShownTop() const { return mShownTop; }
  double ShownWidth() const { return mShownWidth; }
  double ShownHeight() const { return mShownHeight; }

  // Carries the copy into the placed tool (see the subclasses); false when there is no
  // copy, nothing then changed.
  virtual bool Apply() = 0;

protected:
  cPlacedToolEdit() = default;
  // Takes the copy of the placed tool's root (none when it cannot be made).
  void TakeCopy(rSkinSingleRoot* placed);
  // Sets the edited element from an entry (an object or a string element).
  void TakeElement(rDrawEntry* entry);
  // The alignment, locale and text of the edited element written into the placed one.
  void CarryElement(rDrawEntry* placed, bool with_text) const;
  void CarrySpacing() const;
  // The copy's view, after a change that its cached layout does not notice.
  virtual void LayoutChanged() {}
  virtual cViewTool& EditorView() = 0;
  virtual bool LayoutUnplaced(cRendererSurface& rs, cFont& font) = 0;
  virtual void DrawUnplaced(cRendererSurface& rs, cFont& font) = 0;

  std::unique_ptr<rSkinSingleRoot> mCopy;
  rDrawEntry* mElement = nullptr;  // the copy's
  rObject* mObject = nullptr;
  rObjString* mString = nullptr;
  rDrawEntry* mPlacedSpacing = nullptr;
  rDrawEntry* mCopySpacing = nullptr;
  double mShownLeft = 0, mShownTop = 0, mShownWidth = 0, mShownHeight = 0;
};

// A placed callout: mode PLACED_EDIT_NUMBERING edits the custom numbering text of the
// editor's view (the element is the NUMBBOX object), PLACED_EDIT_ANNOTATION the text of the
// TEXTBOX object. The spacing entries are the first role-less text spacing in the group the
// placed view's last layout found (numbering or text shape) and in the copy's group of
// that role.
class cPlacedCalloutEdit : public cPlacedToolEdit {
public:
  cPlacedCalloutEdit(cViewCallout* placed, int32_t mode);
  ~cPlacedCalloutEdit() override;

  int32_t Mode() const { return mMode; }
  cViewCallout* View() const { return mView.get(); }
  std::string EditedText() const override;
  void StoreText(std::string_view text) override;
  // Mode 1: the placed view's custom text; mode 0: the placed TEXTBOX object's text. Both:
  // the element's alignment and locale, the spacing, then the preview's layout
  // (cViewCallout::CopyLayout).
  bool Apply() override;

protected:
  cViewTool& EditorView() override;
  bool LayoutUnplaced(cRendererSurface& rs, cFont& font) override;
  void DrawUnplaced(cRendererSurface& rs, cFont& font) override;

private:
  cViewCallout* mPlaced;
  int32_t mMode;
  std::unique_ptr<cViewCallout> mView;
};

// A placed text tool: its first string element without a role, and the first role-less
// text spacing of each root.
class cPlacedTextToolEdit : public cPlacedToolEdit {
public:
  explicit cPlacedTextToolEdit(cViewText* placed);
  ~cPlacedTextToolEdit() override;

  cViewText* View() const { return mView.get(); }
  void StoreText(std::string_view text) override;
  // The placed string's text, alignment and locale, the spacing, and the preview's extent;
  // the placed view lays its text out anew at its next layout.
  bool Apply() override;

protected:
  void LayoutChanged() override;
  cViewTool& EditorView() override;
  bool LayoutUnplaced(cRendererSurface& rs, cFont& font) override;
  void DrawUnplaced(cRendererSurface& rs, cFont& font) override;

private:
  cViewText* mPlaced;
  std::unique_ptr<cViewText> mView;
};
