// The embedded data element: its text form, its block through a container and a copy, and
// the password cipher, whose wrong password must never cost the author the block.
#include "elements/kinds/com_skins_embedded.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elements/model/com_skins.h"
#include "framework/container/com_xfile.h"
#include "platform/zef_platform_cipher.h"
#include "tests/elements/zef_test_elements.h"

namespace {

using zef_test::block_of;
using zef_test::body;
using zef_test::line_of;
using zef_test::read_tree;
using zef_test::TestRoot;

// The block holds quotes and a CR LF, which would come back changed if it ever passed through the
// text form instead of the container. Its 41 bytes are no multiple of 16, so a cipher that pads to
// 16-byte blocks would fail the equal-size check below.
const std::string cnBytes = "The attached notes, 41 bytes long: \"x\"\r\n.";

// Gives a copy, so a state taken before Encipher or Decipher can be compared with the block
// afterwards. No block and a block of size 0 both give an empty string.
std::string bytes_of(const rObjEmbedded& element) {
  return element.Data() ? std::string(static_cast<const char*>(element.Data()), size_t(element.Size())) : "";
}

// A tool file in memory: the element's block stored as the save job stores it, its line
// written with the key, read back and the block loaded from the container by key.
struct SavedAndLoaded {
  cDrawEntries list{nullptr, 1, ROLE_NONE};
  std::string line;
  // Points to the element of the first entry in list, so it may be used only while this struct
  // lives.
  rObjEmbedded* element = nullptr;
  // Stays false when save_and_load stops at a failed ASSERT before it reaches the load.
  bool loaded = false;
};

// Returns void because the ASSERT macros need it; a failed one leaves this function but not the
// calling test, so callers look at loaded themselves.
void save_and_load(rDrawEntry& entry, SavedAndLoaded& out) {
  auto& element = static_cast<rObjEmbedded&>(*entry.Element());
  cWriteFlow file;
  ASSERT_TRUE(file.Rewrite());
  cXFile writer;
  ASSERT_TRUE(writer.OpenWrite(&file, "TEST"));
  // A key left from an earlier save would be written as a link even when the element has no block.
  // With 0 the line gets no link.
  entry.container_key = 0;
  // DataAt counts from 1. Without a block DataCount is 0, the loop does not run and the container
  // stays empty.
  for (int32_t i = 1; i <= element.DataCount(); ++i) {
    const void* data = nullptr;
    int64_t size = 0;
    ASSERT_TRUE(element.DataAt(i, data, size));
    const int32_t key = writer.AddData(data, int32_t(size));
    // The entry has room for one key, so it keeps the key of the first block. In a fresh container
    // that key is 1, hence the "uid:1" in the expected lines.
    if (i == 1) entry.container_key = uint32_t(key);
  }
  // The line can be written only after the blocks are added, because its link is made from the key
  // they were given.
  out.line = line_of(entry);
  ASSERT_TRUE(writer.Close());

  TestRoot root;
  ASSERT_EQ(read_tree(root, out.list, body(out.line)).tag, "");
  ASSERT_EQ(out.list.Count(), 1);
  out.element = static_cast<rObjEmbedded*>(out.list.FirstEntry()->Element());
  // Writer and reader share one stream in memory, so it goes back to the start before the
  // container is opened again.
  ASSERT_TRUE(file.Seek(0));
  cXFile reader;
  ASSERT_TRUE(reader.OpenRead(&file, "TEST"));
  // The key comes from the link just read. An element with key 0 has nothing to load, and that
  // counts as success.
  out.loaded = out.element->LoadData(&reader);
}

TEST(EmbeddedElement, WritesItsLineAndReadsItBack) {
  struct Row {
    const char* name;
    std::string file_name;
    bool with_block;
    std::string line;
  } rows[] = {
      {"no block writes no link", "a.txt", false, "~{embedded <entry;name=\"att\";filename=\"a.txt\";_discrd=no;_isencr=no>}"},
      {"a quote in the file name doubled", "my \"best\" notes.txt", true,
       "~{embedded <entry;name=\"att\";filename=\"my \"\"best\"\" notes.txt\";_discrd=no;_isencr=no;link=\"uid:1\">}"},
      {"an empty file name", "", true,
       "~{embedded <entry;name=\"att\";filename=\"\";_discrd=no;_isencr=no;link=\"uid:1\">}"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    cDrawEntries list(nullptr, 1, ROLE_NONE);
    rDrawEntry* entry = zef_test::add_entry(list, DK_EMBEDDED, "att");
    auto* element = new rObjEmbedded;
    entry->value.element = element;
    entry->has_routines = 1;
    element->file_name = row.file_name;
    if (row.with_block) element->SetData(block_of(cnBytes), int32_t(cnBytes.size()));
    EXPECT_EQ(element->DataCount(), row.with_block ? 1 : 0);

    SavedAndLoaded back;
    save_and_load(*entry, back);
    EXPECT_EQ(back.line, row.line);
    EXPECT_TRUE(back.loaded);
    EXPECT_EQ(back.element->file_name, row.file_name);
    // The key is the number in the link: "uid:1" gives 1, and a line without a link leaves 0.
    EXPECT_EQ(back.element->key, row.with_block ? 1 : 0);
    EXPECT_EQ(bytes_of(*back.element), row.with_block ? cnBytes : "");
    EXPECT_EQ(back.element->Enciphered(), false);
  }
}

// A value of the wrong type is no read error here: every row must read with an empty tag. A
// mistyped file name becomes empty, while mistyped switches keep their 0.
TEST(EmbeddedElement, ReadsItsPropertiesAsTheyCome) {
  struct Row {
    const char* name;
    std::string entry;
    std::string file_name;
    // The rows give discard first and enciphered second, although the written line has them in the
    // same order and the first row's text does not.
    uint8_t discard, enciphered;
    int32_t key;
  } rows[] = {
      {"_isencr=yes loads enciphered", "~{embedded <filename=\"f\";_isencr=yes;_discrd=yes;link=\"uid:7\">}", "f", 1, 1, 7},
      {"a file name that is no text is empty", "~{embedded <filename=5;link=\"uid:2\">}", "", 0, 0, 2},
      {"another prefix gives no key", "~{embedded <filename=\"f\";link=\"img:2\">}", "f", 0, 0, 0},
      {"a key of 0 gives none", "~{embedded <filename=\"f\";LINK=\"uid:0\">}", "f", 0, 0, 0},
      {"flags that are no switches stay", "~{embedded <_isencr=[1];_discrd=5>}", "", 0, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestRoot root;
    cDrawEntries list(nullptr, 1, ROLE_NONE);
    ASSERT_EQ(read_tree(root, list, body(row.entry)).tag, "");
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.FirstEntry()->kind, DK_EMBEDDED);
    const auto* element = static_cast<const rObjEmbedded*>(list.FirstEntry()->Element());
    EXPECT_EQ(element->file_name, row.file_name);
    EXPECT_EQ(element->discard, row.discard);
    EXPECT_EQ(element->enciphered, row.enciphered);
    EXPECT_EQ(element->key, row.key);
    // The reader puts the key in two places, the element for loading and the entry for writing the
    // link, and they must agree.
    EXPECT_EQ(int32_t(list.FirstEntry()->container_key), row.key);
  }
}

TEST(EmbeddedElement, EnciphersOnceAndOnlyTheRightPasswordDeciphers) {
  cDrawEntries list(nullptr, 1, ROLE_NONE);
  rDrawEntry* entry = zef_test::add_entry(list, DK_EMBEDDED);
  auto* element = new rObjEmbedded;
  entry->value.element = element;
  entry->has_routines = 1;
  EXPECT_FALSE(element->Encipher("first"));  // no block yet
  EXPECT_FALSE(element->Enciphered());
  element->SetData(block_of(cnBytes), int32_t(cnBytes.size()));
  EXPECT_FALSE(element->Decipher("first"));  // not enciphered: nothing to do
  EXPECT_EQ(bytes_of(*element), cnBytes);

  ASSERT_TRUE(element->Encipher("first"));
  // This copy is what the block is compared with after every refused call, and again after the
  // save and load.
  const std::string enciphered = bytes_of(*element);
  EXPECT_EQ(enciphered.size(), cnBytes.size());
  EXPECT_NE(enciphered, cnBytes);
  EXPECT_FALSE(element->Encipher("second"));  // enciphering twice enciphers once
  EXPECT_EQ(bytes_of(*element), enciphered);

  // A wrong password answers false and changes nothing, through a save and a load too.
  EXPECT_FALSE(element->Decipher("second"));
  std::vector<uint8_t> plain;
  EXPECT_FALSE(element->DecipheredData("second", plain));
  EXPECT_TRUE(element->Enciphered());
  EXPECT_EQ(bytes_of(*element), enciphered);
  SavedAndLoaded back;
  save_and_load(*entry, back);
  // The search text runs from _isencr into _pwchk, so it also pins that the check follows the
  // switch directly.
  EXPECT_NE(back.line.find(";_isencr=yes;_pwchk=\"pbkdf2-sha256:"), std::string::npos) << back.line;
  ASSERT_TRUE(back.loaded);
  EXPECT_TRUE(back.element->Enciphered());
  EXPECT_EQ(bytes_of(*back.element), enciphered);  // the data chunk holds the enciphered bytes
  // The check travels in the line and not in the data chunk. Without it the loaded element could
  // not refuse the wrong password below.
  EXPECT_EQ(back.element->PasswordCheck(), element->PasswordCheck());
  EXPECT_FALSE(back.element->Decipher("wrong"));
  EXPECT_EQ(bytes_of(*back.element), enciphered);

  // The right password restores the bytes, and the check goes with the cipher.
  ASSERT_TRUE(back.element->DecipheredData("first", plain));
  // DecipheredData fills the caller's vector and leaves the element enciphered; Decipher, two
  // steps on, changes the element's own block.
  EXPECT_EQ(std::string(plain.begin(), plain.end()), cnBytes);
  EXPECT_TRUE(back.element->Enciphered());
  ASSERT_TRUE(back.element->Decipher("first"));
  EXPECT_FALSE(back.element->Enciphered());
  EXPECT_EQ(bytes_of(*back.element), cnBytes);
  EXPECT_EQ(line_of(*back.list.FirstEntry()).find("_pwchk"), std::string::npos);
}

TEST(EmbeddedElement, ABlockWithoutACheckGivesItsBytesAndStaysEnciphered) {
  // As files written before the check existed hold it: enciphered, _isencr=yes, no _pwchk.
  std::string stored = cnBytes;
  // Enciphers the string in place, outside the element, so no password check comes into being.
  ASSERT_TRUE(encrypt_block(stored.data(), int64_t(stored.size()), "old"));
  cDrawEntries list(nullptr, 1, ROLE_NONE);
  rDrawEntry* entry = zef_test::add_entry(list, DK_EMBEDDED);
  auto* element = new rObjEmbedded;
  entry->value.element = element;
  // The flag is set by hand, since Encipher would also store a check and the case would be lost.
  element->enciphered = 1;
  element->SetData(block_of(stored), int32_t(stored.size()));

  std::vector<uint8_t> plain;
  ASSERT_TRUE(element->DecipheredData("old", plain));
  EXPECT_EQ(std::string(plain.begin(), plain.end()), cnBytes);
  // Even the right password is refused here: with no check to prove it, overwriting the block
  // could ruin it for good. DecipheredData may still answer, as it leaves the block alone.
  EXPECT_FALSE(element->Decipher("old"));
  EXPECT_TRUE(element->Enciphered());
  EXPECT_EQ(bytes_of(*element), stored);
  SavedAndLoaded back;
  save_and_load(*entry, back);
  // The link directly after _isencr=yes shows that no _pwchk was written between them.
  EXPECT_NE(back.line.find(";_isencr=yes;link=\"uid:1\""), std::string::npos) << back.line;
  EXPECT_EQ(bytes_of(*back.element), stored);
}

TEST(EmbeddedElement, PlainDataReplacesAnEncipheredBlockWithItsCheck) {
  cDrawEntries list(nullptr, 1, ROLE_NONE);
  rDrawEntry* entry = zef_test::add_entry(list, DK_EMBEDDED);
  auto* element = new rObjEmbedded;
  entry->value.element = element;
  entry->has_routines = 1;
  element->SetData(block_of(cnBytes), int32_t(cnBytes.size()));
  ASSERT_TRUE(element->Encipher("phrase"));
  // Nothing given changes nothing: still enciphered, with its check.
  element->SetPlainData(nullptr, 5);
  char byte = 'x';
  // A valid pointer with length 0 is refused just like a null pointer with length 5; either one
  // alone is enough.
  element->SetPlainData(&byte, 0);
  EXPECT_TRUE(element->Enciphered());
  EXPECT_FALSE(element->PasswordCheck().empty());

  const std::string fresh = "a new file";
  // Bytes, switch and check change together. A check left behind would belong to a block that is
  // gone.
  element->SetPlainData(block_of(fresh), int32_t(fresh.size()));
  EXPECT_FALSE(element->Enciphered());
  EXPECT_TRUE(element->PasswordCheck().empty());
  EXPECT_EQ(bytes_of(*element), fresh);
  const std::string line = line_of(*entry);
  EXPECT_NE(line.find(";_isencr=no"), std::string::npos) << line;
  EXPECT_EQ(line.find("_pwchk"), std::string::npos) << line;
}

TEST(EmbeddedElement, TakesItsBlockByKeyFromAListOfBlocks) {
  cImageList blocks;
  rImageListItem* item = blocks.Add(2);
  item->data = block_of(cnBytes);
  item->data_length = int32_t(cnBytes.size());
  rObjEmbedded element;
  EXPECT_TRUE(element.TakeData(&blocks));  // no key: nothing to look up
  EXPECT_TRUE(element.TakeData(nullptr));
  element.key = 3;
  EXPECT_FALSE(element.TakeData(&blocks));
  element.key = 2;
  ASSERT_TRUE(element.TakeData(&blocks));
  EXPECT_EQ(bytes_of(element), cnBytes);
  // The block is handed over, not copied, so the item must let go of it or two holders would own
  // the same memory.
  EXPECT_EQ(item->data, nullptr);
  EXPECT_FALSE(element.TakeData(&blocks));  // the item gave its block away
  // A failed take leaves the block that the element already has.
  EXPECT_EQ(bytes_of(element), cnBytes);
}

}  // namespace
