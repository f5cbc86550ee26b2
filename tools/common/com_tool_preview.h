// The live samples of the annotation and text tools: what a tool in its current settings
// looks like, drawn on a canvas pattern by the tools' settings dialogs (through a
// TViewScene, com_tool_preview_view.h) and by the composer's tool hint.
//
//   draw_annotation_preview(rs, font, 300, 250, attributes, CANVAS_PATTERN_CHECKER, "", "1");
//   draw_text_preview(rs, font, 96, 96, text_attributes, 5, "This is|Text Tool|preview", "1");
//
// The annotation sample is the text block in its body shape, centred a quarter down the
// view, with its pointer ending at the bottom-left corner (10, height - 10); the text
// sample is centred in the view. A sample larger than the view less 20 pixels on each side
// is scaled down into it, centred; the one-pixel black frame always runs along the edge.
// In number-only mode only the badge is drawn (on the body centre, or the view's centre).
// "|" in the texts breaks lines; an empty sample text shows a default three-line sample.
//
// Every render builds texts, encodings and outlines anew from the record and frees them;
// nothing is kept. Any record value draws: sizes, counts and distances are held to the
// ranges the dialogs offer (font sizes to 1..cnPreviewMaxFontSize), and a text that
// cannot be laid out leaves a 20 x 20 box. The routines report nothing.
#pragma once

#include <cstdint>
#include <string>

class cFont;
class cRendererSurface;
struct rShadowAttr;
struct rTAnnotAttr;
struct rTTextAttr;

inline constexpr int32_t cnPreviewMaxFontSize = 200;

// The context is attached to a bitmap of width x height pixels; the font is reconfigured;
// pattern is a canvas pattern code (eCanvasPattern).
void draw_annotation_preview(cRendererSurface& rs, cFont& font, int32_t width, int32_t height,
                             const rTAnnotAttr& attributes, uint8_t pattern, const std::string& sample,
                             const std::string& number);
void draw_text_preview(cRendererSurface& rs, cFont& font, int32_t width, int32_t height, const rTTextAttr& attributes,
                       uint8_t pattern, const std::string& sample, const std::string& number);

// What the tools' previews share. The shadow with its radius and offset held to the
// dialogs' ranges (kind as rShadowAttr::Apply takes it): false when it is not drawn.
bool preview_shadow_apply(const rShadowAttr* shadow, cRendererSurface& rs, uint8_t kind);
// The one-pixel black frame along the view's edge, after every transformation and shadow
// is taken off.
void preview_frame_draw(cRendererSurface& rs, int32_t width, int32_t height);
