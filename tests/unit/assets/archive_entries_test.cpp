// The archive built into the program holds every entry by the name the
// program asks for, read through the program's own stream layer: the bytes
// are those of the file in assets/, the pictures decode to their sizes and
// the translation table reads as text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/embedded_archive.h"
#include "platform/image.h"
#include "platform/stream_layer.h"
#include "platform/text.h"
#include "support/source_files.h"

namespace tralindo {
namespace {

const Text kDataPath = u"ZIP::Incbin::RB5.ZIP//";

std::vector<uint8_t> ReadAsset(const std::string& name) {
  return testing::ReadSourceFile(std::filesystem::path("assets") / name);
}

// A name as the program asks for it, and the file in assets/ it must find.
struct Wanted {
  std::string asked;
  std::string stored;
};

std::vector<Wanted> WantedEntries() {
  std::vector<Wanted> wanted;
  for (int i = 0; i <= 36; ++i) {
    wanted.push_back({"piano" + std::to_string(i) + ".ogg", "Piano" + std::to_string(i) + ".ogg"});
  }
  wanted.push_back({"translation.ini", "Translation.Ini"});
  for (const char* picture : {"ButtonN.png", "Regler.png", "Scala.png", "Hinter.png", "Land.png",
                              "TitelE.png", "PfeilAb.png", "PfeilAuf.png"}) {
    wanted.push_back({picture, picture});
  }
  for (const char* manual : {"Deutsch", "English", "Czech"}) {
    wanted.push_back({std::string(manual) + ".PDF", std::string(manual) + ".pdf"});
  }
  wanted.push_back({"oalinst.exe", "oalinst.exe"});
  wanted.push_back({"arial.ttf", "arial.ttf"});
  wanted.push_back({"trebuc.ttf", "trebuc.ttf"});
  return wanted;
}

class ArchiveEntriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    streams_.RegisterIncbin(u"RB5.ZIP", EmbeddedArchiveData(), EmbeddedArchiveSize());
  }
  StreamLayer streams_;
};

TEST_F(ArchiveEntriesTest, EveryEntryOpensByTheProgramsNameAndHoldsItsFile) {
  for (const Wanted& w : WantedEntries()) {
    const std::optional<std::vector<uint8_t>> bytes =
        streams_.ReadAllBytes(kDataPath + FromUtf8(w.asked));
    ASSERT_TRUE(bytes.has_value()) << w.asked << " does not open";
    const std::vector<uint8_t> file = ReadAsset(w.stored);
    ASSERT_FALSE(file.empty()) << "assets/" << w.stored << " missing";
    // Equal bytes also show that "piano1.ogg" did not open "Piano10.ogg".
    EXPECT_TRUE(*bytes == file) << w.asked << " differs from assets/" << w.stored;
  }
}

struct PictureSize {
  const char* name;
  int width;
  int height;
};

TEST_F(ArchiveEntriesTest, EveryPictureDecodesToItsExactSizeWithAlpha) {
  const PictureSize pictures[] = {
      {"ButtonN.png", 126, 69}, {"Regler.png", 16, 36},   {"Scala.png", 600, 6},
      {"Hinter.png", 615, 629}, {"Land.png", 40, 40},     {"TitelE.png", 328, 115},
      {"PfeilAb.png", 79, 52},  {"PfeilAuf.png", 81, 43},
  };
  for (const PictureSize& p : pictures) {
    const std::optional<std::vector<uint8_t>> bytes =
        streams_.ReadAllBytes(kDataPath + FromUtf8(p.name));
    ASSERT_TRUE(bytes.has_value()) << p.name;
    const std::shared_ptr<Image> image = DecodePng(*bytes);
    ASSERT_NE(image, nullptr) << p.name << " is no PNG";
    EXPECT_EQ(image->Width(), p.width) << p.name;
    EXPECT_EQ(image->Height(), p.height) << p.name;
    // Drawn over other things, each picture uses its alpha channel somewhere
    // (rounded corners, shapes on a clear ground), and a failed rendering
    // would leave it blank.
    bool someClear = false;
    bool someVisible = false;
    for (uint32_t pixel : image->Pixels()) {
      const uint32_t alpha = pixel >> 24;
      someClear = someClear || alpha < 255;
      someVisible = someVisible || alpha >= 128;
    }
    EXPECT_TRUE(someClear) << p.name << " has no transparency";
    EXPECT_TRUE(someVisible) << p.name << " is blank";
  }
}

TEST_F(ArchiveEntriesTest, TranslationTableReadsAsTextWithoutItsMark) {
  const Text text = streams_.LoadWholeText(kDataPath + u"translation.ini");
  EXPECT_EQ(text.substr(0, 11), u"[Deutsch]\r\n");
  EXPECT_NE(text.find(u"\r\n61=große|Sekunde\r\n"), Text::npos);
  EXPECT_NE(text.find(u"\r\n[Czech]\r\n"), Text::npos);
}

TEST_F(ArchiveEntriesTest, InstallerIsAShellScript) {
  const std::optional<std::vector<uint8_t>> bytes =
      streams_.ReadAllBytes(kDataPath + u"oalinst.exe");
  ASSERT_TRUE(bytes.has_value());
  const std::string head(bytes->begin(), bytes->begin() + std::min<size_t>(bytes->size(), 10));
  EXPECT_EQ(head, "#!/bin/sh\n");
}

TEST_F(ArchiveEntriesTest, ManualsArePdfDocuments) {
  for (const char* manual : {"Deutsch.PDF", "English.PDF", "Czech.PDF"}) {
    const std::optional<std::vector<uint8_t>> bytes =
        streams_.ReadAllBytes(kDataPath + FromUtf8(manual));
    ASSERT_TRUE(bytes.has_value()) << manual;
    const std::string head(bytes->begin(), bytes->begin() + std::min<size_t>(bytes->size(), 5));
    EXPECT_EQ(head, "%PDF-") << manual;
    const std::string all(bytes->begin(), bytes->end());
    EXPECT_NE(all.rfind("%%EOF"), std::string::npos) << manual << " is cut short";
  }
}

TEST_F(ArchiveEntriesTest, ArchiveStaysSmall) {
  EXPECT_LT(EmbeddedArchiveSize(), 10u * 1024 * 1024);
}

}  // namespace
}  // namespace tralindo
