// Button faces: five painters, one per button style, each drawing a whole face (body that
// casts the caller's shadow, gloss, focus glow, caption with a dark halo) into a drawing
// context within a rectangle, and recording the body into a hit test so that the mouse is
// tested against the shape as seen.
//
// The painters keep no state. The caller prepares the context: the current shadow (the
// first shape drawn casts it), any distortion, the font and text colour. A face below its
// style's minimum size, or with a size or position that is not a finite number, draws and
// records nothing.
#pragma once

#include <cstdint>
#include <string>

class cHitTest;
class cRendererSurface;

enum TButtonType : uint8_t { BTN_ROUND = 0, BTN_BOX = 1, BTN_GLASS = 2, BTN_GEL = 3, BTN_CANDY = 4 };
enum TColorIndex : uint8_t { CLR_BLUE = 0, CLR_GREEN = 1, CLR_RED = 2, CLR_ORANGE = 3, CLR_YELLOW = 4, CLR_GRAY = 5 };

// clip: the caption is cut at the inside of the face. glow: the yellow-to-red focus halo.
// hit (may be null) receives the body. CLR_GRAY switches off the glass and gel styles'
// blurs: a grey face is drawn through an effect of the caller's.
void paint_button_round(cRendererSurface& rs, const std::string& caption, bool clip, double x, double y, double w,
                        double h, TColorIndex color, bool glow, cHitTest* hit);
void paint_button_box(cRendererSurface& rs, const std::string& caption, bool clip, double x, double y, double w,
                      double h, TColorIndex color, bool glow, cHitTest* hit);
void paint_button_glass(cRendererSurface& rs, const std::string& caption, bool clip, double x, double y, double w,
                        double h, TColorIndex color, bool glow, cHitTest* hit);
void paint_button_gel(cRendererSurface& rs, const std::string& caption, bool clip, double x, double y, double w,
                      double h, TColorIndex color, bool glow, cHitTest* hit);
// A ball: a circle of half the shorter side in the middle of the rectangle, or, anisotropic,
// the ellipse that fills it. With use_custom the two colours replace the table's.
void paint_button_candy(cRendererSurface& rs, const std::string& caption, bool clip, double x, double y, double w,
                        double h, TColorIndex color, bool glow, bool anisotropic, cHitTest* hit, bool use_custom,
                        uint32_t light_color, uint32_t dark_color);
