/*
 * Checks how help_open_check decides what may be done with a help item, from its kind, target,
 * alternative address and comment and the data folder. A fixture fills a temporary folder with
 * files whose bytes fit their names and with traps such as links leading out, a directory and a
 * pipe. The tests run tables of items through that one function and compare the way, target, file
 * and message it returns. A web address or file that is turned down must come back with an empty
 * target.
 */
#include "online/help/com_help_open.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "elements/files/com_document_signatures.h"
#include "tests/support/zef_test.h"

namespace {

const std::string cnPngLead("\x89PNG\r\n\x1A\n", 8);

// A count byte with the signature's length stands before the signature, so this layout holds only
// while the signature has at most 255 characters.
std::string screenshot_bytes() {
  return std::string(1, char(cnCompositionSignature.size())) + std::string(cnCompositionSignature) + "rest";
}

// A data folder whose "HelpCentre/" holds one good file of each kind and the traps.
class HelpOpenFolder : public ::testing::Test {
protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    // Folders come first, since an ofstream does not create missing ones and Write would fail
    // without a word. One call makes the data folder, HelpCentre/ and sub.
    fs::create_directories(Centre() + "sub");
    Write(Centre() + "photo.jpg", std::string("\xFF\xD8\xFF\xE0", 4) + "jfif");
    // The lead is a literal of its own because a hex escape takes in the hex digits that follow:
    // the e of exif would be read into \xE1.
    Write(Centre() + "photo.JPEG", std::string("\xFF\xD8\xFF\xE1", 4) + "exif");
    Write(Centre() + "shot.png", cnPngLead + "IHDR");
    Write(Centre() + "sub/guide.pdf", "%PDF-1.4 ...");
    Write(Centre() + "pack.zip", std::string("PK\x03\x04", 4) + "zip");
    Write(Centre() + "sample.screenshot", screenshot_bytes());
    Write(Centre() + "help.chm", "ITSF");
    Write(Centre() + "png-inside.pdf", cnPngLead + "IHDR");
    Write(Centre() + "setup.exe", "MZ");
    Write(Data() + "outside.pdf", "%PDF-1.4 outside");
    fs::create_directories(Centre() + "folder.pdf");
    fs::create_symlink("/etc/passwd", Centre() + "passwd.pdf");
    // HelpCentre/up/outside.pdf thus reaches a real file with PDF bytes, so nothing but its
    // resolved place outside the folder speaks against it.
    fs::create_symlink(Data(), Centre() + "up");
    // Opening a pipe for reading waits until a writer comes, so a check that opened the file
    // before asking for its type would hang here.
    ASSERT_EQ(mkfifo((Centre() + "fifo.pdf").c_str(), 0600), 0);
  }

  // The temporary stream is closed at the end of the statement, so the bytes are written out when
  // Write returns.
  static void Write(const std::string& name, const std::string& bytes) { std::ofstream(name, std::ios::binary) << bytes; }
  std::string Data() const { return dir / "Data/"; }
  std::string Centre() const { return Data() + "HelpCentre/"; }

  zef_test::TempDir dir;
};

}  // namespace

TEST_F(HelpOpenFolder, WebAddressesOnlyHttpAndHttps) {
  struct Case {
    uint8_t kind;
    std::string target;
    bool opens;
  };
  const std::vector<Case> cases = {
      {HELP_HTTP, "https://x", true},
      {HELP_WEBVIDEO, "http://x", true},
      {HELP_HTTP, "HTTPS://example.org/a?b=c", true},
      {HELP_HTTP, "mailto:ann@example.org", false},
      {HELP_HTTP, "javascript:alert(1)", false},
      {HELP_WEBVIDEO, "file:///etc/passwd", false},
      {HELP_HTTP, "", false},
      {HELP_HTTP, "https://x/a b", false},
      {HELP_HTTP, "https://user@x/", false},
      {HELP_HTTP, "/usr/bin/xterm", false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.target);
    const rHelpOpen open = help_open_check({.action = row.kind, .target = row.target}, Data());
    EXPECT_EQ(open.way, row.opens ? HELP_OPEN_WEB : HELP_OPEN_NOTHING);
    EXPECT_EQ(open.target, row.opens ? row.target : "");
  }
}

TEST_F(HelpOpenFolder, FilesOnlyInsideTheHelpFolderWithTheirKindsBytes) {
  struct Case {
    uint8_t kind;
    std::string name;  // below the data folder
    uint8_t way;
  };
  const std::vector<Case> cases = {
      {HELP_JPEG, "HelpCentre/photo.jpg", HELP_OPEN_FILE},
      {HELP_JPEG, "HelpCentre/photo.JPEG", HELP_OPEN_FILE},
      {HELP_PNG, "HelpCentre/shot.png", HELP_OPEN_FILE},
      {HELP_PDF, "HelpCentre/sub/guide.pdf", HELP_OPEN_FILE},
      {HELP_PDF, "HelpCentre/sub/../sub/guide.pdf", HELP_OPEN_FILE},
      // A packed download is never opened from the list: its comment shows.
      {HELP_ZIP, "HelpCentre/pack.zip", HELP_OPEN_MESSAGE},
      {HELP_SCREENSHOT, "HelpCentre/sample.screenshot", HELP_OPEN_SAMPLE},
      // Out of the folder, by name or through a link.
      {HELP_PDF, "HelpCentre/../outside.pdf", HELP_OPEN_NOTHING},
      {HELP_PDF, "HelpCentre/up/outside.pdf", HELP_OPEN_NOTHING},
      {HELP_PDF, "HelpCentre/passwd.pdf", HELP_OPEN_NOTHING},
      // Not a regular file.
      {HELP_PDF, "HelpCentre/folder.pdf", HELP_OPEN_NOTHING},
      {HELP_PDF, "HelpCentre/fifo.pdf", HELP_OPEN_NOTHING},
      {HELP_PDF, "HelpCentre/missing.pdf", HELP_OPEN_NOTHING},
      // Content or extension of another kind.
      {HELP_PDF, "HelpCentre/png-inside.pdf", HELP_OPEN_NOTHING},
      {HELP_PNG, "HelpCentre/photo.jpg", HELP_OPEN_NOTHING},
      {HELP_SCREENSHOT, "HelpCentre/pack.zip", HELP_OPEN_NOTHING},
      // Never a program, wherever it lies and whatever it holds.
      {HELP_EXE, "HelpCentre/setup.exe", HELP_OPEN_MESSAGE},
      {HELP_EXE, "HelpCentre/sub/guide.pdf", HELP_OPEN_MESSAGE},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const rHelpOpen open =
        help_open_check({.action = row.kind, .target = Data() + row.name, .comment = "the comment"}, Data());
    EXPECT_EQ(open.way, row.way);
    if (row.way == HELP_OPEN_FILE || row.way == HELP_OPEN_SAMPLE) {
      // canonical resolves links and dots: sub/../sub/guide.pdf is expected back as sub/guide.pdf,
      // so the caller gets the resolved path and not the one that was asked for.
      EXPECT_EQ(open.target, std::filesystem::canonical(Data() + row.name).string());
    } else {
      EXPECT_EQ(open.target, "");
    }
    // Each case passes a comment, yet a refused file must not show it.
    EXPECT_EQ(open.message, row.way == HELP_OPEN_MESSAGE ? "the comment" : "");
  }
  // Without a data folder nothing is a help file.
  EXPECT_EQ(help_open_check({.action = HELP_PNG, .target = Centre() + "shot.png"}, "").way, HELP_OPEN_NOTHING);
}

TEST_F(HelpOpenFolder, HelpFilesGoToTheirCheckedAlternativeAddress) {
  struct Case {
    std::string alternative;
    std::string target;
    std::string file;
  };
  const std::string chm = Centre() + "help.chm";
  const std::vector<Case> cases = {
      {"https://example.org/topic.htm", "https://example.org/topic.htm", chm},
      {"javascript:alert(1)", "", chm},
      {"file:///etc/passwd", "", chm},
      {"", "", chm},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.alternative);
    const rHelpOpen open = help_open_check({.action = HELP_CHM, .target = chm, .alternative = row.alternative}, Data());
    // A refused alternative does not refuse the help file: the way stays the same, with an empty
    // target and the file's resolved path.
    EXPECT_EQ(open.way, HELP_OPEN_HELP_FILE);
    EXPECT_EQ(open.target, row.target);
    EXPECT_EQ(open.file, std::filesystem::canonical(row.file).string());
  }
  // A help file outside the folder is not offered to the failure box either.
  EXPECT_EQ(help_open_check({.action = HELP_CHM, .target = "/etc/passwd"}, Data()).file, "");
}

TEST(HelpOpen, TextOnlyKindsShowTheirComment) {
  for (uint8_t kind :
       {uint8_t(HELP_NONE), uint8_t(HELP_FAQ), uint8_t(HELP_EXE), uint8_t(HELP_ZIP), uint8_t(HELP_BREAK), uint8_t(40)}) {
    SCOPED_TRACE(int(kind));
    // The target is a program's path, and for these kinds it must be dropped in favour of the
    // comment.
    const rHelpOpen open = help_open_check({.action = kind, .target = "/bin/sh", .comment = "Answer"}, "/tmp/");
    EXPECT_EQ(open.way, HELP_OPEN_MESSAGE);
    EXPECT_EQ(open.target, "");
    EXPECT_EQ(open.message, "Answer");
  }
}
