/*
 * Stops and closes the capture device and closes the output device through OpenAL. Quit does this
 * before it ends the program.
 */
#include "trainer/shutdown.h"

#include "platform/platform.h"
#include "trainer/program_state.h"

namespace tralindo {

void Quit(ProgramState& state, Platform& platform) {
  CloseAudioDevices(state, platform.al);
  platform.os.EndProgram();
}

int32_t CloseAudioDevices(const ProgramState& state, OpenAlApi& al) {
  al.alcCaptureStop(state.detection.CaptureDevice);
  al.alcCaptureCloseDevice(state.detection.CaptureDevice);
  al.alcCloseDevice(state.audio.OutputDevice);
  return 0;
}

}  // namespace tralindo
