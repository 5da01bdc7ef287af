// A program state and fake platform ready for drawing the exercise screen
// into the real back buffer: tables allocated and filled, the embedded
// archive registered as the data path, the 12- and 20-pixel fonts loaded,
// alpha blending on. Helpers read and compare pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/embedded_archive.h"
#include "platform/font.h"
#include "platform/image.h"
#include "platform/platform.h"
#include "support/fakes.h"
#include "trainer/language.h"
#include "trainer/note_tables.h"
#include "trainer/program_state.h"

namespace tralindo::testing {

inline const Text kArchivePath = u"ZIP::Incbin::RB5.ZIP//";

// A solid, opaque picture of one colour.
inline std::shared_ptr<Image> SolidImage(int width, int height, int r, int g, int b) {
  const uint32_t pixel = 0xFF000000u | Rgb(r, g, b);
  return std::make_shared<Image>(width, height,
                                 std::vector<uint32_t>(static_cast<size_t>(width * height), pixel));
}

// Colour triple for readable failure messages.
inline std::string ColourName(uint32_t rgb) {
  return "(" + std::to_string((rgb >> 16) & 0xFF) + ", " + std::to_string((rgb >> 8) & 0xFF) +
         ", " + std::to_string(rgb & 0xFF) + ")";
}

// Number of pixels of exactly this colour in the rectangle [x0, x1] x [y0, y1].
inline int CountColour(const Canvas& canvas, int x0, int y0, int x1, int y1, uint32_t rgb) {
  int n = 0;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      if (canvas.PixelAt(x, y) == rgb) ++n;
    }
  }
  return n;
}

// The pixels of exactly this colour inside the rectangle, as a mask.
inline std::vector<bool> ColourMask(const Canvas& canvas, int x0, int y0, int x1, int y1,
                                    uint32_t rgb) {
  std::vector<bool> mask;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) mask.push_back(canvas.PixelAt(x, y) == rgb);
  }
  return mask;
}

inline int CountTrue(const std::vector<bool>& mask) {
  int n = 0;
  for (bool b : mask) n += b ? 1 : 0;
  return n;
}

struct ScreenFixture : public ::testing::Test {
  void SetUp() override {
    fake.streams.RegisterIncbin(u"RB5.ZIP", EmbeddedArchiveData(), EmbeddedArchiveSize());
    AllocateStartupTables(state);
    AllocateAnalysisTables(state);
    InitNoteTables(state);
    state.resources.DataPath = kArchivePath;
    state.resources.SmallFont = LoadFontFromUrl(fake.streams, kArchivePath + u"arial.ttf", 12, 0);
    state.resources.ButtonFont = LoadFontFromUrl(fake.streams, kArchivePath + u"arial.ttf", 20, 0);
    state.lesson.ToneCount = 2;
    state.lesson.MaxInterval = 0;
    state.lesson.LessonTotal = 9;
    state.lesson.LessonRemaining = 9;
    state.detection.DeviationTrail.assign(21, 999);
    state.voice.RangeSliderX = 192;
    fake.canvas.SetBlendMode(3);
    fake.canvas.SetClearColour(109, 184, 203);
    fake.canvas.ClearBackBuffer();
  }

  // A fresh back buffer prepared like the one under test, for drawing what a
  // part of the screen must look like.
  std::unique_ptr<Canvas> ReferenceCanvas() const {
    auto canvas = std::make_unique<Canvas>();
    canvas->SetBlendMode(3);
    canvas->SetClearColour(109, 184, 203);
    canvas->ClearBackBuffer();
    return canvas;
  }

  uint32_t Px(int x, int y) const { return fake.canvas.PixelAt(x, y); }

  // The program's translation over this state and the fake platform.
  Translator Translation() { return TranslatorOf(state, platform); }

  FakePlatform fake;
  Platform& platform = fake.platform;
  Canvas& canvas = fake.canvas;
  ProgramState state;
};

// Expects the two buffers to agree on every pixel of the rectangle; reports
// the first few differences.
inline void ExpectSameRegion(const Canvas& actual, const Canvas& expected, int x0, int y0, int x1,
                             int y1) {
  int differences = 0;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      if (actual.PixelAt(x, y) != expected.PixelAt(x, y)) {
        if (++differences <= 5) {
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") is "
                        << ColourName(actual.PixelAt(x, y)) << ", expected "
                        << ColourName(expected.PixelAt(x, y));
        }
      }
    }
  }
  EXPECT_EQ(differences, 0);
}

}  // namespace tralindo::testing
