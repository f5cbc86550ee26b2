// Print: the composer's Help > About shows "Print", which opens the print preview (no printer
// on this desktop); "Configure Printer" opens the print dialog, where the user names a PDF
// file, and "Print" writes the About text into it. poppler reads the file back: its page of
// text is a deflated picture (no JPEG round the letters) of less than 500 KB, with the text
// where the margins put it.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/journeys/quellon/quellon_journey.h"

namespace quellon_journey {

namespace {

// What a command writes to its standard output.
std::string output_of(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

int32_t pdf_pages(const std::string& pdf) {
  std::istringstream info(output_of("pdfinfo '" + pdf + "' 2>/dev/null"));
  int32_t pages = -1;
  for (std::string line; std::getline(info, line);) std::sscanf(line.c_str(), "Pages: %d", &pages);
  return pages;
}

// The "enc" column of pdfimages -list, a line for each picture.
std::vector<std::string> picture_encodings(const std::string& pdf) {
  std::istringstream list(output_of("pdfimages -list '" + pdf + "' 2>/dev/null"));
  std::vector<std::string> encodings;
  int32_t row = 0;
  for (std::string line; std::getline(list, line); ++row) {
    std::istringstream fields(line);
    std::string field, encoding;
    for (int32_t column = 0; column < 9 && fields >> field; ++column) encoding = field;
    if (row >= 2 && !encoding.empty()) encodings.push_back(encoding);
  }
  return encodings;
}

// The page rendered in grey at dpi: where its dark pixels lie (empty when none).
rJourneyRect dark_box(const std::string& pdf, const std::string& stem, int32_t dpi) {
  output_of("pdftoppm -gray -r " + std::to_string(dpi) + " -f 1 -l 1 -singlefile '" + pdf + "' '" + stem + "'");
  std::ifstream in(stem + ".pgm", std::ios::binary);
  std::string magic;
  int32_t width = 0, height = 0, maximum = 0;
  in >> magic >> width >> height >> maximum;
  in.get();
  if (magic != "P5" || width <= 0 || height <= 0) return {};
  std::vector<uint8_t> pixels(size_t(width) * size_t(height));
  in.read(reinterpret_cast<char*>(pixels.data()), std::streamsize(pixels.size()));
  int32_t x1 = width, y1 = height, x2 = -1, y2 = -1;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      if (pixels[size_t(y) * size_t(width) + size_t(x)] < 128)
        x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
  return x2 < 0 ? rJourneyRect{} : rJourneyRect{x1, y1, x2 - x1 + 1, y2 - y1 + 1};
}

}  // namespace

TEST_F(Journey, PrintAbout) {
  Settings().sshow_ic = true;
  ASSERT_TRUE(Start());
  ASSERT_TRUE(WaitComposerActive(10000));
  // The windows the program shows, and each new one once it is active (keys reach it).
  std::set<tJourneyWindow> known;
  for (tJourneyWindow window : Program().ViewableWindows()) known.insert(window);
  const auto wait_new_window = [&](const std::string& what) {
    tJourneyWindow shown = 0;
    wait_for(what, [&] {
      const tJourneyWindow active = active_window();
      if (!active || known.count(active) || !window_viewable(active)) return false;
      shown = active;
      return true;
    });
    if (shown) known.insert(shown);
    return shown;
  };

  // Help is the bar's last menu: Alt, Left, Down opens it on its first item, About is next.
  input.Key("Alt_L");
  input.Key("Left");
  input.Key("Down");
  ASSERT_TRUE(wait_for("the Help menu open", [&] { return !popup_windows(cnProgram).empty(); }));
  input.Key("Down");
  input.Key("Return");
  const tJourneyWindow about = wait_new_window("About");
  ASSERT_NE(about, 0u);
  save_screenshot("print-about.png");

  // The text has the focus; Tab goes to "Print", Return opens the preview, where "Print"
  // has the focus and Shift+Tab goes back to "Configure Printer".
  input.Key("Tab");
  input.Key("Return");
  const tJourneyWindow preview = wait_new_window("the print preview");
  ASSERT_NE(preview, 0u);
  save_screenshot("print-preview-no-printer.png");
  ASSERT_TRUE(input.Chord({"Shift_L", "Tab"}));
  input.Key("Return");
  const tJourneyWindow dialog = wait_new_window("the print dialog");
  ASSERT_NE(dialog, 0u);
  save_screenshot("print-dialog.png");

  // Printing to a file: its "Output file" field (Alt+F) takes the name, Return confirms.
  const std::string pdf = home.Root() + "/about.pdf";
  ASSERT_TRUE(input.Chord({"Alt_L", "f"}));
  ASSERT_TRUE(input.Chord({"Control_L", "a"}));
  ASSERT_TRUE(input.Type(pdf));
  // The field's file completer may hold a list open for a moment, and a Return it takes
  // only closes the list: a user presses Return again while the dialog stays.
  const auto dialog_gone = [&] { return !window_viewable(dialog); };
  input.Key("Return");
  if (!holds_within(dialog_gone, 8000)) input.Key("Return");
  ASSERT_TRUE(wait_for("the preview back", [&] { return dialog_gone() && active_window() == preview; }));
  save_screenshot("print-preview-pdf.png");
  // The focus came back to "Configure Printer": Tab to "Print", Return prints.
  input.Key("Tab");
  input.Key("Return");
  ASSERT_TRUE(wait_for("the PDF file written", [&] { return pdf_pages(pdf) > 0; }));

  // Read back: one page of deflated pictures, small, with the text inside the 20 mm margins.
  EXPECT_EQ(pdf_pages(pdf), 1);
  const std::vector<std::string> encodings = picture_encodings(pdf);
  EXPECT_FALSE(encodings.empty());
  for (const std::string& encoding : encodings) EXPECT_EQ(encoding, "image") << "a lossy picture";
  const auto bytes = std::filesystem::file_size(pdf);
  EXPECT_LT(bytes, 500u * 1024u);
  std::printf("printed About: %ju bytes, pictures %zu\n", uintmax_t(bytes), encodings.size());
  // At 72 dpi A4 is 595 x 842: 20 mm are 57 pixels.
  const rJourneyRect text = dark_box(pdf, home.Root() + "/about-page", 72);
  EXPECT_GT(text.width, 100) << "the page holds text";
  EXPECT_GE(text.x, 55);
  EXPECT_GE(text.y, 55);
  EXPECT_LE(text.x + text.width, 595 - 55);

  // Escape closes the preview, then About.
  input.Key("Escape");
  ASSERT_TRUE(wait_for("the preview closed, About active again",
                       [&] { return !window_viewable(preview) && active_window() == about; }));
  input.Key("Escape");
  ASSERT_TRUE(wait_for("About closed", [&] { return !window_viewable(about); }));
}

}  // namespace quellon_journey
