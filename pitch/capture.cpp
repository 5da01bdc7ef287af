#include "pitch/capture.h"

#include <string>

#include "pitch/detection_state.h"
#include "pitch/spectrum.h"
#include "platform/console.h"
#include "platform/openal_api.h"
#include "platform/text.h"

namespace tralindo {
namespace {
// No read exceeds this many frames; more waiting frames are thrown away in
// pieces of this size.
constexpr int32_t kDrainFrames = 30000;

void QueryCapturedCount(DetectionState& detection, OpenAlApi& al) {
  al.alcGetIntegerv(detection.CaptureDevice, kAlcCaptureSamples, 4, &detection.CapturedCount);
}

// The device handle as a signed decimal number.
Text HandleText(AlDevice device) {
  return FromUtf8(std::to_string(reinterpret_cast<intptr_t>(device)));
}
}  // namespace

int32_t OpenCaptureDevice(DetectionState& detection, OpenAlApi& al) {
  detection.CaptureDevice = al.alcCaptureOpenDevice(nullptr, 44100, kAlFormatMono16, 441000);
  return detection.CaptureDevice != nullptr ? 1 : 0;
}

int32_t CaptureAudio(DetectionState& detection, OpenAlApi& al) {
  constexpr int32_t n = DetectionState::FftSize;

  QueryCapturedCount(detection, al);
  if (detection.CapturedCount > kDrainFrames) {
    do {
      detection.CapturedCount = kDrainFrames;
      al.alcCaptureSamples(detection.CaptureDevice, detection.DiscardSample->samples.data(),
                           kDrainFrames);
      QueryCapturedCount(detection, al);
    } while (detection.CapturedCount >= kDrainFrames);
  }
  al.alcCaptureSamples(detection.CaptureDevice, detection.CaptureSample->samples.data(),
                       detection.CapturedCount);

  // Only the first half of the read enters the window; the rest is dropped.
  // Kept so: the window is a chain of one piece per read, and the time from
  // the start of listening to the first detection follows from it.
  const int32_t added = detection.CapturedCount / 2;
  detection.NewSamples = added;

  float* window = detection.SampleWindow.data();
  // Up to entry n inclusive: entry n takes a zero from above and stays 0.0.
  for (int32_t i = 0; i <= n; ++i) window[i] = window[i + added];

  const uint8_t* frames = detection.CaptureSample->samples.data();
  float* out = window + (n - added);
  for (int32_t i = 0; i < added; ++i) {
    const auto at = static_cast<size_t>(i) * 2;
    const int32_t u = frames[at] | (frames[at + 1] << 8);
    // The signed sample plus 32,768.
    const int32_t v = u < 32768 ? u + 32768 : u - 32768;
    out[i] = static_cast<float>(v);
  }

  AnalyseSpectrum(detection);
  return 0;
}

int32_t ReportCaptureState(DetectionState& detection, OpenAlApi& al, Console& console) {
  // The lines name the handle and the code of the count query (786 is
  // ALC_CAPTURE_SAMPLES); kept as they read, for comparing runs line by line.
  console.PrintLine(u"bericht-zeiger: " + HandleText(detection.CaptureDevice) + u" 786");
  QueryCapturedCount(detection, al);
  console.PrintLine(u"berichte einen buffer mit " + StringFromInt(detection.CapturedCount));
  return 0;
}

int32_t ResetDetection(DetectionState& detection, OpenAlApi& al, Console& console) {
  ReportCaptureState(detection, al, console);
  console.PrintLine(u"zeiger: " + HandleText(detection.CaptureDevice) + u" 786");
  QueryCapturedCount(detection, al);
  console.PrintLine(u"l\u00f6sche einen buffer mit " + StringFromInt(detection.CapturedCount));

  for (int32_t& tally : detection.PitchClassTallies) tally = 0;
  // Cleared up to entry 33,000 only, and kept so: nothing above entry 32,768
  // is ever written, so the shift's reads up there find the zeros of start-up.
  for (int32_t i = 0; i <= 33000; ++i) detection.SampleWindow[static_cast<size_t>(i)] = 0.0f;
  for (int32_t& entry : detection.DeviationTrail) entry = 999;
  return 0;
}
}  // namespace tralindo
