// The names of the audio library's devices: its lists of them, and which
// capture device is the monitor of an output rather than a microphone.
//
// A sound server offers every output's monitor (what that output plays) for
// recording beside the real inputs, and when no real input is left, a
// monitor is its default. The library names a capture device by the
// server's description of it, and PulseAudio describes a monitor as
// "Monitor of " followed by its output's description, which is also the
// name the library gives that output as a playback device. So a capture
// device counts as a monitor when its name begins with "Monitor of ", or
// when it holds the name of one of the library's playback devices and more
// (a server that words the monitor's description in another language or
// another order still names the output in it). A microphone named exactly
// like an output, as a sound card's input and output often are, is no
// monitor; one whose name holds an output's name and more is taken for one:
// when in doubt, a device is not listened to.
#pragma once

#include <string>
#include <vector>

namespace tralindo {

// A list as alcGetString gives it: names each ended by a zero byte, the
// list ended by an empty name. A null list holds no name.
std::vector<std::string> DeviceNameList(const char* list);

bool IsOutputMonitor(const std::string& captureName, const std::vector<std::string>& outputNames);

}  // namespace tralindo
