// The 37 piano samples from which every tone is played.
#pragma once

#include <cstdint>

namespace tralindo {
struct ProgramState;
struct Platform;
class AudioLayer;

// Lets the audio layer start decoding the 37 samples in the background (the
// URLs LoadPianoSounds loads, from the current DataPath); loading them later
// takes the results.
void PrefetchPianoSounds(const ProgramState& state, AudioLayer& audio);
// Loads "piano0.ogg" .. "piano36.ogg", cues each on a paused channel at 0.1,
// and sets the starting lesson and voice range.
int32_t LoadPianoSounds(ProgramState& state, Platform& platform);
// Plays note + OctaveOffset at once at the volume, on a new channel.
int32_t PlayPianoTone(ProgramState& state, AudioLayer& audio, int32_t note, float volume);
}  // namespace tralindo
