/*
 * Tests LoadScreenResources, which loads eight pictures and builds ten buttons in fixed slots of
 * state.Buttons. It also tests two helpers that work on those buttons afterwards.
 * SelectIntervalButton marks one button with Color 1 and clears the rest. LabelIntervalButtons
 * rewrites the labels of buttons 11 to 13 for the exercised interval. Each test loads the
 * resources first, because both helpers work on buttons the load creates.
 */
#include "trainer/screen_resources.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/param_names.h"
#include "support/screen_fixture.h"
#include "trainer/knopf_type.h"
#include "trainer/language.h"

namespace tralindo {
namespace {

struct ScreenResourcesTest : testing::ScreenFixture {
  // Translates through the same state and platform as the code under test, so a label compares
  // equal whatever language is current.
  Text T(const Text& german) { return Translate(state, platform, german); }
};

struct PictureCase {
  // A pointer to the Resources member that holds the picture, so one loop can check all eight
  // fields.
  std::shared_ptr<Image> Resources::*image;
  const char* name;
  int width;
  int height;
};

TEST_F(ScreenResourcesTest, LoadsTheEightPicturesFromTheArchive) {
  const std::vector<PictureCase> pictures = {{&Resources::ButtonImage, "ButtonN.png", 126, 69},
                                             {&Resources::SliderImage, "Regler.png", 16, 36},
                                             {&Resources::ScaleImage, "Scala.png", 600, 6},
                                             {&Resources::BackgroundImage, "Hinter.png", 615, 629},
                                             {&Resources::FlagImage, "Land.png", 40, 40},
                                             {&Resources::TitleImage, "TitelE.png", 328, 115},
                                             {&Resources::ArrowDownImage, "PfeilAb.png", 79, 52},
                                             {&Resources::ArrowUpImage, "PfeilAuf.png", 81, 43}};
  LoadScreenResources(state, platform);
  std::vector<const Image*> first;
  for (const PictureCase& p : pictures) {
    SCOPED_TRACE(p.name);
    const auto& image = state.resources.*p.image;
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Width(), p.width);
    EXPECT_EQ(image->Height(), p.height);
    first.push_back(image.get());
  }
  // A second load (a language change) replaces every picture.
  const auto keep = state.resources.ButtonImage;  // holds the old one alive
  LoadScreenResources(state, platform);
  for (size_t i = 0; i < pictures.size(); ++i) {
    const auto& image = state.resources.*pictures[i].image;
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Width(), pictures[i].width);
  }
  EXPECT_NE(state.resources.ButtonImage.get(), keep.get());
}

struct ButtonCase {
  int32_t nr;
  int32_t x;
  int32_t y;
  Text german;
};

// Only these ten of the 20 checked slots are filled; slots 0, 3, 5 to 9 and 17 to 19 must stay
// null.
const std::vector<ButtonCase> kButtons = {
    {1, 500, 500, u"Hilfe"},   {2, 500, 100, u"Anspielen"}, {4, 500, 200, u"Vorspielen"},
    {10, 350, 500, u"Prime"},  {11, 350, 425, u"Sekunde"},  {12, 350, 350, u"kleine|Terz"},
    {13, 350, 275, u"Quarte"}, {14, 350, 200, u"Quinte"},   {15, 350, 125, u"Sexte"},
    {16, 350, 50, u"Oktave"}};

TEST_F(ScreenResourcesTest, CreatesTheTenButtonsInTheirSlots) {
  LoadScreenResources(state, platform);
  std::vector<bool> filled(20, false);
  for (const ButtonCase& c : kButtons) {
    SCOPED_TRACE(c.nr);
    const auto& b = state.Buttons[static_cast<size_t>(c.nr)];
    ASSERT_NE(b, nullptr);
    filled[static_cast<size_t>(c.nr)] = true;
    EXPECT_EQ(b->Nr, c.nr);
    EXPECT_EQ(b->X, c.x);
    EXPECT_EQ(b->Y, c.y);
    // Every button takes the 126 by 69 size of ButtonN.png.
    EXPECT_EQ(b->B, 126);
    EXPECT_EQ(b->H, 69);
    EXPECT_EQ(b->Text, T(c.german));
    EXPECT_EQ(b->Color, 0);
    EXPECT_EQ(b->Aktiv, 1);
    EXPECT_EQ(b->Blink, 0);
    EXPECT_EQ(b->BlinkTimer, 0);
  }
  for (size_t slot = 0; slot < 20; ++slot) {
    if (!filled[slot]) {
      EXPECT_EQ(state.Buttons[slot], nullptr) << slot;
    }
  }
}

TEST_F(ScreenResourcesTest, ReloadingGivesNewButtonsWithTheValuesOfCreation) {
  LoadScreenResources(state, platform);
  std::vector<std::shared_ptr<KnopfType>> old;
  for (const ButtonCase& c : kButtons) {
    auto b = state.Buttons[static_cast<size_t>(c.nr)];
    // The colour, active, blink and label fields are all edited. The checks after the reload then
    // show fresh objects with creation values rather than the old ones kept.
    b->Color = 1;
    b->Aktiv = 0;
    b->Blink = 2;
    b->BlinkTimer = 777;
    b->Text = u"Terz";
    old.push_back(b);
  }
  LoadScreenResources(state, platform);
  for (size_t i = 0; i < kButtons.size(); ++i) {
    const auto& b = state.Buttons[static_cast<size_t>(kButtons[i].nr)];
    SCOPED_TRACE(kButtons[i].nr);
    // The pointers differ: the slot holds a new object, while old keeps the edited ones alive.
    EXPECT_NE(b, old[i]);
    EXPECT_EQ(b->Color, 0);
    EXPECT_EQ(b->Aktiv, 1);
    EXPECT_EQ(b->Blink, 0);
    EXPECT_EQ(b->BlinkTimer, 0);
    EXPECT_EQ(b->Text, T(kButtons[i].german));
  }
}

// ---- Selection ---------------------------------------------------------------

TEST_F(ScreenResourcesTest, SelectIntervalButtonLeavesExactlyOneSelected) {
  LoadScreenResources(state, platform);
  // Slot 2 is not an interval button, yet its earlier selection must still be cleared by the first
  // call.
  state.Buttons[2]->Color = 1;  // any earlier selection goes
  for (int32_t slot = 10; slot <= 16; ++slot) {
    SelectIntervalButton(state, slot);
    int selected = 0;
    for (const auto& b : state.Buttons) {
      if (b && b->Color == 1) {
        ++selected;
        EXPECT_EQ(b->Nr, slot);
      }
    }
    EXPECT_EQ(selected, 1) << slot;
  }
}

TEST_F(ScreenResourcesTest, SelectingASlotWithoutAButtonChangesNothing) {
  LoadScreenResources(state, platform);
  // Button 13 is selected first. Each following call names a slot with no button, including -1 and
  // 20, which lie past the last slot. The selection must stay on 13.
  SelectIntervalButton(state, 13);
  for (int32_t slot : {0, 3, 17, 19, 20, -1}) {
    SelectIntervalButton(state, slot);
    for (const auto& b : state.Buttons) {
      if (b) {
        EXPECT_EQ(b->Color, b->Nr == 13 ? 1 : 0) << slot;
      }
    }
  }
}

// ---- Interval labels --------------------------------------------------------

struct LabelCase {
  int32_t interval;
  // These are the expected labels after labelling; each button holds a generic name unless the
  // interval picks a qualified one.
  Text second, third, fourth;  // buttons 11, 12 and 13
};

class LabelIntervalButtonsTest : public ScreenResourcesTest,
                                 public ::testing::WithParamInterface<LabelCase> {};

TEST_P(LabelIntervalButtonsTest, NamesTheExactIntervalOnItsButton) {
  const LabelCase c = GetParam();
  LoadScreenResources(state, platform);
  // Only intervals 1, 2, 3, 4 and 6 change a label: 1 and 2 qualify the second, 3 and 4 qualify
  // the third, and 6 turns the fourth into Tritonus. Intervals 0, 5, 7 and 11 leave all three
  // generic, so button 12 reads Terz rather than its creation label.
  LabelIntervalButtons(state, Translation(), c.interval);
  EXPECT_EQ(state.Buttons[11]->Text, T(c.second));
  EXPECT_EQ(state.Buttons[12]->Text, T(c.third));
  EXPECT_EQ(state.Buttons[13]->Text, T(c.fourth));
  // The other buttons keep their labels.
  EXPECT_EQ(state.Buttons[10]->Text, T(u"Prime"));
  EXPECT_EQ(state.Buttons[14]->Text, T(u"Quinte"));
  EXPECT_EQ(state.Buttons[1]->Text, T(u"Hilfe"));
}

INSTANTIATE_TEST_SUITE_P(Intervals, LabelIntervalButtonsTest,
                         ::testing::Values(LabelCase{0, u"Sekunde", u"Terz", u"Quarte"},
                                           LabelCase{1, u"kleine|Sekunde", u"Terz", u"Quarte"},
                                           LabelCase{2, u"große|Sekunde", u"Terz", u"Quarte"},
                                           LabelCase{3, u"Sekunde", u"kleine|Terz", u"Quarte"},
                                           LabelCase{4, u"Sekunde", u"große|Terz", u"Quarte"},
                                           LabelCase{5, u"Sekunde", u"Terz", u"Quarte"},
                                           LabelCase{6, u"Sekunde", u"Terz", u"Tritonus"},
                                           LabelCase{7, u"Sekunde", u"Terz", u"Quarte"},
                                           LabelCase{11, u"Sekunde", u"Terz", u"Quarte"}),
                         [](const ::testing::TestParamInfo<LabelCase>& info) {
                           const LabelCase& c = info.param;
                           return ::tralindo::testing::CaseName("interval", c.interval);
                         });

TEST_F(ScreenResourcesTest, EachExerciseResetsTheThreeLabelsFirst) {
  LoadScreenResources(state, platform);
  LabelIntervalButtons(state, Translation(), 3);
  EXPECT_EQ(state.Buttons[12]->Text, T(u"kleine|Terz"));
  // Interval 7 has no qualified name, yet button 12 loses its minor-third label: the three labels
  // are reset before the interval's own label is set.
  LabelIntervalButtons(state, Translation(), 7);
  EXPECT_EQ(state.Buttons[12]->Text, T(u"Terz"));
  LabelIntervalButtons(state, Translation(), 6);
  // Calling with 6 and then 2: the tritone label from the first call is gone after the second,
  // which qualifies only the second.
  LabelIntervalButtons(state, Translation(), 2);
  EXPECT_EQ(state.Buttons[13]->Text, T(u"Quarte"));
  EXPECT_EQ(state.Buttons[11]->Text, T(u"große|Sekunde"));
}

}  // namespace
}  // namespace tralindo
