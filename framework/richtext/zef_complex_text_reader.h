// Reading a parsed rich text into layout entries.
//
// The reader walks the tokens in two states: between paragraphs, and in text (a run is
// open). Text, spaces, no-break spaces, data and tilde insertables go into the run; a span's
// opening goes into the run at the first text after it (so a span that encloses no text
// has no effect) and its restore list at its "~>"; "~(p)" and a "tags" block end the run.
// A finished run is cut into words and becomes one box: a paragraph box when it is text and
// spaces only between property changes (unless force-ASCII is set), else a complex box;
// its leading and trailing property changes become entries of their own around it.
//
//   rRichTextReading reading;
//   reading.formatting.font = &font;
//   reading.formatting.Reset(ALIGN_LEFT, ALIGN_BOTTOM, 0);
//   cLayoutEntries entries;
//   richtext_read(reading, parser.First(), nullptr, entries);   // raises 287 on failure
//
// A run is measured in the formatting and font in force where it began, as it is drawn;
// the reading goes on in the state after its tokens.
#pragma once

#include <cstdint>

#include "framework/richtext/zef_complex_text_boxes.h"
#include "framework/richtext/zef_complex_text_props.h"

// Tags blocks nested deeper than this inside rows are read as plain tokens.
constexpr int32_t cnRichMaxTagsDepth = 16;

// What one reading of a document shares: the formatting, the variables, the span stack.
struct rRichTextReading {
  rFormatting formatting;
  cVarDecls vars;
  cPropertiesStack spans;
  bool forceAscii = false;
  int32_t tagsDepth = 0;  // tags blocks being built around the current reading

  // Empties the span stack and the variables for a new document.
  void Start() {
    spans.Clear();
    vars.Clear();
    tagsDepth = 0;
  }
};

// Reads the tokens from first along the next links up to and including last (null: to the
// end of the list) into target. Raises 287 with the tag of the step that failed.
void richtext_read(rRichTextReading& reading, const rTCToken* first, const rTCToken* last, cLayoutEntries& target);
