#include "pitch/capture.h"

#include <string>

#include "pitch/spectrum.h"
#include "platform/platform.h"
#include "trainer/program_state.h"

namespace tralindo {
namespace {
// No read exceeds this many frames; more waiting frames are thrown away in
// pieces of this size.
constexpr int32_t kDrainFrames = 30000;

void QueryCapturedCount(ProgramState& state, Platform& platform) {
  platform.al.alcGetIntegerv(state.audio.CaptureDevice, kAlcCaptureSamples, 4,
                             &state.audio.CapturedCount);
}

// The device handle as a signed decimal number.
Text HandleText(AlDevice device) {
  return FromUtf8(std::to_string(reinterpret_cast<intptr_t>(device)));
}
}  // namespace

int32_t OpenCaptureDevice(ProgramState& state, Platform& platform) {
  state.audio.CaptureDevice =
      platform.al.alcCaptureOpenDevice(nullptr, 44100, kAlFormatMono16, 441000);
  return state.audio.CaptureDevice != nullptr ? 1 : 0;
}

int32_t CaptureAudio(ProgramState& state, Platform& platform) {
  AudioState& audio = state.audio;
  DetectionState& detection = state.detection;
  constexpr int32_t n = DetectionState::FftSize;

  QueryCapturedCount(state, platform);
  if (audio.CapturedCount > kDrainFrames) {
    do {
      audio.CapturedCount = kDrainFrames;
      platform.al.alcCaptureSamples(audio.CaptureDevice, audio.DiscardSample->samples.data(),
                                    kDrainFrames);
      QueryCapturedCount(state, platform);
    } while (audio.CapturedCount >= kDrainFrames);
  }
  platform.al.alcCaptureSamples(audio.CaptureDevice, audio.CaptureSample->samples.data(),
                                audio.CapturedCount);

  // Only the first half of the read enters the window.
  const int32_t added = audio.CapturedCount / 2;
  detection.NewSamples = added;

  float* window = detection.SampleWindow.data();
  for (int32_t i = 0; i <= n; ++i) window[i] = window[i + added];

  const uint8_t* frames = audio.CaptureSample->samples.data();
  float* out = window + (n - added);
  for (int32_t i = 0; i < added; ++i) {
    const int32_t u = frames[2 * i] | (frames[2 * i + 1] << 8);
    // The signed sample plus 32,768.
    const int32_t v = u < 32768 ? u + 32768 : u - 32768;
    out[i] = static_cast<float>(v);
  }

  AnalyseSpectrum(detection);
  return 0;
}

int32_t ReportCaptureState(ProgramState& state, Platform& platform) {
  platform.console.PrintLine(u"bericht-zeiger: " + HandleText(state.audio.CaptureDevice) + u" 786");
  QueryCapturedCount(state, platform);
  platform.console.PrintLine(u"berichte einen buffer mit " +
                             StringFromInt(state.audio.CapturedCount));
  return 0;
}

int32_t ResetDetection(ProgramState& state, Platform& platform) {
  ReportCaptureState(state, platform);
  platform.console.PrintLine(u"zeiger: " + HandleText(state.audio.CaptureDevice) + u" 786");
  QueryCapturedCount(state, platform);
  platform.console.PrintLine(u"l\u00f6sche einen buffer mit " +
                             StringFromInt(state.audio.CapturedCount));

  DetectionState& detection = state.detection;
  for (int32_t& tally : detection.PitchClassTallies) tally = 0;
  for (int32_t i = 0; i <= 33000; ++i) detection.SampleWindow[static_cast<size_t>(i)] = 0.0f;
  for (int32_t& entry : detection.DeviationTrail) entry = 999;
  return 0;
}
}  // namespace tralindo
