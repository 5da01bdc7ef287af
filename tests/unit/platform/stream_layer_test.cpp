/*
 * Exercises the stream layer's URL reading: entries of zip archives reached through a zip:: scheme
 * over embedded blocks (incbin::) or plain files, nested archives, whole-text loading with byte
 * order marks, and copying to files. Each test gets a StreamLayer with the embedded archive
 * registered as RB5.ZIP and a fresh temporary folder that is removed afterwards. MakeZip builds
 * small stored archives whose declared sizes and CRCs can be set wrong on purpose, and the fixture
 * keeps these alive as further embedded blocks. Failure shows as an empty optional from
 * ReadAllBytes, zero from CopyFileByUrl and a RuntimeError from LoadWholeText.
 */
#include "platform/stream_layer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/embedded_archive.h"
#include "platform/runtime_error.h"

namespace tralindo {
namespace {

// Without the variable, falls back to the part of this file's compile-time path before the last
// "/tests/"; if that is absent, rfind gives npos and substr keeps the whole path.
std::string SourceDir() {
  const char* dir = std::getenv("TRALINDO_SOURCE_DIR");
  if (dir != nullptr) return dir;
  std::string file = __FILE__;
  return file.substr(0, file.rfind("/tests/"));
}

// Reads a file whole; a file that does not open gives an empty vector, which is why the first test
// checks that its asset is not empty.
std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Appends the lowest bytes of value, least significant first, dropping higher ones: PutLe(out,
// 0x1234, 2) appends 0x34 then 0x12.
void PutLe(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  for (int k = 0; k < bytes; ++k) out.push_back(static_cast<uint8_t>(value >> (8 * k)));
}

// One stored entry of a zip archive, with the size and CRC it declares.
struct ZipEntry {
  std::string name;
  std::string data;
  // The uncompressed size written to the headers, which may differ from data.size() so that a test
  // can make an entry lie about its length.
  uint64_t declaredSize;
  // CRC-32 written to the headers; SoundEntry computes the right one.
  uint32_t declaredCrc;
};

// An entry whose declared size and CRC match its data, the CRC being zlib's crc32 started from 0.
ZipEntry SoundEntry(const std::string& name, const std::string& data) {
  return {name, data, data.size(),
          static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()),
                                      static_cast<uInt>(data.size())))};
}

// A zip archive of stored entries. A declared size that needs more than 32
// bits goes into a zip64 extra field of the central directory, as zip
// writers put it.
std::vector<uint8_t> MakeZip(const std::vector<ZipEntry>& entries) {
  std::vector<uint8_t> out;
  std::vector<uint8_t> central;
  for (const ZipEntry& e : entries) {
    // Sizes from 0xFFFFFFFF up do not fit in 32 bits: the headers then hold 0xFFFFFFFF and the
    // real value goes to the extra field. For 2^50 the central header gets a 12-byte extra field;
    // 0xFFFFFFFE still fits and stays inline.
    const bool zip64 = e.declaredSize >= 0xFFFFFFFFu;
    const uint32_t size32 = zip64 ? 0xFFFFFFFFu : static_cast<uint32_t>(e.declaredSize);
    // Where this local header starts, recorded in the central directory so the entry can be found
    // from there.
    const uint64_t offset = out.size();
    // Local header: signature, version, flags, method, time, date, CRC, compressed size,
    // uncompressed size, name length, extra length.
    PutLe(out, 0x04034b50, 4);
    PutLe(out, zip64 ? 45 : 20, 2);  // version needed
    PutLe(out, 0, 2);                // flags
    PutLe(out, 0, 2);                // stored
    PutLe(out, 0, 2);                // time
    PutLe(out, 0x21, 2);             // date: 1980-01-01
    PutLe(out, e.declaredCrc, 4);
    // The compressed size is the real data length, so a reader can step over the data; only the
    // uncompressed size carries the declared value.
    PutLe(out, e.data.size(), 4);
    PutLe(out, size32, 4);
    PutLe(out, e.name.size(), 2);
    // No extra field in the local header, even for zip64; the large size appears only in the
    // central directory.
    PutLe(out, 0, 2);
    out.insert(out.end(), e.name.begin(), e.name.end());
    out.insert(out.end(), e.data.begin(), e.data.end());

    PutLe(central, 0x02014b50, 4);
    PutLe(central, zip64 ? 45 : 20, 2);  // made by
    PutLe(central, zip64 ? 45 : 20, 2);  // version needed
    PutLe(central, 0, 2);
    PutLe(central, 0, 2);
    PutLe(central, 0, 2);
    PutLe(central, 0x21, 2);
    PutLe(central, e.declaredCrc, 4);
    PutLe(central, e.data.size(), 4);
    PutLe(central, size32, 4);
    PutLe(central, e.name.size(), 2);
    PutLe(central, zip64 ? 12 : 0, 2);  // extra field
    PutLe(central, 0, 2);               // comment
    PutLe(central, 0, 2);               // disk
    PutLe(central, 0, 2);               // internal attributes
    PutLe(central, 0, 4);               // external attributes
    // Offsets are written in 32 bits; the archives built here stay far below that.
    PutLe(central, offset, 4);
    central.insert(central.end(), e.name.begin(), e.name.end());
    // Zip64 extra field: header id 1, data length 8, then the 64-bit uncompressed size.
    if (zip64) {
      PutLe(central, 0x0001, 2);
      PutLe(central, 8, 2);
      PutLe(central, e.declaredSize, 8);
    }
  }
  // The end record follows the central directory and points back at it by size and offset, with
  // the entry count given twice.
  const uint64_t centralOffset = out.size();
  out.insert(out.end(), central.begin(), central.end());
  PutLe(out, 0x06054b50, 4);
  PutLe(out, 0, 2);
  PutLe(out, 0, 2);
  PutLe(out, entries.size(), 2);
  PutLe(out, entries.size(), 2);
  PutLe(out, central.size(), 4);
  PutLe(out, centralOffset, 4);
  PutLe(out, 0, 2);
  return out;
}

std::string AsString(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

class StreamLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test reaches the embedded archive through incbin:: URLs under this exact name.
    streams.RegisterIncbin(u"RB5.ZIP", EmbeddedArchiveData(), EmbeddedArchiveSize());
    // mkdtemp replaces the X's in place, so the array must be writable; afterwards it holds the
    // folder's path.
    char pattern[] = "/tmp/stream-layer-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  // Removes the temporary folder with everything the test wrote into it.
  void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

  // Registers bytes as an embedded block and loads them as a whole text.
  Text TextOf(const std::vector<uint8_t>& bytes) {
    blocks.push_back(bytes);
    // Each call adds a block first, so names run block1, block2, ... and never clash.
    const Text name = u"block" + StringFromInt(static_cast<int32_t>(blocks.size()));
    streams.RegisterIncbin(name, blocks.back().data(), blocks.back().size());
    return streams.LoadWholeText(u"incbin::" + name);
  }

  // Registers bytes as an embedded block named name.
  void Register(const Text& name, std::vector<uint8_t> bytes) {
    blocks.push_back(std::move(bytes));
    streams.RegisterIncbin(name, blocks.back().data(), blocks.back().size());
  }

  StreamLayer streams;
  std::string dir;
  // A deque keeps existing elements in place when one is appended, so the data pointers given to
  // earlier registrations keep pointing at their bytes.
  std::deque<std::vector<uint8_t>> blocks;
};

TEST_F(StreamLayerTest, ArchiveEntriesOpenWithSchemesAndNamesInAnyCase) {
  const auto expected = FileBytes(SourceDir() + "/assets/arial.ttf");
  ASSERT_FALSE(expected.empty());
  // Scheme prefixes and entry names match in any letter case, while the block name RB5.ZIP stays
  // as registered.
  for (const Text url : {u"ZIP::Incbin::RB5.ZIP//arial.ttf", u"zip::incbin::RB5.ZIP//ARIAL.TTF",
                         u"Zip::INCBIN::RB5.ZIP//Arial.Ttf"}) {
    const auto bytes = streams.ReadAllBytes(url);
    ASSERT_TRUE(bytes.has_value()) << ToUtf8(url);
    EXPECT_EQ(*bytes, expected) << ToUtf8(url);
  }
}

TEST_F(StreamLayerTest, UrlsThatDoNotOpen) {
  // A missing entry, an unregistered block, an archive named without an entry, the block name in
  // other case, a missing file and an empty URL all fail.
  for (const Text url :
       {u"ZIP::Incbin::RB5.ZIP//no-such-entry.png", u"ZIP::Incbin::OTHER.ZIP//arial.ttf",
        u"ZIP::Incbin::RB5.ZIP", u"incbin::rb5.zip", u"/no/such/file", u""}) {
    EXPECT_FALSE(streams.ReadAllBytes(url).has_value()) << ToUtf8(url);
  }
  // LoadWholeText reports the same failure by throwing instead of returning nothing.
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
  // A zip:: URL over a plain file path; the entry named TREBUC.ttf must give the bytes of
  // assets/trebuc.ttf.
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
  // After FF FE pairs are little-endian, so E4 00 is U+00E4 and 0D 01 is U+010D; after FE FF, 01
  // 0D is U+010D; after EF BB BF the rest is UTF-8; without a mark each byte becomes the character
  // of that value; a lone last byte of UTF-16 is dropped.
  const Case cases[] = {
      {"utf16le",
       {0xFF, 0xFE, 'A', 0, 0xE4, 0, 0x0D, 0x01, '\r', 0, '\n', 0},
       u"A\u00E4\u010D\r\n"},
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
  // CopyFileByUrl returns 1 on success; the permission bits are checked after masking with 0777.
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
  // The target name is a symbolic link to a file whose content must survive the copy.
  ASSERT_EQ(symlink(victim.c_str(), target.c_str()), 0);
  ASSERT_EQ(streams.CopyFileByUrl(u"ZIP::Incbin::RB5.ZIP//arial.ttf", FromUtf8(target)), 1);
  struct stat st {};
  // lstat looks at the name itself: after the copy it is a regular file, and the file the link
  // pointed to still holds its old line.
  ASSERT_EQ(lstat(target.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  std::ifstream in(victim);
  std::string content;
  std::getline(in, content);
  EXPECT_EQ(content, "keep me");
}

TEST_F(StreamLayerTest, FailedCopiesReportZeroAndLeaveNoFile) {
  EXPECT_EQ(streams.CopyFileByUrl(u"ZIP::Incbin::RB5.ZIP//missing.pdf", FromUtf8(dir + "/a")), 0);
  // access failing shows that the failed read left no file behind.
  EXPECT_NE(access((dir + "/a").c_str(), F_OK), 0);
  // A target in a folder that does not exist, and an empty target, both give 0.
  EXPECT_EQ(streams.CopyFileByUrl(u"ZIP::Incbin::RB5.ZIP//arial.ttf", FromUtf8(dir + "/no/dir/a")),
            0);
  EXPECT_EQ(streams.CopyFileByUrl(u"ZIP::Incbin::RB5.ZIP//arial.ttf", u""), 0);
}

TEST_F(StreamLayerTest, EntriesWhoseDeclaredSizeOrCrcIsWrongDoNotOpen) {
  const std::string data = "Hilfe=Help\r\n";
  const ZipEntry sound = SoundEntry("t.ini", data);
  struct Case {
    const char* name;
    ZipEntry entry;
  };
  // 2^50 goes through the zip64 extra field, 0xFFFFFFFE is the largest size still written inline,
  // the next two are off by +1000 and down to 5, and the last carries a CRC with one bit flipped.
  const Case cases[] = {
      {"declares 2^50 bytes", {"t.ini", data, uint64_t{1} << 50, sound.declaredCrc}},
      {"declares 4 GiB", {"t.ini", data, 0xFFFFFFFEu, sound.declaredCrc}},
      {"declares more than it holds", {"t.ini", data, data.size() + 1000, sound.declaredCrc}},
      {"declares less than it holds", {"t.ini", data, 5, sound.declaredCrc}},
      {"CRC of other data", {"t.ini", data, data.size(), sound.declaredCrc ^ 0x00010000u}},
  };
  // First proves that the builder's archive opens when size and CRC are right, so each failure
  // below comes from the wrong field alone.
  Register(u"SOUND.ZIP", MakeZip({sound}));
  const auto read = streams.ReadAllBytes(u"zip::incbin::SOUND.ZIP//T.INI");
  ASSERT_TRUE(read.has_value()) << "the archive builder makes no readable zip";
  EXPECT_EQ(AsString(*read), data);
  int index = 0;
  for (const Case& c : cases) {
    // Each bad archive gets its own block name, BAD0.ZIP, BAD1.ZIP, ..., so no two cases share
    // one.
    const Text name = u"BAD" + StringFromInt(index++) + u".ZIP";
    Register(name, MakeZip({c.entry}));
    const Text url = u"zip::incbin::" + name + u"//t.ini";
    // All three ways of reading must refuse the entry: no bytes, a copy result of 0, and the usual
    // read error.
    EXPECT_FALSE(streams.ReadAllBytes(url).has_value()) << c.name;
    EXPECT_EQ(streams.CopyFileByUrl(url, FromUtf8(dir + "/copy")), 0) << c.name;
    try {
      streams.LoadWholeText(url);
      ADD_FAILURE() << c.name << ": no error raised";
    } catch (const RuntimeError& e) {
      EXPECT_STREQ(e.what(), "Error reading from stream") << c.name;
    }
  }
}

TEST_F(StreamLayerTest, ArchivesInsideArchivesOpenByNestedUrls) {
  // Three levels: inner holds note.txt, middle holds readme.txt and inner, OUTER.ZIP holds middle;
  // inner is also registered on its own.
  const std::vector<uint8_t> inner = MakeZip({SoundEntry("note.txt", "inner note")});
  const std::vector<uint8_t> middle =
      MakeZip({SoundEntry("readme.txt", "middle"), SoundEntry("inner.zip", AsString(inner))});
  Register(u"OUTER.ZIP", MakeZip({SoundEntry("middle.zip", AsString(middle))}));
  Register(u"INNER.ZIP", inner);
  struct Case {
    Text url;
    std::string expected;
  };
  // Each archive level takes one zip:: prefix and one // separator, and the case rules hold at
  // every level.
  const Case cases[] = {
      {u"zip::incbin::INNER.ZIP//note.txt", "inner note"},
      {u"zip::zip::incbin::OUTER.ZIP//middle.zip//readme.txt", "middle"},
      {u"ZIP::Zip::zip::Incbin::OUTER.ZIP//MIDDLE.ZIP//inner.zip//NOTE.TXT", "inner note"},
  };
  for (const Case& c : cases) {
    const auto bytes = streams.ReadAllBytes(c.url);
    ASSERT_TRUE(bytes.has_value()) << ToUtf8(c.url);
    EXPECT_EQ(AsString(*bytes), c.expected) << ToUtf8(c.url);
  }
  // note.txt lies only in the innermost archive, so naming it directly under middle.zip fails.
  EXPECT_FALSE(
      streams.ReadAllBytes(u"zip::zip::incbin::OUTER.ZIP//middle.zip//note.txt").has_value());
}

TEST_F(StreamLayerTest, AnArchivePathHoldingDoubleSlashesOpens) {
  ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0700), 0);
  {
    const std::vector<uint8_t> zip = MakeZip({SoundEntry("a.txt", "in a file")});
    std::ofstream(dir + "/sub/archive.zip", std::ios::binary)
        .write(reinterpret_cast<const char*>(zip.data()), static_cast<std::streamsize>(zip.size()));
  }
  // The file path itself holds //, so the split between path and entry cannot simply be made at
  // the first //.
  const auto bytes = streams.ReadAllBytes(u"zip::" + FromUtf8(dir) + u"//sub//archive.zip//a.txt");
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(AsString(*bytes), "in a file");
}

TEST_F(StreamLayerTest, FilePathsReachTheFileSystemByteForByte) {
  // A folder whose name holds the Latin-1 byte E9, which is no UTF-8.
  const std::string latin1 = dir + "/caf\xE9";
  ASSERT_EQ(mkdir(latin1.c_str(), 0700), 0);
  // FromSystemBytes turns the raw path bytes into Text; copying and reading back must both reach
  // the same non-UTF-8 folder on disk.
  const Text folder = FromSystemBytes(latin1);
  ASSERT_EQ(streams.CopyFileByUrl(u"ZIP::Incbin::RB5.ZIP//arial.ttf", folder + u"/x.ttf"), 1);
  EXPECT_EQ(FileBytes(latin1 + "/x.ttf"), FileBytes(SourceDir() + "/assets/arial.ttf"));
  const auto back = streams.ReadAllBytes(folder + u"/x.ttf");
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, FileBytes(SourceDir() + "/assets/arial.ttf"));
}

}  // namespace
}  // namespace tralindo
