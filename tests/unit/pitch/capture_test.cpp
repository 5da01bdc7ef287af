/*
 * Checks the capture path of the pitch detector against a scripted audio device. It covers opening
 * the capture device, reading waiting frames into the end of the sample window, shifting older
 * samples toward its start, running the analysis after every capture, and the reset and report
 * calls that query the device and write console lines. Each test builds a detection state as
 * start-up does, queues signed 16-bit frames on the fake device, calls the function under test and
 * compares the window, counters, recorded calls and console lines. Frames carry running numbers,
 * so a window entry shows which frame put it there.
 */
#include "pitch/capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "pitch/detection_state.h"
#include "support/fakes.h"

namespace tralindo {
namespace {

// The analysed window length. Entries from kN onward lie outside the analysis, and the tests check
// that Window(kN) stays zero to show that captures never write past the analysed part.
constexpr int32_t kN = DetectionState::FftSize;

// A detection state prepared as start-up leaves it, with the scripted capture
// device opened.
struct CaptureFixture {
  testing::FakePlatform fake;
  DetectionState detection;
  // Tables and buffers are allocated before the device is opened. The window starts all zero, so
  // any entry no capture has reached still reads 0.
  CaptureFixture() {
    AllocateDetectionTables(detection);
    AllocateAnalysisBuffers(detection);
    OpenCaptureDevice(detection, fake.al);
  }
  // Reads one window entry; indexes at kN and beyond are valid because the window array is longer
  // than kN.
  float Window(int32_t i) const { return detection.SampleWindow[static_cast<size_t>(i)]; }
  // Frames numbered from `first` upward, so a test can tell which entered.
  void Queue(int32_t count, int32_t first = 0) {
    // Numbers wrap at 30,000 so that each one stays a positive int16. A frame numbered n enters
    // the window as n + 32,768.
    for (int32_t i = 0; i < count; ++i)
      fake.al.pending.push_back(static_cast<int16_t>((first + i) % 30000));
  }
};

TEST(OpenCaptureDevice, OpensTheDefaultDeviceAtTheCaptureFormat) {
  testing::FakePlatform fake;
  DetectionState detection;
  // A return of 1 means the device opened, and the handle the fake hands out is stored; exactly
  // one device call is recorded.
  EXPECT_EQ(OpenCaptureDevice(detection, fake.al), 1);
  EXPECT_EQ(detection.CaptureDevice, fake.al.capture());
  ASSERT_EQ(fake.al.calls.size(), 1u);
  EXPECT_EQ(fake.al.calls[0], "alcCaptureOpenDevice 44100 4353 441000");
}

TEST(OpenCaptureDevice, ReportsADeviceThatDoesNotOpen) {
  testing::FakePlatform fake;
  // With no capture device available, the call returns 0 and leaves the handle null.
  fake.al.captureAvailable = false;
  DetectionState detection;
  EXPECT_EQ(OpenCaptureDevice(detection, fake.al), 0);
  EXPECT_EQ(detection.CaptureDevice, nullptr);
}

TEST(CaptureAudio, FramesEnterAsUnsignedValues) {
  CaptureFixture f;
  // Signed frames are offset by 32,768: 0 becomes 32,768, 0x7FFF becomes 65,535, 0x8000 (-32,768)
  // becomes 0 and 0xFFFF (-1) becomes 32,767. Of the eight frames read, only the first four enter,
  // at the end of the window.
  const int16_t frames[8] = {
      0x0000, 0x7FFF, static_cast<int16_t>(0x8000), static_cast<int16_t>(0xFFFF), 1, 2, 3, 4};
  for (int16_t v : frames) f.fake.al.pending.push_back(v);
  CaptureAudio(f.detection, f.fake.al);
  EXPECT_EQ(f.detection.NewSamples, 4);
  EXPECT_EQ(f.Window(kN - 4), 32768.0f);
  EXPECT_EQ(f.Window(kN - 3), 65535.0f);
  EXPECT_EQ(f.Window(kN - 2), 0.0f);
  EXPECT_EQ(f.Window(kN - 1), 32767.0f);
  EXPECT_EQ(f.Window(kN), 0.0f);
}

struct DrainCase {
  std::string name;
  int32_t waiting;                // frames waiting at the first query
  std::vector<int32_t> arriving;  // frames that arrive before the 2nd, 3rd, ... query
  std::vector<int32_t> reads;     // frames asked for by each read
  // Half the last read, rounded down.
  int32_t newSamples;
};

void PrintTo(const DrainCase& c, std::ostream* os) { *os << c.name; }

class DrainTest : public ::testing::TestWithParam<DrainCase> {};

TEST_P(DrainTest, ReadsAtMostThirtyThousandAndKeepsTheFirstHalf) {
  const DrainCase& c = GetParam();
  CaptureFixture f;
  f.Queue(c.waiting);
  int32_t queries = 0;
  int32_t next = c.waiting;
  // Runs at every query of the waiting count. Before the second and later queries it queues the
  // next entry of `arriving`, numbered on from the frames already queued, so the drain sees frames
  // arrive part-way through.
  f.fake.al.onQuery = [&] {
    if (queries > 0 && static_cast<size_t>(queries - 1) < c.arriving.size()) {
      const int32_t count = c.arriving[static_cast<size_t>(queries - 1)];
      f.Queue(count, next);
      next += count;
    }
    ++queries;
  };
  CaptureAudio(f.detection, f.fake.al);
  EXPECT_EQ(f.fake.al.reads, c.reads);
  EXPECT_EQ(f.detection.NewSamples, c.newSamples);
  // The last read's first half ends the window: frame numbers continue from
  // the frames thrown away before it.
  int32_t discarded = 0;
  // Every read but the last is thrown away, so their total is the number of the first frame that
  // enters. In FramesArriveDuringTheDrain the reads are 30,000 and 5,001, so frames numbered
  // 30,000 % 30,000 = 0 through 2,499 enter.
  for (size_t i = 0; i + 1 < c.reads.size(); ++i) discarded += c.reads[i];
  for (int32_t i = 0; i < c.newSamples; ++i) {
    const int32_t frame = (discarded + i) % 30000;
    ASSERT_EQ(f.Window(kN - c.newSamples + i), static_cast<float>(frame + 32768)) << i;
  }
  // The entry just before the new samples stays zero, so nothing from a discarded read entered.
  EXPECT_EQ(f.Window(kN - c.newSamples - 1), 0.0f);
  EXPECT_EQ(f.Window(kN), 0.0f);
}

// Each read takes at most 30,000 frames. When more than 30,000 wait at the first query,
// 30,000-frame reads repeat while 30,000 or more are still waiting, and a final read takes the
// rest. Only that final read's first half enters: 8,821 gives 4,410, and 1 gives 0. In
// ArrivalsKeepTheDrainGoing, 40,000 wait and 30,000 are read; then 10,000 + 20,000 = 30,000 wait
// and are read; the last 100 give 50 samples.
INSTANTIATE_TEST_SUITE_P(
    Counts, DrainTest,
    ::testing::Values(
        DrainCase{"Nothing", 0, {}, {0}, 0}, DrainCase{"OneFrame", 1, {}, {1}, 0},
        DrainCase{"OddRead", 8821, {}, {8821}, 4410},
        DrainCase{"ExactlyThirtyThousand", 30000, {}, {30000}, 15000},
        DrainCase{"ThirtyThousandAndOne", 30001, {}, {30000, 1}, 0},
        DrainCase{"FramesArriveDuringTheDrain", 30001, {5000}, {30000, 5001}, 2500},
        DrainCase{"NearlyTwoPieces", 59999, {}, {30000, 29999}, 14999},
        // After a drain exactly 30,000 wait: they are thrown away as well.
        DrainCase{"ThirtyThousandAfterADrain", 60000, {}, {30000, 30000, 0}, 0},
        DrainCase{"ArrivalsKeepTheDrainGoing", 40000, {20000, 100}, {30000, 30000, 100}, 50}),
    [](const ::testing::TestParamInfo<DrainCase>& info) { return info.param.name; });

TEST(CaptureAudio, OneReadAfterAResetFillsTheEndOfTheWindow) {
  CaptureFixture f;
  std::fill(f.detection.SampleWindow.begin(), f.detection.SampleWindow.begin() + kN, 5.0f);
  // The reset clears the 5.0 fill. The 4,410 entering samples then fill entries 32,768 - 4,410 =
  // 28,358 through 32,767, numbered from 0.
  ResetDetection(f.detection, f.fake.al, f.fake.console);
  f.Queue(8820);
  CaptureAudio(f.detection, f.fake.al);
  for (int32_t i = 0; i <= 28357; ++i) ASSERT_EQ(f.Window(i), 0.0f) << i;
  for (int32_t i = 28358; i <= 32767; ++i)
    ASSERT_EQ(f.Window(i), static_cast<float>(i - 28358 + 32768)) << i;
  EXPECT_EQ(f.Window(kN), 0.0f);
}

TEST(CaptureAudio, ConsecutiveReadsShiftTheWindow) {
  CaptureFixture f;
  f.Queue(8, 100);  // frames 100..107: 100..103 enter
  CaptureAudio(f.detection, f.fake.al);
  f.Queue(5, 200);  // frames 200..204: 200..201 enter
  CaptureAudio(f.detection, f.fake.al);
  const float expected[6] = {100, 101, 102, 103, 200, 201};
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(f.Window(kN - 6 + i), expected[i] + 32768.0f) << i;
  EXPECT_EQ(f.Window(kN - 7), 0.0f);
  EXPECT_EQ(f.Window(kN), 0.0f);
  // Once more than a window has arrived, only the newest samples remain.
  for (int32_t k = 0; k < 8; ++k) {
    // Each piece adds 4,410 samples, and eight pieces give 35,280, which is 2,512 more than the
    // 32,768 entries. The six older samples are gone, and so are the first 2,512 samples of the
    // first piece.
    f.Queue(8820, k * 10);
    CaptureAudio(f.detection, f.fake.al);
    ASSERT_EQ(f.Window(kN), 0.0f);
  }
  // The last piece, k = 7, is numbered from 70 and fills the final 4,410 entries.
  EXPECT_EQ(f.Window(kN - 1), static_cast<float>(70 + 4409 + 32768));
  EXPECT_EQ(f.Window(kN - 4410), static_cast<float>(70 + 32768));
  // The oldest 1,898 entries are the end of the first of those pieces.
  EXPECT_EQ(f.Window(0), static_cast<float>(4410 - 1898 + 32768));
  EXPECT_EQ(f.Window(1897), static_cast<float>(4409 + 32768));
  EXPECT_EQ(f.Window(1898), static_cast<float>(10 + 32768));
}

TEST(CaptureAudio, AnalysesTheWindowAfterEveryCapture) {
  CaptureFixture f;
  // A 440 Hz tone: 4,410 samples hold 44 whole periods, so the halves of
  // consecutive reads join up without a jump.
  auto queueTone = [&f] {
    for (int32_t t = 0; t < 8820; ++t) {
      f.fake.al.pending.push_back(static_cast<int16_t>(
          std::lround(1000.0 * std::sin(6.283185307179586 * 440.0 * t / 44100.0))));
    }
  };
  f.detection.FrequencyHistory[100] = 33.0f;
  CaptureAudio(f.detection, f.fake.al);  // nothing waiting: analysed all the same
  // Each analysis moves the history one place toward entry 0 and writes the newest result at entry
  // 100; an empty window gives 0.
  EXPECT_EQ(f.detection.FrequencyHistory[99], 33.0f);
  EXPECT_EQ(f.detection.FrequencyHistory[100], 0.0f);
  // After seven reads, 30,870 tone samples sit behind leading zeros. The eighth read brings the
  // total to 35,280, which fills the whole 32,768-entry window with tone.
  for (int32_t k = 0; k < 7; ++k) {
    queueTone();
    CaptureAudio(f.detection, f.fake.al);
    // A partly filled window is a step: strongest in bin 1, recorded as 1 Hz.
    ASSERT_EQ(f.detection.FrequencyHistory[100], 1.0f) << k;
  }
  queueTone();
  CaptureAudio(f.detection, f.fake.al);
  EXPECT_EQ(f.detection.FrequencyHistory[100], 440.0f);
}

TEST(ResetDetection, WritesFourLinesAndClearsTheDetectionState) {
  CaptureFixture f;
  f.Queue(1234);
  auto& d = f.detection;
  // 33,001 entries are filled, past kN, to show that the reset clears beyond the analysed part.
  std::fill(d.SampleWindow.begin(), d.SampleWindow.begin() + 33001, 7.0f);
  std::fill(d.PitchClassTallies.begin(), d.PitchClassTallies.end(), 4);
  std::fill(d.DeviationTrail.begin(), d.DeviationTrail.end(), -12);
  d.FrequencyHistory[100] = 440.0f;
  int32_t queries = 0;
  // The first query reports 1,234 waiting. The hook adds ten frames before the second query, which
  // reports 1,244.
  f.fake.al.onQuery = [&] {
    // Frames keep arriving between the two queries.
    if (queries++ == 1) f.Queue(10);
  };

  ResetDetection(f.detection, f.fake.al, f.fake.console);

  const std::string handle = std::to_string(reinterpret_cast<intptr_t>(f.fake.al.capture()));
  const std::vector<std::string> expected = {
      "bericht-zeiger: " + handle + " 786", "berichte einen buffer mit 1234",
      "zeiger: " + handle + " 786", "l\xC3\xB6sche einen buffer mit 1244"};
  // The first pair of lines is what ReportCaptureState writes. The second pair shows the handle
  // again and the count from the second query.
  EXPECT_EQ(f.fake.console.lines, expected);
  // The reset reads no frames: all 1,244 stay waiting, and CapturedCount keeps the second query's
  // count.
  EXPECT_TRUE(f.fake.al.reads.empty());
  EXPECT_EQ(f.fake.al.pending.size(), 1244u);
  EXPECT_EQ(f.detection.CapturedCount, 1244);
  EXPECT_EQ(std::count(d.SampleWindow.begin(), d.SampleWindow.begin() + 33001, 0.0f), 33001);
  EXPECT_EQ(d.PitchClassTallies, std::vector<int32_t>(12, 0));
  // All 21 trail entries are set to 999 rather than 0, while the frequency history is left as it
  // was.
  EXPECT_EQ(d.DeviationTrail, std::vector<int32_t>(21, 999));
  EXPECT_EQ(d.FrequencyHistory[100], 440.0f);
}

TEST(ReportCaptureState, WritesTheHandleAndTheWaitingCount) {
  CaptureFixture f;
  f.Queue(5);
  // Writes two lines, with the handle printed as the pointer's integer value, and stores the
  // waiting count without reading any frames.
  ReportCaptureState(f.detection, f.fake.al, f.fake.console);
  const std::string handle = std::to_string(reinterpret_cast<intptr_t>(f.fake.al.capture()));
  EXPECT_EQ(f.fake.console.lines, (std::vector<std::string>{"bericht-zeiger: " + handle + " 786",
                                                            "berichte einen buffer mit 5"}));
  EXPECT_EQ(f.detection.CapturedCount, 5);
}

}  // namespace
}  // namespace tralindo
