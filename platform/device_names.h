// The names of the audio library's capture devices: its list of them, and
// which one is the monitor of an output rather than a microphone.
//
// A sound server offers every output's monitor (what that output plays) for
// recording beside the real inputs, and when no real input is left, a
// monitor is its default. The library names a capture device by the
// server's description of it. Both sound servers of the desktop build a
// monitor's description with a plain format call that is never translated,
// the output's description after fixed words. PulseAudio has two: "Monitor
// of " when the output is made, and "Monitor Source of " once the output's
// description changes after that, as a combined output ("Simultaneous output
// to ...") and a network output do. PipeWire's PulseAudio server has the
// first alone. So a capture device is a monitor exactly when its name begins
// with "Monitor of " or "Monitor Source of ". Anything else is a microphone,
// also one whose name holds an output's name (a headset's microphone is
// often described by the same words as its output, or those words and more).
#pragma once

#include <string>
#include <vector>

namespace tralindo {

// A list as alcGetString gives it: names each ended by a zero byte, the
// list ended by an empty name. A null list holds no name.
std::vector<std::string> DeviceNameList(const char* list);

bool IsOutputMonitor(const std::string& captureName);

}  // namespace tralindo
