/*
 * Checks that InitNoteTables fills four lookup tables in ProgramState with fixed contents: the
 * note names, the interval class of each semitone distance, the semitones of a two-octave major
 * scale, and the scale degree of each semitone. The fixture allocates the tables before filling
 * them. A second fill must restore edited entries without resizing any table.
 */
#include "trainer/note_tables.h"

#include <gtest/gtest.h>

#include <vector>

#include "trainer/program_state.h"

namespace tralindo {
namespace {

class NoteTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AllocateStartupTables(state);
    InitNoteTables(state);
  }
  ProgramState state;
};

TEST_F(NoteTablesTest, NoteNamesAreLowerCaseWithSharpsAndGermanH) {
  const std::vector<Text> expected = {u"c",  u"c#", u"d",  u"d#", u"e",  u"f",
                                      u"f#", u"g",  u"g#", u"a",  u"a#", u"h"};
  EXPECT_EQ(state.tables.NoteNames, expected);
}

TEST_F(NoteTablesTest, IntervalClassesPutTritoneWithFourthAndMinorSixthWithFifth) {
  // The index is the semitone distance: 5 and 6 both give class 3, 7 and 8 both give class 4, and
  // entries 13 to 18 stay 0.
  const std::vector<int32_t> expected = {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 6, 6, 7, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(state.tables.IntervalOfSemitone, expected);
}

TEST_F(NoteTablesTest, ScaleHoldsTwoOctavesOfTheMajorScaleThenZeros) {
  const std::vector<int32_t> expected = {0,  2,  4,  5, 7, 9, 11, 12, 14, 16, 17,
                                         19, 21, 23, 0, 0, 0, 0,  0,  0,  0,  0};
  EXPECT_EQ(state.tables.ScaleSemitone, expected);
}

TEST_F(NoteTablesTest, DegreeIsTheInverseOfTheScaleAndZeroOffIt) {
  const auto& degree = state.tables.DegreeOfSemitone;
  ASSERT_EQ(degree.size(), 29u);
  std::vector<int32_t> expected(29, 0);
  // Inverts the first 14 scale steps; for example, step 13 lies on semitone 23, so degree[23] must
  // read 13.
  for (int32_t step = 0; step < 14; ++step) {
    expected[static_cast<size_t>(state.tables.ScaleSemitone[static_cast<size_t>(step)])] = step;
  }
  EXPECT_EQ(degree, expected);
  // Semitones off the scale read the key note's step.
  for (const int32_t s : {1, 3, 6, 8, 10, 13, 15, 18, 20, 22, 24, 28}) {
    EXPECT_EQ(degree[static_cast<size_t>(s)], 0) << s;
  }
  EXPECT_EQ(degree[23], 13);
  EXPECT_EQ(degree[12], 7);
}

TEST_F(NoteTablesTest, SecondCallOverwritesChangedEntriesAndKeepsSizes) {
  state.tables.NoteNames[11] = u"b";
  state.tables.IntervalOfSemitone[6] = 5;
  state.tables.ScaleSemitone[3] = 6;
  state.tables.DegreeOfSemitone[5] = 9;
  InitNoteTables(state);
  EXPECT_EQ(state.tables.NoteNames[11], u"h");
  EXPECT_EQ(state.tables.IntervalOfSemitone[6], 3);
  // Refilling restores ScaleSemitone[3] to 5, and DegreeOfSemitone[5] to 3 because semitone 5 is
  // scale step 3.
  EXPECT_EQ(state.tables.ScaleSemitone[3], 5);
  EXPECT_EQ(state.tables.DegreeOfSemitone[5], 3);
  EXPECT_EQ(state.tables.NoteNames.size(), 12u);
  EXPECT_EQ(state.tables.IntervalOfSemitone.size(), 19u);
  EXPECT_EQ(state.tables.ScaleSemitone.size(), 22u);
}

}  // namespace
}  // namespace tralindo
