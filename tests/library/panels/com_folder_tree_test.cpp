// The folder tree offscreen over a folder of the test's own: reading a folder lists its
// entries and never opens one of its files (watched through inotify), however many there are
// and whatever they hold.
#include "library/panels/com_folder_tree.h"

#include <QFileSystemModel>

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/zef_test_events.h"

namespace fs = std::filesystem;

namespace {

// The names of the files opened in one folder since it was watched.
class cOpenWatch {
public:
  explicit cOpenWatch(const std::string& folder) {
    mFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (mFd >= 0) mWatch = inotify_add_watch(mFd, folder.c_str(), IN_OPEN);
  }
  ~cOpenWatch() {
    if (mFd >= 0) ::close(mFd);
  }
  bool Ready() const { return mFd >= 0 && mWatch >= 0; }
  std::vector<std::string> OpenedFiles() {
    std::vector<std::string> names;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t got = ::read(mFd, buffer, sizeof(buffer));
      if (got <= 0) break;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        // The folder itself is opened to list it; its entries must not be.
        if (!(event->mask & IN_ISDIR) && event->len > 0) names.emplace_back(event->name);
        at += ssize_t(sizeof(inotify_event) + event->len);
      }
    }
    return names;
  }

private:
  int mFd = -1;
  int mWatch = -1;
};

class FolderTree : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "folder-tree-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
    fs::create_directories(root + "/inner");
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  std::string root;
};

TEST_F(FolderTree, ReadingAFolderOpensNoneOfItsFiles) {
  // Names that tell nothing of their contents, so that only the contents could tell a type,
  // beside a picture and a text.
  const std::vector<std::pair<std::string, std::string>> files = {
      {"data", "\x89PNG\r\n\x1a\n"}, {"notes", "plain words\n"}, {"shot.Screenshot", "~\\composition\\"},
      {"picture.png", "\x89PNG\r\n\x1a\n"}, {"empty", ""},
  };
  for (const auto& [name, bytes] : files) std::ofstream(root + "/" + name, std::ios::binary) << bytes;
  cOpenWatch watch(root);
  ASSERT_TRUE(watch.Ready());

  TFolderTree tree(nullptr);
  QFileSystemModel* model = tree.Model();
  bool loaded = false;
  QObject::connect(model, &QFileSystemModel::directoryLoaded, [&](const QString& path) {
    loaded = loaded || path == QString::fromStdString(root);
  });
  tree.SetPath(root + "/inner");
  tree.expand(model->index(QString::fromStdString(root)));
  ASSERT_TRUE(zef_test::run_events_until([&] { return loaded; }, 5000));
  zef_test::run_events(100);
  // The folder is listed, with its folder and without its files.
  const QModelIndex folder = model->index(QString::fromStdString(root));
  ASSERT_EQ(model->rowCount(folder), 1);
  EXPECT_EQ(model->index(0, 0, folder).data().toString().toStdString(), "inner");
  EXPECT_EQ(watch.OpenedFiles(), std::vector<std::string>{});
}

}  // namespace
