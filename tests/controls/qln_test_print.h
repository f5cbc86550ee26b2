// Printing an info text as a user does (the info window's "Print", then "Print" in the print
// preview, into a PDF file chosen as the printer) and what poppler reads back of the file.
#pragma once

#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "controls/dialogs/qln_form_info.h"
#include "controls/dialogs/qln_form_info_print.h"
#include "platform/zef_platform_print.h"
#include "tests/controls/qln_test_windows.h"

namespace qln_test {

// What a shell command writes to its standard output.
inline std::string command_output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// A PDF file as poppler reads it back: its page count (-1 when it does not read), its size
// and the encoding of each picture on its pages ("image" for deflated pixels, "jpeg" for
// lossy ones).
struct rPdfReadBack {
  int32_t pages = -1;
  int64_t bytes = 0;
  std::vector<std::string> image_encodings;
};

inline rPdfReadBack pdf_read_back(const std::string& pdf) {
  rPdfReadBack back;
  std::error_code error;
  back.bytes = int64_t(std::filesystem::file_size(pdf, error));
  std::istringstream info(command_output("pdfinfo '" + pdf + "' 2>&1"));
  for (std::string line; std::getline(info, line);) std::sscanf(line.c_str(), "Pages: %d", &back.pages);
  // pdfimages -list: two heading lines, then "page num type width height color comp bpc enc ...".
  std::istringstream images(command_output("pdfimages -list '" + pdf + "' 2>/dev/null"));
  int32_t row = 0;
  for (std::string line; std::getline(images, line); ++row) {
    if (row < 2) continue;
    std::istringstream fields(line);
    std::string field, encoding;
    for (int32_t column = 0; column < 9 && fields >> field; ++column) encoding = field;
    if (!encoding.empty()) back.image_encodings.push_back(encoding);
  }
  return back;
}

// What became of the info window's "Print".
struct rInfoPrinted {
  bool shown = false;    // the window showed "Print"
  bool preview = false;  // the print preview opened
  int32_t preview_pages = 0;
  bool printed = false;  // its "Print" reported success
};

// On a shown info window: "Print", and in the preview that opens the PDF file made the
// printer and "Print" pressed, then "Close".
inline rInfoPrinted print_info_to_pdf(TFormInfo& info, const std::string& pdf) {
  rInfoPrinted result;
  result.shown = info.PrintButton()->isVisible();
  if (!result.shown) return result;
  answer<TFormInfoPrint>([&](TFormInfoPrint& print) {
    result.preview = true;
    if (print.Scene()->Printer()->SelectPdfFile(pdf)) {
      print.Control()->UpdatePrinterText();
      print.UpdatePreview();
      result.preview_pages = print.Scene()->PageCount();
      result.printed = print.PrintClicked();
    }
    print.CloseButton()->click();
  });
  info.PrintButton()->click();
  return result;
}

// A PDF of printed text is sharp and small: it reads back with its pages, every picture on
// them deflated (no lossy compression round the letters), and under 500 KB a page.
inline void expect_sharp_small_pdf(const std::string& pdf, int32_t pages) {
  const rPdfReadBack back = pdf_read_back(pdf);
  EXPECT_EQ(back.pages, pages);
  EXPECT_FALSE(back.image_encodings.empty()) << "the pages' pictures";
  for (const std::string& encoding : back.image_encodings) EXPECT_EQ(encoding, "image") << "a lossy picture";
  if (back.pages > 0) EXPECT_LT(back.bytes / back.pages, 500 * 1024) << back.bytes << " bytes";
}

}  // namespace qln_test
