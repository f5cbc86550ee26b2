/*
 * Checks the functions that write, read and save values in key files, a text format of bracketed
 * group lines followed by key=value lines. The first test sends values through the writer and back
 * through the reader; two tables then pin what the writer refuses and what the reader accepts. The
 * last test works on disk in a temporary folder and covers the file mode, a symbolic link in the
 * target's place and the size limit.
 */
#include "platform/zef_platform_keyfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/zef_test.h"
#include "tests/support/zef_test_file.h"

namespace {

TEST(KeyFile, ValuesComeBackAsWritten) {
  // The reader drops blanks after the = sign, so a leading blank survives only if the writer
  // escapes it.
  const std::string values[] = {
      "plain",
      "a\\b\\\\c",          // backslashes doubled and undone
      " leading and trailing blanks ",
      "\"/opt/a b/prog\" %%",
      "Zoë's Ordner/日本",  // UTF-8
      "",
  };
  for (const std::string& value : values) {
    const rKeyFileLine lines[] = {{"Type", "Application"}, {"Exec", value}};
    std::string text;
    ASSERT_TRUE(key_file_text("Desktop Entry", lines, text)) << value;
    std::string read;
    EXPECT_TRUE(key_file_value(text, "Desktop Entry", "Exec", read)) << text;
    EXPECT_EQ(read, value) << text;
  }
}

TEST(KeyFile, TheWriterKeepsEachValueOnItsLine) {
  struct Row {
    const char* name;
    std::string group;
    std::string key;
    std::string value;
    bool written;
  };
  const Row rows[] = {
      {"ordinary", "Desktop Entry", "X-GNOME-Autostart-enabled", "true", true},
      {"a line feed", "Desktop Entry", "Exec", "\"/x\"\nExec=/evil", false},
      {"a carriage return", "Desktop Entry", "Exec", "/x\r", false},
      {"a tab", "Desktop Entry", "Exec", "/x\ty", false},
      {"delete", "Desktop Entry", "Exec", "/x\x7f", false},
      {"Latin-1, not UTF-8", "Desktop Entry", "Exec", "/caf\xe9", false},
      {"a cut UTF-8 sequence", "Desktop Entry", "Exec", "/caf\xc3", false},
      {"an overlong slash", "Desktop Entry", "Exec", "/a\xc0\xaf", false},
      {"a surrogate", "Desktop Entry", "Exec", "/\xed\xa0\x80", false},
      {"a key with a blank", "Desktop Entry", "Ex ec", "/x", false},
      {"a key with =", "Desktop Entry", "Exec=", "/x", false},
      {"an empty key", "Desktop Entry", "", "/x", false},
      {"a group with ]", "Desktop] Entry", "Exec", "/x", false},
      {"an empty group", "", "Exec", "/x", false},
  };
  for (const Row& row : rows) {
    const rKeyFileLine lines[] = {{row.key, row.value}};
    // Filled beforehand, so the check below proves that a refused write empties the text instead
    // of leaving old content in it.
    std::string text = "left";
    EXPECT_EQ(key_file_text(row.group, lines, text), row.written) << row.name;
    if (!row.written) EXPECT_EQ(text, "") << row.name;
  }
}

TEST(KeyFile, TheReaderFindsTheKeyOfItsGroupOnly) {
  struct Row {
    const char* name;
    const char* text;
    bool found;
    const char* value;
  };
  // In the escapes row the file text \sa\\b\q gives a blank, a, one backslash, b and q: an unknown
  // escape keeps only its letter. An escaped line feed or tab makes the read fail although the key
  // is there.
  const Row rows[] = {
      {"plain", "[G]\nK=v\n", true, "v"},
      {"CR LF and blanks around =", "[G]\r\nK \t= v  \r\n", true, "v  "},
      {"the first of two", "[G]\nK=one\nK=two\n", true, "one"},
      {"a later group of the name", "[Other]\nK=x\n[G]\nK=y\n", true, "y"},
      {"another group", "[Other]\nK=x\n", false, ""},
      {"before any group", "K=x\n[G]\n", false, ""},
      {"the group ends", "[G]\n[H]\nK=x\n", false, ""},
      {"case counts", "[G]\nk=x\n", false, ""},
      {"a localized key is another", "[G]\nK[de]=x\n", false, ""},
      {"a longer key", "[G]\nKey=x\n", false, ""},
      {"a comment", "[G]\n#K=x\n", false, ""},
      {"escapes", "[G]\nK=\\sa\\\\b\\q\n", true, " a\\bq"},
      {"an escaped line feed", "[G]\nK=a\\nb\n", false, ""},
      {"an escaped tab", "[G]\nK=a\\tb\n", false, ""},
      {"a raw control character", "[G]\nK=a\x01" "b\n", false, ""},
      {"a lone backslash at the end", "[G]\nK=a\\", true, "a\\"},
      {"no line end", "[G]\nK=v", true, "v"},
      {"a group line without its end", "[G\nK=v\n", false, ""},
  };
  for (const Row& row : rows) {
    // A failed read must hand back an empty value, so old content cannot pass for an answer.
    std::string value = "left";
    EXPECT_EQ(key_file_value(row.text, "G", "K", value), row.found) << row.name;
    EXPECT_EQ(value, row.value) << row.name;
  }
}

TEST(KeyFile, SavedThroughATemporaryFileWithItsMode) {
  zef_test::TempDir dir;
  const std::string path = dir / "entry.desktop";
  const rKeyFileLine lines[] = {{"Name", "N"}};
  ASSERT_TRUE(key_file_save(path, "Desktop Entry", lines, 0640));
  EXPECT_EQ(zef_test::read_file(path), "[Desktop Entry]\nName=N\n");
  EXPECT_EQ(zef_test::file_mode(path), 0640u);
  std::string value;
  EXPECT_TRUE(key_file_read(path, "Desktop Entry", "Name", value));
  EXPECT_EQ(value, "N");

  // A link in the entry's place is replaced; what it pointed to stays.
  zef_test::write_file(dir / "target", "kept");
  const std::string linked = dir / "linked.desktop";
  std::filesystem::create_symlink(dir / "target", linked);
  // Opening the link for writing would follow it and put the entry into the target, so the save
  // has to replace the link itself.
  ASSERT_TRUE(key_file_save(linked, "Desktop Entry", lines, 0644));
  EXPECT_EQ(zef_test::read_file(dir / "target"), "kept");
  EXPECT_FALSE(std::filesystem::is_symlink(linked));

  EXPECT_FALSE(key_file_read(dir / "missing", "Desktop Entry", "Name", value));
  // The valid entry stands at the front and takes 23 bytes; the # signs alone fill the limit. The
  // file is thus 23 bytes over it, and only its size can make the read fail.
  zef_test::write_file(dir / "large", "[Desktop Entry]\nName=N\n" + std::string(size_t(cnKeyFileMaxBytes), '#'));
  EXPECT_FALSE(key_file_read(dir / "large", "Desktop Entry", "Name", value));
}

}  // namespace
