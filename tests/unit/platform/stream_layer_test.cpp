#include "platform/stream_layer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/embedded_archive.h"
#include "platform/runtime_error.h"

namespace tralindo {
namespace {

std::string SourceDir() {
  const char* dir = std::getenv("TRALINDO_SOURCE_DIR");
  if (dir != nullptr) return dir;
  std::string file = __FILE__;
  return file.substr(0, file.rfind("/tests/"));
}

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class StreamLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    streams.RegisterIncbin(u"RB5.ZIP", EmbeddedArchiveData(), EmbeddedArchiveSize());
    char pattern[] = "/tmp/stream-layer-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

  // Registers bytes as an embedded block and loads them as a whole text.
  Text TextOf(const std::vector<uint8_t>& bytes) {
    blocks.push_back(bytes);
    const Text name = u"block" + StringFromInt(static_cast<int32_t>(blocks.size()));
    streams.RegisterIncbin(name, blocks.back().data(), blocks.back().size());
    return streams.LoadWholeText(u"incbin::" + name);
  }

  StreamLayer streams;
  std::string dir;
  std::deque<std::vector<uint8_t>> blocks;
};

TEST_F(StreamLayerTest, ArchiveEntriesOpenWithSchemesAndNamesInAnyCase) {
  const auto expected = FileBytes(SourceDir() + "/assets/arial.ttf");
  ASSERT_FALSE(expected.empty());
  for (const Text url : {u"ZIP::Incbin::RB5.ZIP//arial.ttf", u"zip::incbin::RB5.ZIP//ARIAL.TTF",
                         u"Zip::INCBIN::RB5.ZIP//Arial.Ttf"}) {
    const auto bytes = streams.ReadAllBytes(url);
    ASSERT_TRUE(bytes.has_value()) << ToUtf8(url);
    EXPECT_EQ(*bytes, expected) << ToUtf8(url);
  }
}

TEST_F(StreamLayerTest, UrlsThatDoNotOpen) {
  for (const Text url : {u"ZIP::Incbin::RB5.ZIP//no-such-entry.png", u"ZIP::Incbin::OTHER.ZIP//arial.ttf",
                         u"ZIP::Incbin::RB5.ZIP", u"incbin::rb5.zip", u"/no/such/file", u""}) {
    EXPECT_FALSE(streams.ReadAllBytes(url).has_value()) << ToUtf8(url);
  }
  try {
    streams.LoadWholeText(u"ZIP::Incbin::RB5.ZIP//missing.ini");
    FAIL() << "no error raised";
  } catch (const RuntimeError& e) {
    EXPECT_STREQ(e.what(), "Error reading from stream");
  }
}

TEST_F(StreamLayerTest, PlainFilePathsAndZipInsideAFile) {
  const std::string path = dir + "/archive.zip";
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(EmbeddedArchiveData()),
              static_cast<std::streamsize>(EmbeddedArchiveSize()));
  }
  const auto whole = streams.ReadAllBytes(FromUtf8(path));
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ(whole->size(), EmbeddedArchiveSize());
  const auto entry = streams.ReadAllBytes(u"zip::" + FromUtf8(path) + u"//TREBUC.ttf");
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(*entry, FileBytes(SourceDir() + "/assets/trebuc.ttf"));
}

TEST_F(StreamLayerTest, WholeTextDetectsTheByteOrderMark) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    Text expected;
  };
  const Case cases[] = {
      {"utf16le", {0xFF, 0xFE, 'A', 0, 0xE4, 0, 0x0D, 0x01, '\r', 0, '\n', 0}, u"A\u00E4\u010D\r\n"},
      {"utf16be", {0xFE, 0xFF, 0, 'A', 0x01, 0x0D}, u"A\u010D"},
      {"utf8", {0xEF, 0xBB, 0xBF, 'a', 0xC3, 0xA4}, u"a\u00E4"},
      {"no mark: one byte a character", {'a', 0xC3, 0xA4}, u"a\u00C3\u00A4"},
      {"mark only", {0xFF, 0xFE}, u""},
      {"odd trailing byte", {0xFF, 0xFE, 'x', 0, 'y'}, u"x"},
      {"empty", {}, u""},
  };
  for (const auto& c : cases) EXPECT_EQ(TextOf(c.bytes), c.expected) << c.name;
}

TEST_F(StreamLayerTest, CopyWritesAllBytesWithTheGivenMode) {
  const std::string target = dir + "/copy.ttf";
  ASSERT_EQ(streams.CopyFileByUrl(u"ZIP::Incbin::RB5.ZIP//arial.ttf", FromUtf8(target), 0700), 1);
  EXPECT_EQ(FileBytes(target), FileBytes(SourceDir() + "/assets/arial.ttf"));
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // Writing again replaces the earlier copy.
  ASSERT_EQ(streams.CopyFileByUrl(u"ZIP::Incbin::RB5.ZIP//trebuc.ttf", FromUtf8(target), 0600), 1);
  EXPECT_EQ(FileBytes(target), FileBytes(SourceDir() + "/assets/trebuc.ttf"));
}

TEST_F(StreamLayerTest, CopyReplacesAPlantedLinkInsteadOfWritingThroughIt) {
  const std::string victim = dir + "/victim";
  { std::ofstream(victim) << "keep me"; }
  const std::string target = dir + "/Anleitung.PDF";
  ASSERT_EQ(symlink(victim.c_str(), target.c_str()), 0);
  ASSERT_EQ(streams.CopyFileByUrl(u"ZIP::Incbin::RB5.ZIP//arial.ttf", FromUtf8(target)), 1);
  struct stat st {};
  ASSERT_EQ(lstat(target.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  std::ifstream in(victim);
  std::string content;
  std::getline(in, content);
  EXPECT_EQ(content, "keep me");
}

TEST_F(StreamLayerTest, FailedCopiesReportZeroAndLeaveNoFile) {
  EXPECT_EQ(streams.CopyFileByUrl(u"ZIP::Incbin::RB5.ZIP//missing.pdf", FromUtf8(dir + "/a")), 0);
  EXPECT_NE(access((dir + "/a").c_str(), F_OK), 0);
  EXPECT_EQ(streams.CopyFileByUrl(u"ZIP::Incbin::RB5.ZIP//arial.ttf", FromUtf8(dir + "/no/dir/a")), 0);
  EXPECT_EQ(streams.CopyFileByUrl(u"ZIP::Incbin::RB5.ZIP//arial.ttf", u""), 0);
}

}  // namespace
}  // namespace tralindo
