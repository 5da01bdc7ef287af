#include "trainer/note_tables.h"

#include <array>

#include "trainer/program_state.h"

namespace tralindo {
namespace {

constexpr std::array<const char16_t*, 12> kNoteNames = {u"c",  u"c#", u"d",  u"d#", u"e",  u"f",
                                                        u"f#", u"g",  u"g#", u"a",  u"a#", u"h"};
// Interval class of 0 to 12 semitones: the tritone goes with the fourth and
// the minor sixth with the fifth.
constexpr std::array<int32_t, 13> kIntervalClass = {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 6, 6, 7};
// Two octaves of the major scale, in semitones above the key note.
constexpr std::array<int32_t, 14> kScaleSemitones = {0,  2,  4,  5,  7,  9,  11,
                                                     12, 14, 16, 17, 19, 21, 23};

// The tables keep their start-up sizes; a table that was not allocated yet
// gets its size here so that every entry written exists.
template <typename T>
void EnsureSize(std::vector<T>& table, size_t size) {
  if (table.size() < size) table.resize(size);
}

}  // namespace

int32_t InitNoteTables(ProgramState& state) {
  NoteTables& t = state.tables;
  EnsureSize(t.NoteNames, 12);
  EnsureSize(t.IntervalOfSemitone, 19);
  EnsureSize(t.ScaleSemitone, 22);
  EnsureSize(t.DegreeOfSemitone, 29);

  for (size_t i = 0; i < kNoteNames.size(); ++i) t.NoteNames[i] = kNoteNames[i];
  for (size_t i = 0; i < kIntervalClass.size(); ++i) t.IntervalOfSemitone[i] = kIntervalClass[i];
  for (size_t step = 0; step < kScaleSemitones.size(); ++step) {
    t.ScaleSemitone[step] = kScaleSemitones[step];
    t.DegreeOfSemitone[static_cast<size_t>(kScaleSemitones[step])] = static_cast<int32_t>(step);
  }
  return 0;
}
}  // namespace tralindo
