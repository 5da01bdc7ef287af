#include "platform/posix_services.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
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
    char pattern[] = "/tmp/posix-services-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

  std::string WriteScript(const std::string& name, const std::string& body) {
    const std::string path = dir + "/" + name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0700);
    return path;
  }

  PosixOs os;
  std::string dir;
};

TEST_F(PosixServicesTest, PrivateDirectoriesAreNewAndOwnerOnly) {
  const Text a = os.MakePrivateDirectory(FromUtf8(dir));
  const Text b = os.MakePrivateDirectory(FromUtf8(dir + "/"));
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  EXPECT_NE(a, b);
  struct stat st {};
  ASSERT_EQ(lstat(ToUtf8(a).c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(ToUtf8(a).rfind(dir + "/", 0), 0u);
  EXPECT_TRUE(os.MakePrivateDirectory(u"/no/such/parent").empty());
  EXPECT_TRUE(os.MakePrivateDirectory(u"").empty());
}

TEST_F(PosixServicesTest, RunProcessAndWaitGivesTheExitCodeOfTheWholePath) {
  const std::string spaced = WriteScript("an installer.sh", "echo ran > \"$(dirname \"$0\")/ran\"; exit 3");
  EXPECT_EQ(os.RunProcessAndWait(FromUtf8(spaced)), 3);
  EXPECT_EQ(access((dir + "/ran").c_str(), F_OK), 0);
  EXPECT_EQ(os.RunProcessAndWait(FromUtf8(dir + "/missing")), -1);
}

TEST_F(PosixServicesTest, OpenUrlInShellHandsThePathToXdgOpenAndLeavesNoChild) {
  WriteScript("xdg-open", "printf '%s' \"$1\" > \"" + dir + "/opened.tmp\"; mv \"" + dir +
                              "/opened.tmp\" \"" + dir + "/opened\"");
  const char* oldPath = std::getenv("PATH");
  const std::string saved = oldPath != nullptr ? oldPath : "";
  setenv("PATH", (dir + ":" + saved).c_str(), 1);
  const int32_t started = os.OpenUrlInShell(u"/tmp/some dir/Anleitung.PDF");
  setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(started, 1);
  std::string opened;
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
  setenv("PATH", dir.c_str(), 1);
  EXPECT_EQ(os.OpenUrlInShell(u"/tmp/x.pdf"), 0);
  setenv("PATH", saved.c_str(), 1);
}

TEST_F(PosixServicesTest, EnvironmentTitleAndErrors) {
  setenv("TRALINDO_TEST_VALUE", "Grüße", 1);
  EXPECT_EQ(os.EnvironmentValue(u"TRALINDO_TEST_VALUE"), u"Grüße");
  EXPECT_EQ(os.EnvironmentValue(u"TRALINDO_NOT_SET_ANYWHERE"), u"");
  os.SetApplicationTitle(u"Title");
  EXPECT_EQ(os.ApplicationTitle(), u"Title");
  EXPECT_THROW(os.RaiseRuntimeError(u"No access to OpenAL Device !"), RuntimeError);
  const std::string file = WriteScript("plain", "true");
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
  unsetenv("TRALINDO_TEST_TEMP");
  const Text folder = os.MakePrivateDirectory(parent);
  ASSERT_FALSE(folder.empty());

  // The folder was made inside that directory, and a copy, a mode change and
  // a run of a program there all find it.
  StreamLayer streams;
  const std::string script = "#!/bin/sh\nprintf ran > \"$(dirname \"$0\")/ran\"\nexit 4\n";
  streams.RegisterIncbin(u"SCRIPT", reinterpret_cast<const uint8_t*>(script.data()), script.size());
  const Text installer = folder + u"/oalinst.exe";
  ASSERT_EQ(streams.CopyFileByUrl(u"incbin::SCRIPT", installer, 0600), 1);
  EXPECT_TRUE(os.MakeOwnerExecutable(installer));
  EXPECT_EQ(os.RunProcessAndWait(installer), 4);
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
  for (int i = 0; i < 500 && opened.empty(); ++i) {
    std::ifstream in(dir + "/opened");
    std::getline(in, opened);
    if (opened.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(opened, inside + "/Anleitung.PDF");
}

TEST(MonotonicClockTest, AdvancesWithDelay) {
  MonotonicClock clock;
  const int32_t before = clock.MillisecondClock();
  clock.Delay(30);
  const int32_t after = clock.MillisecondClock();
  const int32_t elapsed = static_cast<int32_t>(static_cast<uint32_t>(after) - static_cast<uint32_t>(before));
  EXPECT_GE(elapsed, 29);
}

TEST(StdRandomTest, SameSeedSameDrawsWithinTheClosedRange) {
  StdRandom a, b;
  a.SeedRandom(42);
  b.SeedRandom(42);
  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 500; ++i) {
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
