// The embedded file page: files read whole and read-only, refused when unreadable, empty or
// too large; the pass phrase masked, taken as typed and refused when it is not the one the
// content was enciphered with; a load into an enciphered element leaving it plain.
#include "designer/pages/edit_obj_embedd.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "designer/model/com_app_commons.h"
#include "elements/kinds/com_skins_embedded.h"
#include "framework/core/zef_base_memory.h"
#include "platform/zef_platform_cipher.h"
#include "tests/designer/pages/com_page_fixture.h"
#include "tests/elements/zef_test_elements.h"
#include "tests/support/zef_test.h"

// posix_spawn takes the child's environment as an argument, and POSIX leaves the declaration of
// this variable to the program that uses it.
extern char** environ;

namespace {

using page_test::type_text;

void save_bytes(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

// An element without content gives an empty string, so tests can compare without asking for null
// first. The length comes from Size(), so zero bytes inside the content are compared too.
std::string bytes_of(const rObjEmbedded& element) {
  return element.Data() ? std::string(static_cast<const char*>(element.Data()), size_t(element.Size())) : "";
}

TEST(EmbedFileRead, TakesARegularFileWholeAndRefusesTheRest) {
  zef_test::TempDir dir;
  // The explicit length keeps the zero byte: 6 letters, the zero, 4 letters and CR LF make 13,
  // where a plain C string would end after "binary". With the 70000 that follow, the file is 70013
  // bytes.
  const std::string bytes = std::string("binary\0data\r\n", 13) + std::string(70000, 'x');
  save_bytes(dir / "a.bin", bytes);
  save_bytes(dir / "empty", "");
  // A sparse file of 2 GiB: refused by its size before any memory is taken.
  {
    // The temporary stream creates the file and closes it at the end of the statement; resize_file
    // needs a file that exists. 1 << 31 is 2147483648, one more than the int32_t size can hold.
    std::ofstream(dir / "huge");
    std::filesystem::resize_file(dir / "huge", uint64_t(1) << 31);
  }
  std::filesystem::create_directory(dir / "folder");
  const struct {
    const char* name;
    bool ok;
  } cases[] = {{"a.bin", true}, {"empty", false}, {"huge", false}, {"missing", false}, {"folder", false}};
  for (const auto& c : cases) {
    // Both start with values no call would return, so the null and the 0 expected after a refusal
    // must have been written by embed_file_read itself.
    void* block = reinterpret_cast<void*>(1);
    int32_t size = -1;
    EXPECT_EQ(embed_file_read(dir / c.name, block, size), c.ok) << c.name;
    if (c.ok) EXPECT_EQ(std::string(static_cast<const char*>(block), size_t(size)), bytes);
    if (!c.ok) {
      EXPECT_EQ(block, nullptr) << c.name;
      EXPECT_EQ(size, 0) << c.name;
    }
    // A block handed out belongs to the caller, so each round gives it back.
    mem_free(block);
  }
  // A stop asked between the pieces gives no block.
  void* block = nullptr;
  int32_t size = 0;
  // The callback asks for a stop the first time it is called, so the same file that loaded in the
  // loop above now gives false.
  EXPECT_FALSE(embed_file_read(dir / "a.bin", block, size, [] { return true; }));
  EXPECT_EQ(block, nullptr);
}

// A copy of a small program that runs from its file while the test lasts: nobody, not even
// the superuser the tests run as, may open such a file for writing.
class cBusyFile {
public:
  explicit cBusyFile(const std::string& name) : mName(name) {
    std::filesystem::copy_file("/bin/sleep", name);
    chmod(name.c_str(), 0555);
    // argv takes pointers to writable characters, hence an array and not a literal. The 30 seconds
    // also end the child should the destructor never run.
    char seconds[] = "30";
    char* argv[] = {mName.data(), seconds, nullptr};
    // After a failed start the content of mPid is not defined, so it is set to 0, which Running()
    // and the destructor take as no child.
    if (posix_spawn(&mPid, name.c_str(), nullptr, nullptr, argv, environ) != 0) mPid = 0;
  }
  // Without the guard, kill with pid 0 would signal the whole process group of the test. Waiting
  // after the kill reaps the child and makes sure the file is no longer running when the fixture's
  // folder goes, which happens after this object's end.
  ~cBusyFile() {
    if (mPid <= 0) return;
    kill(mPid, SIGKILL);
    waitpid(mPid, nullptr, 0);
  }
  bool Running() const { return mPid > 0; }

private:
  std::string mName;
  pid_t mPid = 0;
};

struct EmbeddedPage : page_test::PageOnEntry {
  TEditObjEmbedd& OpenEmbedded() {
    return Open<TEditObjEmbedd>("~{embedded <entry;name=me;filename=\"old.txt\";_discrd=no;_isencr=no>}");
  }
  // Valid only after OpenEmbedded: the cast relies on the page held by the fixture being of this
  // type.
  rObjEmbedded& Embedded() const { return *static_cast<TEditObjEmbedd*>(page.get())->Element(); }
  // The host answers the page's file question with chosen_file, so it must be set before the
  // click; an empty name stands for Cancel.
  void Load(TEditObjEmbedd& page, const std::string& file) {
    host.chosen_file = file;
    page.BtnLoad()->click();
  }
  // The phrase is passed with its length and goes in as it is, so blanks at its end reach the
  // page.
  void Cipher(TEditObjEmbedd& page, const std::string& phrase) {
    page.EncPsw()->setText(QString::fromLatin1(phrase.data(), int(phrase.size())));
    page.BtEncr()->click();
  }
  zef_test::TempDir dir;
};

TEST_F(EmbeddedPage, LoadsAFileAndStartsTheNextQuestionInItsFolder) {
  auto& page = OpenEmbedded();
  std::filesystem::create_directory(dir / "docs");
  save_bytes(dir / "docs/first.txt", "first file");
  save_bytes(dir / "docs/second.txt", "the second file");
  Load(page, dir / "docs/first.txt");
  // Calls() hands out what was recorded since it was last read and empties it, so each check
  // covers only the steps since the one before.
  EXPECT_EQ(host.Calls(), "ask Embedd File; wait     Embedding File ... ; changed -");
  ASSERT_EQ(host.questions.size(), 1u);
  EXPECT_EQ(host.questions[0].filter, "Any File|*");
  EXPECT_EQ(bytes_of(Embedded()), "first file");
  EXPECT_EQ(Embedded().file_name, "first.txt");
  EXPECT_EQ(page.FileName()->text().toStdString(), "first.txt");
  EXPECT_EQ(host.settings.path_embe, dir / "docs/");

  // The next question starts in that folder; a new load frees the old content.
  Load(page, dir / "docs/second.txt");
  ASSERT_EQ(host.questions.size(), 2u);
  EXPECT_EQ(host.questions[1].folder, dir / "docs/");
  EXPECT_EQ(bytes_of(Embedded()), "the second file");
  EXPECT_EQ(page.FileName()->text().toStdString(), "second.txt");
  // Read only to empty the record of the second load; otherwise its calls would stand before the
  // cancelled question below.
  host.Calls();
  // Cancel asks and changes nothing.
  Load(page, "");
  EXPECT_EQ(host.Calls(), "ask Embedd File");
}

TEST_F(EmbeddedPage, AFileInUseThatNobodyMayWriteLoads) {
  auto& page = OpenEmbedded();
  const cBusyFile busy(dir / "busy.bin");
  ASSERT_TRUE(busy.Running());
  // Proves the precondition: if the file could be opened for writing, the load below would not
  // show that reading alone is enough. Nothing needs closing, since the test goes on only with -1.
  const int writable = open((dir / "busy.bin").c_str(), O_RDWR);
  ASSERT_EQ(writable, -1) << "the running file opened for writing";
  Load(page, dir / "busy.bin");
  EXPECT_EQ(host.Calls(), "ask Embedd File; wait     Embedding File ... ; changed -");
  EXPECT_EQ(Embedded().Size(), int32_t(std::filesystem::file_size("/bin/sleep")));
}

TEST_F(EmbeddedPage, AFileThatDoesNotLoadKeepsWhatTheElementHeld) {
  auto& page = OpenEmbedded();
  save_bytes(dir / "kept.txt", "kept");
  save_bytes(dir / "empty.txt", "");
  Load(page, dir / "kept.txt");
  host.Calls();
  // Both files get as far as the wait text, so the failure is found while reading and not when the
  // name is chosen.
  for (const char* name : {"empty.txt", "missing.txt"}) {
    Load(page, dir / name);
    EXPECT_EQ(host.Calls(), "ask Embedd File; wait     Embedding File ... ; message Can't Load") << name;
    ASSERT_FALSE(host.messages.empty());
    EXPECT_NE(host.messages.back().find(name), std::string::npos) << host.messages.back();
    // Content and name must both survive: a load that dropped the old block before the new one was
    // read would fail here.
    EXPECT_EQ(bytes_of(Embedded()), "kept");
    EXPECT_EQ(Embedded().file_name, "kept.txt");
    // The folder chosen is remembered all the same.
    EXPECT_EQ(host.settings.path_embe, dir / "");
  }
}

TEST_F(EmbeddedPage, OnlyTheRightPassPhraseGivesTheFileBack) {
  auto& page = OpenEmbedded();
  EXPECT_EQ(page.EncPsw()->echoMode(), QLineEdit::Password);
  const std::string content(1000, 'q');
  save_bytes(dir / "plain.txt", content);
  Load(page, dir / "plain.txt");
  host.Calls();

  // Blanks alone do nothing.
  Cipher(page, "   ");
  EXPECT_FALSE(Embedded().Enciphered());
  EXPECT_EQ(host.Calls(), "");

  Cipher(page, "secret");
  EXPECT_TRUE(Embedded().Enciphered());
  // Only the bytes differ; the length stays 1000, so the enciphered content needs no more room
  // than the plain one.
  EXPECT_NE(bytes_of(Embedded()), content);
  EXPECT_EQ(Embedded().Size(), 1000);
  EXPECT_TRUE(page.EncPsw()->text().isEmpty());
  EXPECT_TRUE(page.IsEncr()->isChecked());
  EXPECT_EQ(page.BtEncr()->text().toStdString(), "Decrypt");
  EXPECT_EQ(host.Calls(), "changed -");
  // Kept to compare after each refusal: a wrong phrase tried directly on the element's block would
  // leave other bytes there.
  const std::string enciphered = bytes_of(Embedded());

  // Another phrase, and the same with a trailing blank, are refused and change nothing.
  for (const char* wrong : {"other", "secret "}) {
    Cipher(page, wrong);
    EXPECT_EQ(host.Calls(), "message Can't Decrypt") << wrong;
    EXPECT_TRUE(Embedded().Enciphered());
    EXPECT_EQ(bytes_of(Embedded()), enciphered);
    EXPECT_TRUE(page.EncPsw()->text().isEmpty());
  }
  Cipher(page, "secret");
  EXPECT_FALSE(Embedded().Enciphered());
  EXPECT_EQ(bytes_of(Embedded()), content);
  EXPECT_EQ(page.BtEncr()->text().toStdString(), "Encrypt");
  EXPECT_EQ(host.Calls(), "changed -");
  // The value that tells a right phrase from a wrong one goes with the cipher, so the written
  // element no longer names it.
  EXPECT_EQ(Element().find("_pwchk"), std::string::npos) << Element();
}

TEST_F(EmbeddedPage, ALoadIntoAnEncipheredElementLeavesItPlain) {
  auto& page = OpenEmbedded();
  save_bytes(dir / "a.txt", "first");
  save_bytes(dir / "b.txt", "second");
  Load(page, dir / "a.txt");
  Cipher(page, "key");
  ASSERT_TRUE(Embedded().Enciphered());
  Load(page, dir / "b.txt");
  // Were the flag left set, the button would offer Decrypt and run the cipher over "second", which
  // was never enciphered.
  EXPECT_FALSE(Embedded().Enciphered());
  EXPECT_TRUE(Embedded().PasswordCheck().empty());
  EXPECT_FALSE(page.IsEncr()->isChecked());
  EXPECT_EQ(page.BtEncr()->text().toStdString(), "Encrypt");
  EXPECT_EQ(bytes_of(Embedded()), "second");
  EXPECT_NE(Element().find(";_isencr=no"), std::string::npos) << Element();
}

TEST_F(EmbeddedPage, ABlockWithoutACheckIsDecipheredOnlyWhenTheUserAgrees) {
  auto& page = OpenEmbedded();
  std::string stored = "an old enciphered block";
  // Copied before encrypt_block, which works in place and leaves the enciphered bytes in stored.
  const std::string plain = stored;
  ASSERT_TRUE(encrypt_block(stored.data(), int64_t(stored.size()), "old"));
  // The block and the flag are set directly, not through the page's button, which would also store
  // a check for the phrase. The element is left enciphered with nothing to test a phrase against.
  Embedded().SetData(zef_test::block_of(stored), int32_t(stored.size()));
  Embedded().enciphered = 1;
  page.FlushPending();

  host.message_result = DLG_RESULT_NO;
  // The phrase is the right one, but the page can't know that without a check, so it asks, and No
  // must leave flag and bytes alone.
  Cipher(page, "old");
  EXPECT_EQ(host.Calls(), "message Decrypt");
  EXPECT_EQ(host.last_box.buttons, DLG_BIT_YES | DLG_BIT_NO);
  EXPECT_EQ(host.last_box.default_result, DLG_RESULT_NO) << "Return answers No";
  EXPECT_TRUE(Embedded().Enciphered());
  EXPECT_EQ(bytes_of(Embedded()), stored);

  host.message_result = DLG_RESULT_YES;
  Cipher(page, "old");
  // The question comes again, as the first answer is not remembered; only Yes leads to the change.
  EXPECT_EQ(host.Calls(), "message Decrypt; changed -");
  EXPECT_FALSE(Embedded().Enciphered());
  EXPECT_EQ(bytes_of(Embedded()), plain);
}

TEST_F(EmbeddedPage, DiscardAfterUseTellsTheRootOnly) {
  auto& page = OpenEmbedded();
  // The element was opened with _discrd=no, so one click turns it on.
  page.DiscAfter()->click();
  EXPECT_EQ(Embedded().discard, 1);
  EXPECT_EQ(host.Calls(), "changed -");
  EXPECT_NE(Element().find(";_discrd=yes"), std::string::npos) << Element();
}

}  // namespace
