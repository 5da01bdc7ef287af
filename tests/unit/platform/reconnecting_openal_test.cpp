#include "platform/reconnecting_openal.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/fakes.h"
#include "support/param_names.h"

namespace tralindo {
namespace {

using Calls = std::vector<std::pair<std::string, AlDevice>>;

class ReconnectingOpenAlTest : public ::testing::Test {
 protected:
  AlDevice Open() { return al.alcCaptureOpenDevice(nullptr, 44100, kAlFormatMono16, 441000); }
  // The count query that the program makes before every read, at `now`.
  int32_t QueryAt(AlDevice handle, int32_t now) {
    clock.now = now;
    int32_t count = -1;
    al.alcGetIntegerv(handle, kAlcCaptureSamples, 4, &count);
    return count;
  }
  Calls CallsSince(size_t from) const {
    return Calls(library.captureCalls.begin() + static_cast<std::ptrdiff_t>(from),
                 library.captureCalls.end());
  }

  testing::FakeClock clock;
  testing::FakeOpenAl library;
  ReconnectingOpenAl al{library, clock};
};

TEST_F(ReconnectingOpenAlTest, ACaptureHandleReachesTheLibrarysDevice) {
  clock.now = 1000;
  const AlDevice handle = Open();
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(library.calls.front(), "alcCaptureOpenDevice 44100 4353 441000");
  EXPECT_EQ(al.DeviceBehind(handle), library.capture(0));
  EXPECT_STREQ(al.alcGetString(handle, kAlcCaptureDeviceSpecifier), "Fake Microphone");
  library.pending.assign(7, 5);
  al.alcCaptureStart(handle);
  EXPECT_EQ(QueryAt(handle, 1016), 7);
  int16_t frames[7] = {};
  al.alcCaptureSamples(handle, frames, 7);
  EXPECT_EQ(frames[6], 5);
  al.alcCaptureStop(handle);
  EXPECT_EQ(al.alcCaptureCloseDevice(handle), 1);
  EXPECT_EQ(library.captureCalls, (Calls{{"open", library.capture(0)},
                                         {"start", library.capture(0)},
                                         {"read", library.capture(0)},
                                         {"stop", library.capture(0)},
                                         {"close", library.capture(0)}}));
  // Playback devices pass through as they are.
  EXPECT_EQ(al.alcOpenDevice(nullptr), library.output());
  EXPECT_EQ(al.alcCloseDevice(library.output()), 1);
  EXPECT_TRUE(al.OpenALLibraryLoaded());
}

TEST_F(ReconnectingOpenAlTest, ACaptureDeviceThatDoesNotOpenGivesNoHandle) {
  library.captureAvailable = false;
  EXPECT_EQ(Open(), nullptr);
  EXPECT_TRUE(library.captureCalls.empty());
}

TEST_F(ReconnectingOpenAlTest, TheDeviceIsLookedAtAtMostEveryHalfSecond) {
  clock.now = 0;
  const AlDevice handle = Open();
  al.alcCaptureStart(handle);
  int looks = 0;
  for (int32_t t = 0; t <= 5000; t += 16) {
    const size_t before = library.captureCalls.size();
    QueryAt(handle, t);
    for (const auto& call : CallsSince(before)) looks += call.first == "connected?" ? 1 : 0;
  }
  EXPECT_GE(looks, 9);
  EXPECT_LE(looks, 10);
  EXPECT_EQ(library.captureOpens(), 1);
}

TEST_F(ReconnectingOpenAlTest, ALostStartedDeviceIsReplacedAndStarted) {
  clock.now = 1000;
  const AlDevice handle = Open();
  al.alcCaptureStart(handle);
  library.captureConnected = false;
  // Not looked at before half a second has passed.
  size_t mark = library.captureCalls.size();
  QueryAt(handle, 1400);
  EXPECT_EQ(CallsSince(mark), Calls{});
  // Then found lost, opened again, the old one closed and the new one started,
  // and the query answered by the new one.
  const AlDevice lost = library.capture(0);
  mark = library.captureCalls.size();
  clock.now = 1500;
  int32_t count = -1;
  library.onQuery = [&] { library.captureConnected = true; };  // the new device works
  al.alcGetIntegerv(handle, kAlcCaptureSamples, 4, &count);
  EXPECT_EQ(CallsSince(mark), (Calls{{"connected?", lost},
                                     {"list", nullptr},
                                     {"open", library.capture(1)},
                                     {"close", lost},
                                     {"start", library.capture(1)}}));
  EXPECT_EQ(al.DeviceBehind(handle), library.capture(1));
  // The same device, by its name; the first was the default.
  EXPECT_EQ(library.openedNames, (std::vector<std::string>{"", "Fake Microphone"}));
  EXPECT_EQ(count, 0);
  // The handle stays the program's; reads and stops reach the new device.
  int16_t frame = 0;
  al.alcCaptureSamples(handle, &frame, 1);
  al.alcCaptureStop(handle);
  EXPECT_EQ(library.captureCalls.back(), std::make_pair(std::string("stop"), library.capture(1)));
  EXPECT_EQ(library.captureCalls[library.captureCalls.size() - 2],
            std::make_pair(std::string("read"), library.capture(1)));
}

TEST_F(ReconnectingOpenAlTest, TheLostDeviceIsAwaitedWhileAMonitorIsTheDefault) {
  clock.now = 0;
  const AlDevice handle = Open();
  al.alcCaptureStop(handle);  // capture not running: the new device is not started
  library.captureConnected = false;
  // The server's default is now its speaker's monitor; the microphone is not listed.
  library.captureDeviceList = {"Monitor of Speaker"};
  std::vector<int32_t> looks;
  for (int32_t t = 16; t <= 4000; t += 16) {
    const size_t before = library.captureCalls.size();
    QueryAt(handle, t);
    for (const auto& call : CallsSince(before)) {
      if (call.first == "list") looks.push_back(t);
    }
    EXPECT_EQ(al.DeviceBehind(handle), library.capture(0));
  }
  // Found lost at the first look (500 ms), then listed a second apart; nothing opened.
  EXPECT_EQ(looks, (std::vector<int32_t>{512, 1520, 2528, 3536}));
  EXPECT_EQ(library.captureOpens(), 1);
  // Listed but not opening (it went again): tried again a second later.
  library.captureDeviceList = {"Monitor of Speaker", "Fake Microphone"};
  library.captureAvailable = false;
  QueryAt(handle, 4544);
  EXPECT_EQ(library.openedNames.back(), "Fake Microphone");
  QueryAt(handle, 5000);
  EXPECT_EQ(library.openedNames.size(), 2u);
  // Back: the next attempt replaces the device, not started.
  library.captureAvailable = true;
  library.onQuery = [&] { library.captureConnected = true; };
  const size_t mark = library.captureCalls.size();
  QueryAt(handle, 5552);
  EXPECT_EQ(
      CallsSince(mark),
      (Calls{{"list", nullptr}, {"open", library.capture(1)}, {"close", library.capture(0)}}));
  EXPECT_EQ(library.openedNames.back(), "Fake Microphone");
  // Working again: looked at every half second, nothing reopened.
  library.onQuery = nullptr;
  for (int32_t t = 5568; t <= 9000; t += 16) QueryAt(handle, t);
  EXPECT_EQ(library.captureOpens(), 2);
  EXPECT_EQ(al.DeviceBehind(handle), library.capture(1));
}

// A library that cannot name its devices is asked for the default again.
TEST_F(ReconnectingOpenAlTest, AnUnnamedDeviceIsOpenedAgainAsFirstAskedFor) {
  library.captureDeviceList.clear();
  clock.now = 0;
  const AlDevice handle = Open();
  al.alcCaptureStart(handle);
  library.captureConnected = false;
  library.onQuery = [&] { library.captureConnected = true; };
  QueryAt(handle, 600);
  EXPECT_EQ(library.openedNames, (std::vector<std::string>{"", ""}));
  EXPECT_EQ(al.DeviceBehind(handle), library.capture(1));
  EXPECT_EQ(library.captureCalls.back(), std::make_pair(std::string("start"), library.capture(1)));
}

// What takes the place of a lost microphone, the "USB Headset", at the first
// attempt: the devices listed then, the default first.
struct ReplacementCase {
  const char* name;
  std::vector<std::string> listed;
  const char* opened;  // empty: nothing opened, the lost device stays
};

void PrintTo(const ReplacementCase& c, std::ostream* os) { *os << c.name; }

class ReconnectingReplacementTest : public ReconnectingOpenAlTest,
                                    public ::testing::WithParamInterface<ReplacementCase> {};

TEST_P(ReconnectingReplacementTest, TakesTheSameDeviceElseARealDefault) {
  const ReplacementCase& c = GetParam();
  library.captureDeviceList = {"USB Headset"};
  clock.now = 0;
  const AlDevice handle = Open();
  al.alcCaptureStart(handle);
  library.captureConnected = false;
  library.captureDeviceList = c.listed;
  library.onQuery = [&] { library.captureConnected = true; };
  QueryAt(handle, 600);
  if (std::string(c.opened).empty()) {
    EXPECT_EQ(library.openedNames, std::vector<std::string>{""});
    EXPECT_EQ(al.DeviceBehind(handle), library.capture(0));
    return;
  }
  EXPECT_EQ(library.openedNames, (std::vector<std::string>{"", c.opened}));
  EXPECT_EQ(al.DeviceBehind(handle), library.capture(1));
  EXPECT_STREQ(al.alcGetString(handle, kAlcCaptureDeviceSpecifier), c.opened);
  EXPECT_EQ(library.captureCalls.back(), std::make_pair(std::string("start"), library.capture(1)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReconnectingReplacementTest,
    ::testing::Values(
        ReplacementCase{"the_same_device_returns",
                        {"USB Headset", "Monitor of Built-in Speaker"},
                        "USB Headset"},
        ReplacementCase{"the_same_device_returns_while_another_is_the_default",
                        {"Built-in Microphone", "USB Headset"},
                        "USB Headset"},
        ReplacementCase{"another_microphone_is_the_default",
                        {"Built-in Microphone", "Monitor of Built-in Speaker"},
                        "Built-in Microphone"},
        ReplacementCase{"an_input_named_like_its_output_is_the_default",
                        {"Built-in Audio Analog Stereo", "Monitor of Built-in Audio Analog Stereo"},
                        "Built-in Audio Analog Stereo"},
        ReplacementCase{"an_input_named_after_an_output_and_more_is_the_default",
                        {"Laptop Speaker Microphone", "Monitor of Laptop Speaker"},
                        "Laptop Speaker Microphone"},
        ReplacementCase{"only_a_monitor_is_the_default", {"Monitor of Built-in Speaker"}, ""},
        ReplacementCase{"only_a_combined_outputs_monitor_is_the_default",
                        {"Monitor Source of Simultaneous output to Built-in Speaker",
                         "Monitor of Built-in Speaker"},
                        ""},
        ReplacementCase{"a_microphone_is_listed_but_a_monitor_is_the_default",
                        {"Monitor of Built-in Speaker", "Built-in Microphone"},
                        ""},
        ReplacementCase{"nothing_is_listed", {}, ""}),
    testing::ParamName());

// While a monitor stays the default, every attempt costs one list and one
// question for the default, and nothing is opened; a microphone that
// becomes the default is taken at the next attempt.
TEST_F(ReconnectingOpenAlTest, AMonitorDefaultIsPassedOverAndANewDefaultTakenAtOnce) {
  library.captureDeviceList = {"USB Headset"};
  clock.now = 0;
  const AlDevice handle = Open();
  al.alcCaptureStart(handle);
  library.captureConnected = false;
  library.captureDeviceList = {"Monitor of Speaker"};
  Calls asked;
  for (int32_t t = 16; t <= 4000; t += 16) {
    const size_t before = library.captureCalls.size();
    QueryAt(handle, t);
    for (const auto& call : CallsSince(before)) {
      if (call.first != "connected?") asked.push_back(call);
    }
  }
  const std::pair<std::string, AlDevice> list{"list", nullptr};
  const std::pair<std::string, AlDevice> defaultName{"default", nullptr};
  EXPECT_EQ(asked,
            (Calls{list, defaultName, list, defaultName, list, defaultName, list, defaultName}));
  EXPECT_EQ(library.captureOpens(), 1);
  library.captureDeviceList = {"Built-in Microphone", "Monitor of Speaker"};
  library.onQuery = [&] { library.captureConnected = true; };
  QueryAt(handle, 4544);
  EXPECT_EQ(library.openedNames.back(), "Built-in Microphone");
  EXPECT_EQ(al.DeviceBehind(handle), library.capture(1));
}

// The capture calls other than count queries and looks at the connection.
Calls DeviceCalls(const Calls& calls) {
  Calls found;
  for (const auto& call : calls) {
    if (call.first != "connected?" && call.first != "list" && call.first != "default") {
      found.push_back(call);
    }
  }
  return found;
}

// While the default is a monitor, each attempt may open it to learn its
// name, but closes it at once: nothing is started or read on it.
void ExpectEveryOpenClosedAtOnce(const Calls& calls) {
  const Calls opened = DeviceCalls(calls);
  ASSERT_EQ(opened.size() % 2, 0u);
  for (size_t i = 0; i < opened.size(); i += 2) {
    EXPECT_EQ(opened[i].first, "open");
    EXPECT_EQ(opened[i + 1], std::make_pair(std::string("close"), opened[i].second));
  }
}

// When the system's default input is a monitor at start-up, as on a
// computer with no microphone, the handle is still given (a capture device
// is there), but nothing is captured from the monitor: it is closed at once
// and the handle reports no frames, until a microphone is the default.
TEST_F(ReconnectingOpenAlTest, AMonitorAtStartUpIsNoMicrophoneUntilOneIsPluggedIn) {
  library.captureDeviceList = {"Monitor of Speaker"};
  library.pending.assign(300, 7);  // what the speaker plays
  clock.now = 1000;
  const AlDevice handle = Open();
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(library.captureCalls,
            (Calls{{"open", library.capture(0)}, {"close", library.capture(0)}}));
  EXPECT_EQ(al.DeviceBehind(handle), nullptr);
  EXPECT_STREQ(al.alcGetString(handle, kAlcCaptureDeviceSpecifier), "");
  al.alcCaptureStart(handle);
  for (int32_t t = 1016; t <= 4000; t += 16) {
    EXPECT_EQ(QueryAt(handle, t), 0) << t;
    int16_t frame = 0;
    al.alcCaptureSamples(handle, &frame, 0);
    EXPECT_EQ(al.DeviceBehind(handle), nullptr);
  }
  EXPECT_GE(library.captureOpens(), 3);
  ExpectEveryOpenClosedAtOnce(library.captureCalls);
  EXPECT_TRUE(library.reads.empty());
  // A headset is plugged in; its microphone is named after its output.
  library.captureDeviceList = {"USB Headset Microphone", "Monitor of Speaker",
                               "Monitor of USB Headset"};
  library.pending.assign(5, 3);
  const int opens = library.captureOpens();
  QueryAt(handle, 4100);
  EXPECT_EQ(library.openedNames.back(), "USB Headset Microphone");
  EXPECT_EQ(library.captureOpens(), opens + 1);
  EXPECT_EQ(al.DeviceBehind(handle), library.capture());
  EXPECT_EQ(library.captureCalls.back(), std::make_pair(std::string("start"), library.capture()));
  EXPECT_EQ(QueryAt(handle, 4116), 5);
  al.alcCaptureStop(handle);
  EXPECT_EQ(al.alcCaptureCloseDevice(handle), 1);
  EXPECT_EQ(library.captureCalls.back(), std::make_pair(std::string("close"), library.capture()));
}

// A microphone described by no words is named by none, and the library
// leaves it out of its list: once lost, it can only be asked for as the
// default. The device that opens is judged by its own name.
TEST_F(ReconnectingOpenAlTest, AnUnnamedMicrophoneIsNeverReplacedByAMonitor) {
  library.captureDeviceList = {""};
  clock.now = 0;
  const AlDevice handle = Open();
  al.alcCaptureStart(handle);
  const AlDevice microphone = library.capture(0);
  ASSERT_EQ(al.DeviceBehind(handle), microphone);
  library.captureConnected = false;
  // Gone: the speaker's monitor is the default.
  library.captureDeviceList = {"Monitor of Speaker"};
  const size_t mark = library.captureCalls.size();
  for (int32_t t = 16; t <= 3000; t += 16) {
    QueryAt(handle, t);
    EXPECT_EQ(al.DeviceBehind(handle), microphone);
  }
  EXPECT_GE(library.captureOpens(), 3);
  ExpectEveryOpenClosedAtOnce(CallsSince(mark));
  // It comes back and is the system's default again; the library still
  // names the monitor as its default.
  library.captureDeviceList = {"", "Monitor of Speaker"};
  library.defaultName = "Monitor of Speaker";
  library.onQuery = [&] { library.captureConnected = true; };
  for (int32_t t = 3016; t <= 4000; t += 16) QueryAt(handle, t);
  EXPECT_EQ(library.openedNames.back(), "");
  EXPECT_EQ(al.DeviceBehind(handle), library.capture());
  EXPECT_NE(library.capture(), microphone);
  EXPECT_EQ(library.captureCalls.back(), std::make_pair(std::string("start"), library.capture()));
}

// The device taken in place of the lost one is the device in use from then
// on: the first one coming back while it works changes nothing, and when it
// is lost in turn, it is the one awaited.
TEST_F(ReconnectingOpenAlTest, TheDeviceFollowedToIsTheOneInUse) {
  library.captureDeviceList = {"USB Headset"};
  clock.now = 0;
  const AlDevice handle = Open();
  al.alcCaptureStart(handle);
  library.captureConnected = false;
  library.captureDeviceList = {"Built-in Microphone"};
  library.onQuery = [&] { library.captureConnected = true; };
  QueryAt(handle, 600);
  ASSERT_EQ(al.DeviceBehind(handle), library.capture(1));
  // The headset is plugged in again and made the default: nothing changes.
  library.captureDeviceList = {"USB Headset", "Built-in Microphone"};
  for (int32_t t = 616; t <= 4000; t += 16) QueryAt(handle, t);
  EXPECT_EQ(library.captureOpens(), 2);
  // The built-in microphone drops out and comes back (the sound server
  // started again, say): it is reopened, not the default headset.
  library.captureConnected = false;
  QueryAt(handle, 5100);
  EXPECT_EQ(library.openedNames,
            (std::vector<std::string>{"", "Built-in Microphone", "Built-in Microphone"}));
  EXPECT_EQ(al.DeviceBehind(handle), library.capture(2));
}

}  // namespace
}  // namespace tralindo
