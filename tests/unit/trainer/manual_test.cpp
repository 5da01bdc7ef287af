/*
 * Tests TempDir, OpenManual and InstallAudioLibrary. TempDir takes the first non-empty value of
 * TEMP, TMP and TMPDIR, else /tmp, reading them anew at each call. OpenManual asks the OS for a
 * private folder under that directory, copies the current language's manual from the data folder
 * there as Anleitung.PDF with mode 0600, and opens it. InstallAudioLibrary opens the manual, shows
 * two notices around running the copied installer, and ends by throwing ProgramEnded. The fixture
 * serves an in-memory zip over a real temporary directory, and ManualFolderTest swaps in the POSIX
 * private folder.
 */
#include "trainer/manual.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/embedded_archive.h"
#include "platform/posix_services.h"
#include "support/fakes.h"
#include "support/param_names.h"
#include "trainer/program_state.h"

namespace tralindo {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A zip archive with stored (uncompressed) entries, built in memory so the
// tests do not depend on which manuals the program's archive holds.
Bytes MakeStoredZip(const std::vector<std::pair<std::string, Bytes>>& entries) {
  // Local headers with their data go into zip, while the matching central records collect in
  // central. That block is appended after the last entry, followed by the end record.
  Bytes zip;
  Bytes central;
  // Writes the low byte first, since the zip format is little-endian.
  auto put16 = [](Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto put32 = [&](Bytes& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
  };
  for (const auto& [name, data] : entries) {
    const auto offset = static_cast<uint32_t>(zip.size());
    // Because nothing is compressed, the same size fills both the compressed and the uncompressed
    // field below.
    const auto crc = static_cast<uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size())));
    const auto size = static_cast<uint32_t>(data.size());
    const auto nameLength = static_cast<uint32_t>(name.size());
    put32(zip, 0x04034b50);
    put16(zip, 20);    // version needed
    put16(zip, 0);     // flags
    put16(zip, 0);     // stored
    put16(zip, 0);     // time
    put16(zip, 0x21);  // 1980-01-01
    put32(zip, crc);
    put32(zip, size);
    put32(zip, size);
    put16(zip, nameLength);
    // Extra field length, zero.
    put16(zip, 0);
    zip.insert(zip.end(), name.begin(), name.end());
    zip.insert(zip.end(), data.begin(), data.end());

    put32(central, 0x02014b50);
    put16(central, 20);
    put16(central, 20);
    put16(central, 0);
    put16(central, 0);
    put16(central, 0);
    put16(central, 0x21);
    put32(central, crc);
    put32(central, size);
    put32(central, size);
    put16(central, nameLength);
    put16(central, 0);  // extra
    put16(central, 0);  // comment
    put16(central, 0);  // disk
    put16(central, 0);  // internal attributes
    put32(central, 0);  // external attributes
    // Offset of this entry's local header, taken before it was written, which a reader follows
    // from the central record.
    put32(central, offset);
    central.insert(central.end(), name.begin(), name.end());
  }
  const auto centralOffset = static_cast<uint32_t>(zip.size());
  zip.insert(zip.end(), central.begin(), central.end());
  // End record: disk numbers 0, the entry count for this disk and in total, the central block's
  // size and offset, and a zero comment length.
  put32(zip, 0x06054b50);
  put16(zip, 0);
  put16(zip, 0);
  put16(zip, static_cast<uint32_t>(entries.size()));
  put16(zip, static_cast<uint32_t>(entries.size()));
  put32(zip, static_cast<uint32_t>(central.size()));
  put32(zip, centralOffset);
  put16(zip, 0);
  return zip;
}

Bytes BytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Returns nullopt when the file cannot be opened, so a missing file never equals expected bytes.
std::optional<Bytes> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The operating system as FakeOs records it, with the order of the notices,
// the openings and the runs in one log.
class LoggingOs : public testing::FakeOs {
 public:
  // One log across all three kinds of call lets tests check their relative order.
  std::vector<std::string> log;
  void ShowNotice(const Text& text, int32_t serious) override {
    log.push_back("notice " + ToUtf8(text));
    // Forwarding keeps the FakeOs records such as notices, opened and ran filled as well.
    FakeOs::ShowNotice(text, serious);
  }
  int32_t OpenUrlInShell(const Text& path) override {
    log.push_back("open " + ToUtf8(path));
    return FakeOs::OpenUrlInShell(path);
  }
  int32_t RunProcessAndWait(const Text& path) override {
    log.push_back("run " + ToUtf8(path));
    return FakeOs::RunProcessAndWait(path);
  }
};

// The two notices InstallAudioLibrary is expected to show, in this order, whether or not an
// installer runs.
const char kFirstNotice[] = "Zuerst OpenAl Treiber installieren oder Handbuch lesen";
const char kSecondNotice[] = "Jetzt bitte Tralindo erneut starten!";

class ManualTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's with a unique name and creates the directory, so separate runs
    // never share it.
    char pattern[] = "/tmp/tralindo-manual-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    temp = pattern;
    // TEMP outranks the other variables, so TempDir yields this directory in every fixture test.
    os.env["TEMP"] = temp;
    privateDir = temp + "/own";
    ASSERT_EQ(mkdir(privateDir.c_str(), 0700), 0);
    // The tests expect PrivateDirectory to return this folder; clearing privateDirToMake makes
    // that request fail.
    os.privateDirToMake = privateDir;

    // The program's archive is registered here only so its translation table can be read for the
    // test zip.
    fake.streams.RegisterIncbin(u"RB5.ZIP", EmbeddedArchiveData(), EmbeddedArchiveSize());
    std::vector<std::pair<std::string, Bytes>> entries = {
        {"Deutsch.pdf", BytesOf("%PDF deutsches Handbuch")},
        {"English.pdf", BytesOf("%PDF English manual, a little longer")},
        {"Czech.pdf", BytesOf("%PDF cesky")},
        {"oalinst.exe", BytesOf("#!/bin/sh\nexit 0\n")},
    };
    // The translator needs its table; take the program's own.
    const auto table = fake.streams.ReadAllBytes(u"ZIP::Incbin::RB5.ZIP//translation.ini");
    if (table) entries.emplace_back("translation.ini", *table);
    // Kept by name so that tests compare each copy with exactly the bytes stored.
    for (const auto& [name, data] : entries) entryBytes[name] = data;
    zip = MakeStoredZip(entries);
    fake.streams.RegisterIncbin(u"T.ZIP", zip.data(), zip.size());

    AllocateStartupTables(state);
    // Tests that leave CurrentManual unset expect Deutsch.pdf to be copied.
    state.resources.DataPath = u"ZIP::Incbin::T.ZIP//";
  }

  // Removes the whole temporary tree, including the private folder and anything a test planted.
  void TearDown() override { fs::remove_all(temp); }

  // lstat reports a symbolic link itself rather than its target. It returns 0 on failure, for
  // which S_ISREG is false.
  static mode_t ModeOf(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return 0;
    return st.st_mode;
  }

  // The copy always has this name, whichever language's manual it holds.
  std::string ManualPath() const { return privateDir + "/Anleitung.PDF"; }
  std::string InstallerPath() const { return privateDir + "/oalinst.exe"; }

  testing::FakePlatform fake;
  LoggingOs os;
  // Declared after fake and os because members are built in declaration order; os takes the place
  // of the fake OS.
  Platform platform{fake.canvas, fake.display, fake.input, fake.clock, fake.console,
                    fake.random, os,           fake.audio, fake.al,    fake.streams};
  ProgramState state;
  std::string temp;
  std::string privateDir;
  Bytes zip;
  std::map<std::string, Bytes> entryBytes;
};

struct TempCase {
  std::map<std::string, std::string> env;
  std::string expected;
};

// The variables a case sets (its values may hold backslashes, which the
// test list of CTest would take for escapes).
void PrintTo(const TempCase& c, std::ostream* os) {
  *os << "variables:";
  for (const auto& entry : c.env) *os << " " << entry.first;
}

std::string ToLowerAscii(std::string s) {
  // Lowers only A to Z, for use in test names.
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return s;
}

class TempDirTest : public ::testing::TestWithParam<TempCase> {};

// An empty value counts as unset, and the chosen value comes back unchanged, with no slash added
// or removed.
TEST_P(TempDirTest, TempThenTmpThenTmpdirThenSlashTmp) {
  testing::FakeOs os;
  os.env = GetParam().env;
  EXPECT_EQ(ToUtf8(TempDir(os)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Environment, TempDirTest,
    ::testing::Values(TempCase{{{"TEMP", "/t/temp"}, {"TMP", "/t/tmp"}, {"TMPDIR", "/t/tmpdir"}},
                               "/t/temp"},
                      TempCase{{{"TEMP", ""}, {"TMP", "/t/tmp"}}, "/t/tmp"},
                      TempCase{{{"TMP", "/t/tmp"}, {"TMPDIR", "/t/tmpdir"}}, "/t/tmp"},
                      TempCase{{{"TEMP", ""}, {"TMP", ""}, {"TMPDIR", "/t/tmpdir"}}, "/t/tmpdir"},
                      TempCase{{{"TMPDIR", "/t/tmpdir"}}, "/t/tmpdir"}, TempCase{{}, "/tmp"},
                      TempCase{{{"TEMP", ""}, {"TMP", ""}, {"TMPDIR", ""}}, "/tmp"},
                      // Nothing is appended or removed.
                      TempCase{{{"TEMP", "/t/temp/"}}, "/t/temp/"},
                      TempCase{{{"TEMP", "C:\\Temp\\"}}, "C:\\Temp\\"}),
    // Named after the variables set, "Empty" for one set to the empty text.
    [](const ::testing::TestParamInfo<TempCase>& info) {
      // For example, {TEMP: "", TMP: "/t/tmp"} gives EmptyTempTmp_1. The map iterates
      // alphabetically, and the index keeps names unique, since the last two cases both give Temp.
      std::string name;
      for (const auto& [variable, value] : info.param.env) {
        name += (value.empty() ? "Empty" : "") + std::string(1, variable[0]) +
                ToLowerAscii(variable.substr(1));
      }
      return (name.empty() ? "Nothing" : name) + "_" + std::to_string(info.index);
    });

TEST(TempDir, EnvironmentIsReadAnewAtEveryCall) {
  testing::FakeOs os;
  os.env["TMP"] = "/first";
  EXPECT_EQ(TempDir(os), u"/first");
  // TEMP, set after the first call, outranks TMP, so the second call sees it.
  os.env["TEMP"] = "/second";
  EXPECT_EQ(TempDir(os), u"/second");
}

class ManualLanguageTest : public ManualTest, public ::testing::WithParamInterface<const char*> {};

// TEMP is the parent passed to PrivateDirectory, and the copy is a regular file with mode 0600.
TEST_P(ManualLanguageTest, CopiesTheCurrentManualIntoThePrivateFolderAndOpensIt) {
  state.localization.CurrentManual = FromUtf8(GetParam());
  OpenManual(state, platform);
  EXPECT_EQ(os.privateDirs, std::vector<std::string>{temp});
  EXPECT_EQ(os.log, std::vector<std::string>{"open " + ManualPath()});
  EXPECT_EQ(ReadFile(ManualPath()), entryBytes[std::string(GetParam()) + ".pdf"]);
  const mode_t mode = ModeOf(ManualPath());
  EXPECT_TRUE(S_ISREG(mode));
  EXPECT_EQ(mode & 07777, 0600u);
  // Nothing lands in the shared temporary directory itself.
  EXPECT_FALSE(fs::exists(temp + "/Anleitung.PDF"));
}

INSTANTIATE_TEST_SUITE_P(Manuals, ManualLanguageTest,
                         ::testing::Values("Deutsch", "English", "Czech"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

// The second opening asks for the folder again rather than remembering it, and overwrites the copy
// with the English manual at the same path.
TEST_F(ManualTest, EachOpeningWritesTheManualOfThatMomentIntoTheSameFolder) {
  OpenManual(state, platform);
  state.localization.CurrentManual = u"English";
  OpenManual(state, platform);
  EXPECT_EQ(os.privateDirs, (std::vector<std::string>{temp, temp}))
      << "the folder is looked up at every use";
  EXPECT_EQ(os.opened, (std::vector<std::string>{ManualPath(), ManualPath()}));
  EXPECT_EQ(ReadFile(ManualPath()), entryBytes["English.pdf"]);
}

// A symbolic link at the manual's path points to a file outside. Opening must leave that file
// untouched and put a regular file in the link's place.
TEST_F(ManualTest, APlantedLinkIsReplacedNotFollowed) {
  const std::string victim = temp + "/victim";
  std::ofstream(victim) << "precious";
  ASSERT_EQ(symlink(victim.c_str(), ManualPath().c_str()), 0);
  OpenManual(state, platform);
  EXPECT_EQ(ReadFile(victim), BytesOf("precious"));
  EXPECT_TRUE(S_ISREG(ModeOf(ManualPath())));
  EXPECT_EQ(ReadFile(ManualPath()), entryBytes["Deutsch.pdf"]);
  EXPECT_EQ(os.opened, std::vector<std::string>{ManualPath()});
}

TEST_F(ManualTest, FailedCopyOpensNothingEvenWhenAnEarlierCopyIsThere) {
  OpenManual(state, platform);
  ASSERT_EQ(os.opened.size(), 1u);
  // The archive holds no Klingon.pdf, so this copy fails.
  state.localization.CurrentManual = u"Klingon";
  OpenManual(state, platform);
  EXPECT_EQ(os.opened.size(), 1u);
  // The copy goes to a new file that is renamed into place, so the earlier
  // manual stays whole.
  EXPECT_EQ(ReadFile(ManualPath()), entryBytes["Deutsch.pdf"]);
}

// When the folder cannot be made, nothing is written into the temporary directory or the root, and
// nothing opens. The next call asks for the folder again and succeeds.
TEST_F(ManualTest, FolderThatCannotBeMadeOpensNothingAndIsTriedAgain) {
  os.privateDirToMake.clear();
  OpenManual(state, platform);
  EXPECT_TRUE(os.opened.empty());
  EXPECT_FALSE(fs::exists(ManualPath()));
  EXPECT_FALSE(fs::exists(temp + "/Anleitung.PDF"));
  EXPECT_FALSE(fs::exists("/Anleitung.PDF"));

  os.privateDirToMake = privateDir;
  OpenManual(state, platform);
  EXPECT_EQ(os.privateDirs.size(), 2u);
  EXPECT_EQ(os.opened, std::vector<std::string>{ManualPath()});
}

// Once TEMP and TMP are gone, TMPDIR is the parent; with no variable at all, /tmp is.
TEST_F(ManualTest, WithNeitherTempNorTmpTheFolderGoesIntoTmpdir) {
  os.env.clear();
  os.env["TMPDIR"] = temp;
  OpenManual(state, platform);
  EXPECT_EQ(os.privateDirs, std::vector<std::string>{temp});
  os.env.clear();
  OpenManual(state, platform);
  EXPECT_EQ(os.privateDirs.back(), "/tmp");
}

// DataPath may be a plain directory ending in a slash; the manual file there has its extension in
// capitals.
TEST_F(ManualTest, ManualFromAPlainFolder) {
  const std::string source = temp + "/src/";
  fs::create_directory(source);
  std::ofstream(source + "Deutsch.PDF", std::ios::binary) << "plain file manual";
  state.resources.DataPath = FromUtf8(source);
  OpenManual(state, platform);
  EXPECT_EQ(ReadFile(ManualPath()), BytesOf("plain file manual"));
  EXPECT_EQ(os.opened, std::vector<std::string>{ManualPath()});
}

TEST_F(ManualTest, InstallerRunsBetweenTheNoticesAndTheProgramEnds) {
  bool executableWhenRun = false;
  std::optional<Bytes> bytesWhenRun;
  // onRun inspects the installer at the moment it runs, so the check covers the file as it was
  // then: a regular file with mode 0700 and its bytes whole.
  os.onRun = [&](const std::string& path) {
    executableWhenRun = (ModeOf(path) & 07777) == 0700 && S_ISREG(ModeOf(path));
    bytesWhenRun = ReadFile(path);
  };
  // InstallAudioLibrary is expected never to return, ending instead by throwing ProgramEnded with
  // status 0.
  try {
    InstallAudioLibrary(state, platform);
    FAIL() << "the installer task returned";
  } catch (const ProgramEnded& end) {
    EXPECT_EQ(end.status, 0);
  }
  EXPECT_EQ(os.log, (std::vector<std::string>{
                        "open " + ManualPath(), std::string("notice ") + kFirstNotice,
                        "run " + InstallerPath(), std::string("notice ") + kSecondNotice}));
  EXPECT_EQ(os.madeExecutable, std::vector<std::string>{InstallerPath()});
  EXPECT_TRUE(executableWhenRun);
  EXPECT_EQ(bytesWhenRun, entryBytes["oalinst.exe"]);
  // The manual copy stays in place beside the installer.
  EXPECT_EQ(ReadFile(ManualPath()), entryBytes["Deutsch.pdf"]);
  // Once for the manual, once for the installer.
  EXPECT_EQ(os.privateDirs, (std::vector<std::string>{temp, temp}));
}

TEST_F(ManualTest, InstallerThatWasNotCopiedIsNotRun) {
  // A stale installer from somewhere else stands under the name.
  std::ofstream(InstallerPath()) << "stale";
  // This archive lacks oalinst.exe, so the stale file must not be run, yet the manual still opens
  // and both notices still show.
  std::vector<std::pair<std::string, Bytes>> entries = {{"Deutsch.pdf", BytesOf("%PDF")}};
  const auto table = fake.streams.ReadAllBytes(u"ZIP::Incbin::RB5.ZIP//translation.ini");
  if (table) entries.emplace_back("translation.ini", *table);
  const Bytes noInstaller = MakeStoredZip(entries);
  fake.streams.RegisterIncbin(u"N.ZIP", noInstaller.data(), noInstaller.size());
  state.resources.DataPath = u"ZIP::Incbin::N.ZIP//";
  EXPECT_THROW(InstallAudioLibrary(state, platform), ProgramEnded);
  EXPECT_TRUE(os.ran.empty());
  EXPECT_EQ(os.notices, (std::vector<std::string>{kFirstNotice, kSecondNotice}));
  EXPECT_EQ(os.opened, std::vector<std::string>{ManualPath()});
}

TEST_F(ManualTest, WithoutAPrivateFolderNothingIsOpenedOrRun) {
  // Both notices still show, but nothing is opened, run or written into the folder.
  os.privateDirToMake.clear();
  EXPECT_THROW(InstallAudioLibrary(state, platform), ProgramEnded);
  EXPECT_TRUE(os.opened.empty());
  EXPECT_TRUE(os.ran.empty());
  EXPECT_TRUE(os.madeExecutable.empty());
  EXPECT_EQ(os.notices, (std::vector<std::string>{kFirstNotice, kSecondNotice}));
  EXPECT_TRUE(fs::is_empty(privateDir));
}

TEST_F(ManualTest, InstallerFromTheProgramsArchive) {
  // Uses the program's own archive; the ASSERT makes sure it holds an installer before the copy is
  // compared.
  state.resources.DataPath = u"ZIP::Incbin::RB5.ZIP//";
  const auto archived = fake.streams.ReadAllBytes(u"ZIP::Incbin::RB5.ZIP//oalinst.exe");
  ASSERT_TRUE(archived.has_value());
  EXPECT_THROW(InstallAudioLibrary(state, platform), ProgramEnded);
  EXPECT_EQ(os.ran, std::vector<std::string>{InstallerPath()});
  EXPECT_EQ(ReadFile(InstallerPath()), *archived);
}

// The operating system as FakeOs records it, with the real private folder of
// the desktop services.
class RealFolderOs : public LoggingOs {
 public:
  PosixOs real;
  // The LoggingOs call still records the request, but the folder returned comes from PosixOs and
  // the fake's answer is ignored.
  Text PrivateDirectory(const Text& parent) override {
    LoggingOs::PrivateDirectory(parent);
    return real.PrivateDirectory(parent);
  }
};

class ManualFolderTest : public ManualTest {
 protected:
  // The folder PosixOs is expected to make under TEMP, one per effective user ID.
  std::string OwnFolder() const { return temp + "/tralindo-" + std::to_string(geteuid()); }
  RealFolderOs realOs;
  Platform realPlatform{fake.canvas, fake.display, fake.input, fake.clock, fake.console,
                        fake.random, realOs,       fake.audio, fake.al,    fake.streams};
};

// After the folder is deleted, the next opening makes it again with mode 0700 and writes the
// English manual into it.
TEST_F(ManualFolderTest, AFolderRemovedWhileRunningIsMadeAgainAndTheManualOpens) {
  realOs.env["TEMP"] = temp;
  OpenManual(state, realPlatform);
  const std::string manual = OwnFolder() + "/Anleitung.PDF";
  ASSERT_EQ(realOs.opened, std::vector<std::string>{manual});
  // A cleaner of the temporary directory removes the folder.
  fs::remove_all(OwnFolder());
  state.localization.CurrentManual = u"English";
  OpenManual(state, realPlatform);
  EXPECT_EQ(realOs.opened, (std::vector<std::string>{manual, manual}));
  EXPECT_EQ(ReadFile(manual), entryBytes["English.pdf"]);
  EXPECT_EQ(ModeOf(OwnFolder()) & 07777, 0700u);
}

// Three fresh RealFolderOs objects, each standing for a separate run, all land in the same folder,
// and no other folder appears beside the fixture's own.
TEST_F(ManualFolderTest, EveryRunUsesTheSameFolder) {
  realOs.env["TEMP"] = temp;
  for (int run = 0; run < 3; ++run) {
    RealFolderOs runOs;
    runOs.env["TEMP"] = temp;
    Platform runPlatform{fake.canvas, fake.display, fake.input, fake.clock, fake.console,
                         fake.random, runOs,        fake.audio, fake.al,    fake.streams};
    OpenManual(state, runPlatform);
    EXPECT_EQ(runOs.opened, std::vector<std::string>{OwnFolder() + "/Anleitung.PDF"});
  }
  // The fixture's own folder, and the one folder of all runs.
  std::vector<std::string> entries;
  for (const auto& entry : fs::directory_iterator(temp)) {
    entries.push_back(entry.path().filename().string());
  }
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"own", "tralindo-" + std::to_string(geteuid())}));
}

// The installer is copied into the same per-user folder and run from there.
TEST_F(ManualFolderTest, InstallerGoesIntoTheSameFolder) {
  realOs.env["TEMP"] = temp;
  EXPECT_THROW(InstallAudioLibrary(state, realPlatform), ProgramEnded);
  EXPECT_EQ(realOs.ran, std::vector<std::string>{OwnFolder() + "/oalinst.exe"});
  EXPECT_EQ(ReadFile(OwnFolder() + "/oalinst.exe"), entryBytes["oalinst.exe"]);
}

}  // namespace
}  // namespace tralindo
