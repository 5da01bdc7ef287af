// Opening the manual, and installing the audio library when it is missing.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace tralindo {
struct ProgramState;
struct Platform;
class Os;

Text TempDir(Os& os);
int32_t OpenManual(ProgramState& state, Platform& platform);
[[noreturn]] void InstallAudioLibrary(ProgramState& state, Platform& platform);
}  // namespace tralindo
