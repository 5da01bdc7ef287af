/*
 * Tests the POSIX services, the monotonic clock and the seeded random source against the real file
 * system, processes and environment. Each fixture test gets its own temporary directory, made in
 * SetUp and removed in TearDown, where shell scripts are written and made executable. The
 * private-folder tests check the per-user owner-only folder, including what the call does when
 * other things already stand under the user's name. The opener tests put a fake xdg-open first on
 * PATH and restore PATH right after the call. The last fixture test carries a path that is not
 * valid UTF-8 from the environment through folder creation, a copy, a mode change, a run and the
 * opener.
 */
#include "platform/posix_services.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime_error.h"
#include "platform/stream_layer.h"

namespace tralindo {
namespace {

class PosixServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in this buffer, so afterwards the buffer holds the created path;
    // the ASSERT ends the test if no directory could be made.
    char pattern[] = "/tmp/posix-services-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  // The single quotes keep the path one shell word; everything the test planted, links and
  // restricted folders included, goes with it.
  void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

  // Writes a /bin/sh script with the given body into the test directory, sets its mode to 0700 so
  // it can be run, and returns its full path.
  std::string WriteScript(const std::string& name, const std::string& body) {
    const std::string path = dir + "/" + name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0700);
    return path;
  }

  PosixOs os;
  std::string dir;
};

class PrivateDirectoryTest : public PosixServicesTest {
 protected:
  // The name the user's folder is expected to have; an effective uid of 1000 gives dir +
  // "/tralindo-1000".
  std::string OwnName() const { return dir + "/tralindo-" + std::to_string(geteuid()); }
  // lstat judges a symlink as itself rather than its target; only a real directory owned by the
  // effective user with permission bits of exactly 0700 passes.
  static bool IsOwnerOnlyDirectory(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 0777) == 0700;
  }
  // The folder names inside dir.
  std::vector<std::string> Entries() const {
    // Sorted so the comparison with an expected list does not depend on the order the directory
    // iterator yields.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

// The trailing slash, the second object and the single entry show that the same folder is found
// again rather than made a second time.
TEST_F(PrivateDirectoryTest, OneOwnerOnlyFolderPerUserFoundAgainAcrossRuns) {
  const Text first = os.PrivateDirectory(FromUtf8(dir));
  EXPECT_EQ(ToUtf8(first), OwnName());
  EXPECT_TRUE(IsOwnerOnlyDirectory(OwnName()));
  EXPECT_EQ(os.PrivateDirectory(FromUtf8(dir + "/")), first);
  PosixOs nextRun;
  EXPECT_EQ(nextRun.PrivateDirectory(FromUtf8(dir)), first);
  EXPECT_EQ(Entries(), std::vector<std::string>{"tralindo-" + std::to_string(geteuid())});
}

TEST_F(PrivateDirectoryTest, FolderRemovedBetweenUsesIsMadeAgain) {
  const Text first = os.PrivateDirectory(FromUtf8(dir));
  std::filesystem::remove_all(ToUtf8(first));
  EXPECT_EQ(os.PrivateDirectory(FromUtf8(dir)), first);
  EXPECT_TRUE(IsOwnerOnlyDirectory(OwnName()));
}

TEST_F(PrivateDirectoryTest, FolderIsOwnerOnlyWhateverTheCreationMask) {
  // A mask of 0277 would strip the owner's write and search bits from a plain mkdir, so an
  // owner-only result shows the mode is set regardless; the old mask is restored at once.
  const mode_t saved = umask(0277);
  const Text made = os.PrivateDirectory(FromUtf8(dir));
  umask(saved);
  EXPECT_EQ(ToUtf8(made), OwnName());
  EXPECT_TRUE(IsOwnerOnlyDirectory(OwnName()));
}

// What may stand under the user's own name, put there by someone else.
struct Squatter {
  std::string name;
  std::function<void(const std::string& path, const std::string& dir)> plant;
};

void PrintTo(const Squatter& s, std::ostream* os) { *os << s.name; }

class PrivateDirectorySquatterTest : public PrivateDirectoryTest,
                                     public ::testing::WithParamInterface<Squatter> {};

// The name is not used: a fresh owner-only folder is made instead, used for
// the following calls while it stays sound, and what stood there is left
// alone.
TEST_P(PrivateDirectorySquatterTest, GivesAFreshFolderAndLeavesTheNameAlone) {
  // The squatter is planted first; its mode and inode are recorded so the end of the test can show
  // it was not touched.
  GetParam().plant(OwnName(), dir);
  struct stat before {};
  ASSERT_EQ(lstat(OwnName().c_str(), &before), 0);
  const std::string fresh = ToUtf8(os.PrivateDirectory(FromUtf8(dir)));
  ASSERT_FALSE(fresh.empty());
  EXPECT_NE(fresh, OwnName());
  // An rfind at position 0 is a prefix test: the fresh folder lies in dir and its name begins with
  // "tralindo-".
  EXPECT_EQ(fresh.rfind(dir + "/tralindo-", 0), 0u) << fresh;
  EXPECT_TRUE(IsOwnerOnlyDirectory(fresh));
  // A second call returns the same fresh folder rather than making yet another.
  EXPECT_EQ(ToUtf8(os.PrivateDirectory(FromUtf8(dir))), fresh);
  struct stat after {};
  ASSERT_EQ(lstat(OwnName().c_str(), &after), 0);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_ino, before.st_ino);
  // A fresh folder that goes away is replaced by another.
  std::filesystem::remove_all(fresh);
  const std::string next = ToUtf8(os.PrivateDirectory(FromUtf8(dir)));
  EXPECT_TRUE(IsOwnerOnlyDirectory(next));
  EXPECT_NE(next, OwnName());
}

INSTANTIATE_TEST_SUITE_P(
    Planted, PrivateDirectorySquatterTest,
    ::testing::Values(
        // A link to a folder that would pass every other check.
        Squatter{"LinkToAnOwnerOnlyFolder",
                 [](const std::string& path, const std::string& dir) {
                   // The target is itself owner-only, so the only reason left to refuse the name
                   // is that it is a link.
                   const std::string target = dir + "/elsewhere";
                   mkdir(target.c_str(), 0700);
                   symlink(target.c_str(), path.c_str());
                 }},
        Squatter{"DanglingLink",
                 [](const std::string& path, const std::string& dir) {
                   symlink((dir + "/nothing").c_str(), path.c_str());
                 }},
        Squatter{"PlainFile",
                 [](const std::string& path, const std::string&) { std::ofstream(path) << "x"; }},
        Squatter{"FolderOpenToOthers",
                 [](const std::string& path, const std::string&) {
                   mkdir(path.c_str(), 0700);
                   // mkdir's mode is reduced by the umask, so chmod afterwards sets the bits
                   // exactly as this case needs.
                   chmod(path.c_str(), 0777);
                 }},
        Squatter{"FolderReadableByTheGroup",
                 [](const std::string& path, const std::string&) {
                   mkdir(path.c_str(), 0700);
                   chmod(path.c_str(), 0750);
                 }},
        Squatter{"FolderEnterableByOthers",
                 [](const std::string& path, const std::string&) {
                   mkdir(path.c_str(), 0700);
                   chmod(path.c_str(), 0701);
                 }},
        Squatter{"FolderWithoutWriteAccess",
                 [](const std::string& path, const std::string&) {
                   mkdir(path.c_str(), 0700);
                   chmod(path.c_str(), 0500);
                 }}),
    [](const ::testing::TestParamInfo<Squatter>& info) { return info.param.name; });

TEST_F(PrivateDirectoryTest, FolderOfAnotherUserIsNotUsed) {
  // Handing the folder to a uid other than the test's own needs root, so the test is skipped for
  // other users.
  if (geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
  ASSERT_EQ(mkdir(OwnName().c_str(), 0700), 0);
  ASSERT_EQ(chown(OwnName().c_str(), 65534, 65534), 0);
  const std::string fresh = ToUtf8(os.PrivateDirectory(FromUtf8(dir)));
  EXPECT_NE(fresh, OwnName());
  EXPECT_TRUE(IsOwnerOnlyDirectory(fresh));
  struct stat st {};
  ASSERT_EQ(lstat(OwnName().c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
}

TEST_F(PrivateDirectoryTest, NoFolderWithoutAParent) {
  // Both a parent that does not exist and an empty parent give an empty result.
  EXPECT_TRUE(os.PrivateDirectory(u"/no/such/parent").empty());
  EXPECT_TRUE(os.PrivateDirectory(u"").empty());
}

TEST_F(PosixServicesTest, RunProcessAndWaitGivesTheExitCodeOfTheWholePath) {
  // The space in the name means the path must reach the program as one argument; the script leaves
  // a file named ran beside itself and exits with 3.
  const std::string spaced =
      WriteScript("an installer.sh", "echo ran > \"$(dirname \"$0\")/ran\"; exit 3");
  EXPECT_EQ(os.RunProcessAndWait(FromUtf8(spaced)), 3);
  EXPECT_EQ(access((dir + "/ran").c_str(), F_OK), 0);
  // A program that does not exist gives -1.
  EXPECT_EQ(os.RunProcessAndWait(FromUtf8(dir + "/missing")), -1);
}

TEST_F(PosixServicesTest, OpenUrlInShellHandsThePathToXdgOpenAndLeavesNoChild) {
  // The fake opener writes to a temporary name and then renames it, so the polling loop never
  // reads a half-written line.
  WriteScript("xdg-open", "printf '%s' \"$1\" > \"" + dir + "/opened.tmp\"; mv \"" + dir +
                              "/opened.tmp\" \"" + dir + "/opened\"");
  const char* oldPath = std::getenv("PATH");
  const std::string saved = oldPath != nullptr ? oldPath : "";
  // Putting dir first on PATH makes this xdg-open the one found.
  setenv("PATH", (dir + ":" + saved).c_str(), 1);
  const int32_t started = os.OpenUrlInShell(u"/tmp/some dir/Anleitung.PDF");
  setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(started, 1);
  std::string opened;
  // The opener runs detached, so its output is polled up to 200 times, 10 ms apart, about two
  // seconds in all.
  for (int i = 0; i < 200 && opened.empty(); ++i) {
    std::ifstream in(dir + "/opened");
    std::getline(in, opened);
    if (opened.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(opened, "/tmp/some dir/Anleitung.PDF");
  // The opener ran as a grandchild: no child of ours is left to reap.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}

TEST_F(PosixServicesTest, WithoutAnOpenerNothingStarts) {
  const char* oldPath = std::getenv("PATH");
  const std::string saved = oldPath != nullptr ? oldPath : "";
  // With PATH holding only dir, where no xdg-open exists, the call reports that nothing started.
  setenv("PATH", dir.c_str(), 1);
  EXPECT_EQ(os.OpenUrlInShell(u"/tmp/x.pdf"), 0);
  setenv("PATH", saved.c_str(), 1);
}

TEST_F(PosixServicesTest, EnvironmentTitleAndErrors) {
  // A non-ASCII value checks that the bytes come back as the same text; a variable that is not set
  // gives empty text.
  setenv("TRALINDO_TEST_VALUE", "Grüße", 1);
  EXPECT_EQ(os.EnvironmentValue(u"TRALINDO_TEST_VALUE"), u"Grüße");
  EXPECT_EQ(os.EnvironmentValue(u"TRALINDO_NOT_SET_ANYWHERE"), u"");
  os.SetApplicationTitle(u"Title");
  EXPECT_EQ(os.ApplicationTitle(), u"Title");
  EXPECT_THROW(os.RaiseRuntimeError(u"No access to OpenAL Device !"), RuntimeError);
  const std::string file = WriteScript("plain", "true");
  // Starting from 0644 shows that the mode becomes exactly 0700: the owner gains execute and group
  // and others lose read.
  chmod(file.c_str(), 0644);
  EXPECT_TRUE(os.MakeOwnerExecutable(FromUtf8(file)));
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(PosixServicesTest, PathsFromTheEnvironmentReachTheFileSystemByteForByte) {
  // A temporary directory whose name holds the Latin-1 byte E9, which is no UTF-8.
  const std::string temp = dir + "/caf\xE9";
  ASSERT_EQ(mkdir(temp.c_str(), 0700), 0);
  setenv("TRALINDO_TEST_TEMP", temp.c_str(), 1);
  const Text parent = os.EnvironmentValue(u"TRALINDO_TEST_TEMP");
  // Unset right away so no later test sees it.
  unsetenv("TRALINDO_TEST_TEMP");
  const Text folder = os.PrivateDirectory(parent);
  ASSERT_FALSE(folder.empty());

  // The folder was made inside that directory, and a copy, a mode change and
  // a run of a program there all find it.
  StreamLayer streams;
  const std::string script = "#!/bin/sh\nprintf ran > \"$(dirname \"$0\")/ran\"\nexit 4\n";
  // The script is registered as an in-memory resource and copied with mode 0600, so it only runs
  // if MakeOwnerExecutable adds execute.
  streams.RegisterIncbin(u"SCRIPT", reinterpret_cast<const uint8_t*>(script.data()), script.size());
  const Text installer = folder + u"/oalinst.exe";
  ASSERT_EQ(streams.CopyFileByUrl(u"incbin::SCRIPT", installer, 0600), 1);
  EXPECT_TRUE(os.MakeOwnerExecutable(installer));
  EXPECT_EQ(os.RunProcessAndWait(installer), 4);
  // The folder is found by listing the raw bytes with opendir, since its parent's name is not
  // valid UTF-8; exactly one entry other than the dot entries must be there.
  DIR* listing = opendir(temp.c_str());
  ASSERT_NE(listing, nullptr);
  std::vector<std::string> made;
  while (const dirent* entry = readdir(listing)) {
    if (entry->d_name[0] != '.') made.push_back(entry->d_name);
  }
  closedir(listing);
  ASSERT_EQ(made.size(), 1u);
  const std::string inside = temp + "/" + made[0];
  struct stat st {};
  ASSERT_EQ(stat((inside + "/oalinst.exe").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(access((inside + "/ran").c_str(), F_OK), 0);

  // The desktop's opener is given the same bytes.
  WriteScript("xdg-open", "printf '%s' \"$1\" > \"" + dir + "/opened.tmp\"; mv \"" + dir +
                              "/opened.tmp\" \"" + dir + "/opened\"");
  const char* oldPath = std::getenv("PATH");
  const std::string saved = oldPath != nullptr ? oldPath : "";
  setenv("PATH", (dir + ":" + saved).c_str(), 1);
  const int32_t started = os.OpenUrlInShell(folder + u"/Anleitung.PDF");
  setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(started, 1);
  std::string opened;
  // Up to 500 polls of 10 ms, about five seconds in all.
  for (int i = 0; i < 500 && opened.empty(); ++i) {
    std::ifstream in(dir + "/opened");
    std::getline(in, opened);
    if (opened.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The opener must receive the raw bytes of the folder's path, the E9 byte included.
  EXPECT_EQ(opened, inside + "/Anleitung.PDF");
}

TEST(MonotonicClockTest, AdvancesWithDelay) {
  MonotonicClock clock;
  const int32_t before = clock.MillisecondClock();
  clock.Delay(30);
  const int32_t after = clock.MillisecondClock();
  // Subtracting as uint32 keeps the difference right across a wrap of the 32-bit clock; if before
  // is INT32_MAX - 5 and the clock wraps, the unsigned difference still comes out near 30.
  const int32_t elapsed =
      static_cast<int32_t>(static_cast<uint32_t>(after) - static_cast<uint32_t>(before));
  // 29 rather than 30 leaves room for a millisecond lost to rounding of the clock.
  EXPECT_GE(elapsed, 29);
}

TEST(StdRandomTest, SameSeedSameDrawsWithinTheClosedRange) {
  StdRandom a, b;
  a.SeedRandom(42);
  b.SeedRandom(42);
  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 500; ++i) {
    // Two generators given the same seed must draw the same values; in 500 draws from seven values
    // both ends should appear, showing that 0 and 6 are both included in the range.
    const int32_t v = a.RandomIntInRange(0, 6);
    EXPECT_EQ(v, b.RandomIntInRange(0, 6));
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 6);
    sawLow |= v == 0;
    sawHigh |= v == 6;
  }
  EXPECT_TRUE(sawLow && sawHigh);
}

}  // namespace
}  // namespace tralindo
