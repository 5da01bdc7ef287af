#include "pitch/capture.h"

#include "platform/platform.h"
#include "trainer/program_state.h"

namespace tralindo {
int32_t OpenCaptureDevice(ProgramState& state, Platform& platform) {
  state.audio.CaptureDevice = platform.al.alcCaptureOpenDevice(nullptr, 44100, kAlFormatMono16, 441000);
  return state.audio.CaptureDevice != nullptr ? 1 : 0;
}
int32_t CaptureAudio(ProgramState&, Platform&) { return 0; }
int32_t ResetDetection(ProgramState&, Platform&) { return 0; }
int32_t ReportCaptureState(ProgramState&, Platform&) { return 0; }
}  // namespace tralindo
