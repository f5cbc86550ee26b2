// The Pango side of the text benchmarks: one context over Cairo's font map, DejaVu Sans at
// the given pixel size, 96 dpi (so mark-up in points matches ours), no hinting, grey
// antialiasing, as the framework draws.
#pragma once

#include <pango/pangocairo.h>

inline PangoContext* bench_pango_context(double pixels) {
  static PangoContext* context = [pixels] {
    PangoFontMap* map = pango_cairo_font_map_new();
    PangoContext* made = pango_font_map_create_context(map);
    g_object_unref(map);
    pango_cairo_context_set_resolution(made, 96);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(made, options);
    cairo_font_options_destroy(options);
    PangoFontDescription* description = pango_font_description_from_string("DejaVu Sans");
    pango_font_description_set_absolute_size(description, pixels * PANGO_SCALE);
    pango_context_set_font_description(made, description);
    pango_font_description_free(description);
    return made;
  }();
  return context;
}
