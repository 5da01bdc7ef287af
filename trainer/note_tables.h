// The fixed note and scale tables: note names, interval classes, the major
// scale's semitones and the scale step of a semitone.
#pragma once

#include <cstdint>

namespace tralindo {
struct ProgramState;

// Fills NoteNames, IntervalOfSemitone, ScaleSemitone and DegreeOfSemitone.
int32_t InitNoteTables(ProgramState& state);
}  // namespace tralindo
