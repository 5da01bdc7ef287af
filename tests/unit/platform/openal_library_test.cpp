#include "platform/openal_library.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace tralindo {
namespace {

// OpenAL Soft's null backend gives a playback device on any machine, sound
// card or not (and no capture device). It must be chosen before the library
// first opens a device, so before any test of this program makes the library.
class OpenAlLibraryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ::setenv("ALSOFT_DRIVERS", "null", 1); }
};

// Every call of the interface on a library that is not loaded: no crash,
// nothing opened.
void ExpectInertCalls(OpenAlLibrary& library) {
  EXPECT_FALSE(library.OpenALLibraryLoaded());
  EXPECT_FALSE(library.LoadError().empty());
  EXPECT_EQ(library.Functions().alcOpenDevice, nullptr);
  EXPECT_EQ(library.Functions().alGenSources, nullptr);
  EXPECT_EQ(library.Functions().alListenerf, nullptr);
  EXPECT_EQ(library.Functions().alcDevicePauseSOFT, nullptr);
  EXPECT_EQ(library.alcOpenDevice(nullptr), nullptr);
  EXPECT_EQ(library.alcCaptureOpenDevice(nullptr, 44100, kAlFormatMono16, 441000), nullptr);
  int dummy = 0;
  AlDevice device = &dummy;
  EXPECT_EQ(library.alcCloseDevice(device), 0);
  EXPECT_EQ(library.alcCaptureCloseDevice(device), 0);
  library.alcCaptureStart(device);
  library.alcCaptureStop(device);
  int32_t count = 1234;
  library.alcGetIntegerv(device, kAlcCaptureSamples, 4, &count);
  EXPECT_EQ(count, 1234);
  int16_t frames[4] = {1, 2, 3, 4};
  library.alcCaptureSamples(device, frames, 4);
  EXPECT_EQ(frames[0], 1);
}

TEST_F(OpenAlLibraryTest, AMissingLibraryLeavesEveryCallInert) {
  OpenAlLibrary library("libtralindo-no-such-openal.so.1");
  ExpectInertCalls(library);
}

TEST_F(OpenAlLibraryTest, ALibraryWithoutTheOpenAlFunctionsCountsAsNotLoaded) {
  // zlib is on every machine that builds this program and has none of them.
  OpenAlLibrary library("libz.so.1");
  ExpectInertCalls(library);
  EXPECT_NE(library.LoadError().find("alcOpenDevice"), std::string::npos) << library.LoadError();
}

TEST_F(OpenAlLibraryTest, TheSystemLibraryForwardsDeviceCalls) {
  OpenAlLibrary library;
  if (!library.OpenALLibraryLoaded())
    GTEST_SKIP() << "libopenal.so.1 not loadable: " << library.LoadError();
  EXPECT_TRUE(library.LoadError().empty());

  AlDevice device = library.alcOpenDevice(nullptr);
  if (device == nullptr) GTEST_SKIP() << "OpenAL Soft's null backend gave no playback device";
  // The device answers through the forwarded query: it mixes at some rate.
  int32_t frequency = 0;
  library.alcGetIntegerv(device, ALC_FREQUENCY, 1, &frequency);
  EXPECT_GT(frequency, 0);
  EXPECT_EQ(library.alcCloseDevice(device), 1);

  // The null backend has no capture: the open is forwarded and fails, and
  // the calls on the missing device stay harmless.
  AlDevice capture = library.alcCaptureOpenDevice(nullptr, 44100, kAlFormatMono16, 441000);
  EXPECT_EQ(capture, nullptr);
  library.alcCaptureStart(capture);
  library.alcCaptureStop(capture);
  EXPECT_EQ(library.alcCaptureCloseDevice(capture), 0);
}

// The default device is shared by everyone who opens it and closed with the
// last of them; a named device is opened anew every time.
TEST_F(OpenAlLibraryTest, TheDefaultDeviceIsSharedAndClosedWithItsLastOpener) {
  OpenAlLibrary library;
  if (!library.OpenALLibraryLoaded())
    GTEST_SKIP() << "libopenal.so.1 not loadable: " << library.LoadError();
  const auto frequency = [&](AlDevice device) {
    int32_t value = 0;
    library.alcGetIntegerv(device, ALC_FREQUENCY, 1, &value);
    return value;
  };
  AlDevice first = library.alcOpenDevice(nullptr);
  if (first == nullptr) GTEST_SKIP() << "OpenAL Soft's null backend gave no playback device";
  EXPECT_TRUE(library.DeviceConnected(first));
  AlDevice second = library.alcOpenDevice(nullptr);
  EXPECT_EQ(second, first);
  EXPECT_EQ(library.alcCloseDevice(first), 1);
  EXPECT_GT(frequency(second), 0) << "closed while an opener still holds it";
  EXPECT_EQ(library.alcCloseDevice(second), 1);
  EXPECT_EQ(frequency(second), 0) << "still open after its last opener closed it";

  const char* name = library.Functions().alcGetString(nullptr, ALC_DEFAULT_DEVICE_SPECIFIER);
  ASSERT_NE(name, nullptr);
  const std::string deviceName = name;
  AlDevice named = library.alcOpenDevice(deviceName.c_str());
  AlDevice again = library.alcOpenDevice(deviceName.c_str());
  ASSERT_NE(named, nullptr);
  EXPECT_NE(again, named);
  EXPECT_EQ(library.alcCloseDevice(named), 1);
  EXPECT_EQ(library.alcCloseDevice(again), 1);
  EXPECT_FALSE(library.DeviceConnected(nullptr));
}

TEST_F(OpenAlLibraryTest, TheSystemLibraryOffersToRestItsDevices) {
  OpenAlLibrary library;
  if (!library.OpenALLibraryLoaded())
    GTEST_SKIP() << "libopenal.so.1 not loadable: " << library.LoadError();
  EXPECT_NE(library.Functions().alcDevicePauseSOFT, nullptr);
  EXPECT_NE(library.Functions().alcDeviceResumeSOFT, nullptr);
}

}  // namespace
}  // namespace tralindo
