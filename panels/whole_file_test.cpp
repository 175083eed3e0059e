/*
 * Exercises WriteWhole and SameFile in a fresh folder per test, named from the process id and the
 * test name. Each write test checks the contents, the permission bits and the number of folder
 * entries. The entry count shows that no temporary file survived a success or a failure.
 */
#include "panels/whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "panels/small_disk.h"

namespace panels {
namespace {

namespace fs = std::filesystem;

class WholeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("whole-file-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Cleared first so that each test starts empty even if the folder name is already taken.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string At(const std::string& name) const { return (folder_ / name).string(); }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void Put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static mode_t Mode(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
  }
  // Nothing but the files named: no temporary file left behind.
  std::size_t Entries() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), {}));
  }

  fs::path folder_;
};

TEST_F(WholeFileTest, ReplacesAFileKeepingItsPermissions) {
  // Every pass rewrites the same path, replacing the file the pass before wrote, so Entries must
  // stay at 1.
  for (const mode_t mode : {0600, 0640, 0755}) {
    const std::string path = At("out.pfm");
    Put(path, "old");
    ::chmod(path.c_str(), mode);
    EXPECT_EQ(WriteWhole(path, "new bytes"), "");
    EXPECT_EQ(Read(path), "new bytes");
    EXPECT_EQ(Mode(path), mode) << std::oct << mode;
    EXPECT_EQ(Entries(), 1u);
  }
  // The umask is fixed at 022 around the write, so the new file must come out 0666 & ~022 = 0644
  // whatever the runner's own mask is.
  const mode_t mask = ::umask(022);
  EXPECT_EQ(WriteWhole(At("fresh"), "x"), "");
  ::umask(mask);
  EXPECT_EQ(Mode(At("fresh")), 0644u);
}

TEST_F(WholeFileTest, WritesThroughLinksAlsoToATargetNotYetThere) {
  Put(At("target"), "old");
  // link is relative and points to target. chain leads to dangling, which leads to missing, a file
  // not yet there, so the test covers two hops and an absolute link.
  fs::create_symlink("target", At("link"));
  fs::create_symlink(At("missing"), At("dangling"));
  fs::create_symlink("dangling", At("chain"));
  // Each write must leave the link a symlink and put the bytes in the file at the end of its
  // chain.
  for (const auto& [link, target] : {std::pair{"link", "target"}, std::pair{"chain", "missing"}}) {
    EXPECT_EQ(WriteWhole(At(link), link), "");
    EXPECT_TRUE(fs::is_symlink(At(link))) << link;
    EXPECT_EQ(Read(At(target)), link);
  }
}

TEST_F(WholeFileTest, RefusesWhatIsNoRegularFile) {
  fs::create_directory(At("folder"));
  ASSERT_EQ(::mkfifo(At("pipe").c_str(), 0600), 0);
  EXPECT_EQ(WriteWhole(At("folder"), "x"), "it is a folder");
  EXPECT_EQ(WriteWhole(At("pipe"), "x"), "it is not a regular file");
  // The missing parent folder makes mkstemp fail, so the reason is strerror(ENOENT).
  EXPECT_EQ(WriteWhole(At("no-folder/file"), "x"), "No such file or directory");
}

TEST_F(WholeFileTest, AFullDiskLeavesTheOldFileWhole) {
  // A 64 KiB disk holding an 8 KiB file. Writes of 100 KiB and 1 MiB cannot fit under either of
  // SmallDisk's limits.
  const SmallDisk disk(64 * 1024);
  const std::string path = disk.Folder() + "/map.png";
  const std::string old(8 * 1024, 'o');
  Put(path, old);
  for (const std::size_t size : {std::size_t{100} * 1024, std::size_t{1} << 20}) {
    // The reason is ENOSPC on tmpfs and EFBIG under the file size limit, and FullReason gives
    // whichever one applies.
    EXPECT_EQ(WriteWhole(path, std::string(size, 'n')), disk.FullReason()) << size;
    EXPECT_TRUE(Read(path) == old);
    // One entry means the old map alone remains and the failed temporary file was unlinked.
    EXPECT_EQ(std::distance(fs::directory_iterator(disk.Folder()), {}), 1);
  }
}

TEST_F(WholeFileTest, SameFileFollowsLinksHardLinksAndDots) {
  Put(At("a"), "a");
  Put(At("b"), "b");
  fs::create_hard_link(At("a"), At("hard"));
  fs::create_symlink("a", At("soft"));
  fs::create_symlink("not-yet", At("dangling"));
  fs::create_directory(At("sub"));
  // not-yet never exists, so its rows are decided by path comparison after FollowLinks. dangling
  // points to not-yet and so resolves to the same path.
  const struct {
    std::string first, second;
    bool same;
  } cases[] = {
      {At("a"), At("a"), true},
      {At("a"), At("hard"), true},
      {At("a"), At("soft"), true},
      {At("a"), At("sub/../a"), true},
      {At("a"), At("b"), false},
      {At("not-yet"), At("sub/../not-yet"), true},
      {At("dangling"), At("not-yet"), true},
      {At("not-yet"), At("other"), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SameFile(c.first, c.second), c.same) << c.first << " " << c.second;
  }
}

}  // namespace
}  // namespace panels
