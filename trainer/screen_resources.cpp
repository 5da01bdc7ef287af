/*
 * Loads the screen pictures from DataPath and builds the buttons from a fixed layout, whose nr is
 * also the button's slot in Buttons. ConnectLanguageHook makes each language change rerun both, so
 * new button objects with freshly translated labels replace the old ones. SelectIntervalButton and
 * LabelIntervalButtons then act on those slots.
 */
#include "trainer/screen_resources.h"

#include <iterator>

#include "localization/translator.h"
#include "platform/image.h"
#include "platform/platform.h"
#include "trainer/knopf_type.h"
#include "trainer/language.h"
#include "trainer/program_state.h"

namespace tralindo {

namespace {

// Buttons is grown to at least this many slots before the layouts write into it; the largest nr,
// 16, fits.
constexpr int32_t kButtonSlots = 20;

struct ButtonLayout {
  int32_t nr;
  int32_t x;
  int32_t y;
  const char16_t* label;
};

constexpr ButtonLayout kButtonLayouts[] = {
    {1, 500, 500, u"Hilfe"},   {2, 500, 100, u"Anspielen"}, {4, 500, 200, u"Vorspielen"},
    {10, 350, 500, u"Prime"},  {11, 350, 425, u"Sekunde"},  {12, 350, 350, u"kleine|Terz"},
    {13, 350, 275, u"Quarte"}, {14, 350, 200, u"Quinte"},   {15, 350, 125, u"Sexte"},
    {16, 350, 50, u"Oktave"},
};

// An empty slot is skipped. The only caller passes slots 11 to 13, after checking the list's size.
void Relabel(ProgramState& state, const Translator& translate, int32_t slot,
             const char16_t* german) {
  const auto& button = state.Buttons[slot];
  if (button) button->Text = translate(german);
}

}  // namespace

int32_t LoadScreenResources(ProgramState& state, Platform& platform) {
  LoadScreenImages(state, platform.streams);
  CreateScreenButtons(state, TranslatorOf(state, platform));
  return 0;
}

void ConnectLanguageHook(ProgramState& state, Platform& platform) {
  // The hook keeps references to state and platform, so both must outlive it.
  state.localization.OnLanguageChanged = [&state, &platform] {
    LoadScreenResources(state, platform);
  };
}

void LoadScreenImages(ProgramState& state, StreamLayer& streams) {
  Resources& res = state.resources;
  std::shared_ptr<Image>* const images[] = {&res.ButtonImage,     &res.SliderImage, &res.ScaleImage,
                                            &res.BackgroundImage, &res.FlagImage,   &res.TitleImage,
                                            &res.ArrowDownImage,  &res.ArrowUpImage};
  // This array runs parallel to images: names[i] is loaded into images[i], so the two orders must
  // match.
  const char16_t* const names[] = {u"ButtonN.png", u"Regler.png", u"Scala.png",   u"Hinter.png",
                                   u"Land.png",    u"TitelE.png", u"PfeilAb.png", u"PfeilAuf.png"};
  for (size_t i = 0; i < std::size(images); ++i) {
    *images[i] = LoadImageFromUrl(streams, res.DataPath + names[i], -1);
  }
}

void CreateScreenButtons(ProgramState& state, const Translator& translate) {
  // The list only ever grows, so extra slots and buttons outside the layout survive a rebuild.
  if (state.Buttons.size() < kButtonSlots) state.Buttons.resize(kButtonSlots);
  for (const ButtonLayout& button : kButtonLayouts) {
    state.Buttons[button.nr] =
        KnopfType::Create(button.nr, button.x, button.y, translate(button.label), 0, 1);
  }
}

int32_t SelectIntervalButton(ProgramState& state, int32_t slot) {
  // A slot without a button selects nothing and leaves the selection as it is.
  if (slot < 0 || slot >= static_cast<int32_t>(state.Buttons.size()) || !state.Buttons[slot]) {
    return 0;
  }
  // Every button loses its mark first, so after a valid call only the chosen slot holds Color 1.
  for (const auto& button : state.Buttons) {
    if (button) button->Color = 0;
  }
  state.Buttons[slot]->Color = 1;
  return 0;
}

int32_t LabelIntervalButtons(ProgramState& state, const Translator& translate, int32_t interval) {
  if (state.Buttons.size() < kButtonSlots) return 0;
  // The default labels are set first, so a label from an earlier interval never lingers. The
  // interval in semitones then picks one button's precise name. For example, 6 keeps Sekunde and
  // Terz and shows Tritonus on button 13, while 5 and 7 keep all three defaults.
  Relabel(state, translate, 11, u"Sekunde");
  Relabel(state, translate, 12, u"Terz");
  Relabel(state, translate, 13, u"Quarte");
  switch (interval) {
    case 1:
      Relabel(state, translate, 11, u"kleine|Sekunde");
      break;
    case 2:
      Relabel(state, translate, 11, u"große|Sekunde");
      break;
    case 3:
      Relabel(state, translate, 12, u"kleine|Terz");
      break;
    case 4:
      Relabel(state, translate, 12, u"große|Terz");
      break;
    case 6:
      Relabel(state, translate, 13, u"Tritonus");
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace tralindo
