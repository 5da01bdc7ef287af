// The translation bound to what it works with: the state it caches in, the
// services it reads and reports through and the table file it looks texts up
// in. A part that only shows translated texts takes one of these instead of
// the whole program; calling it is Translate (localization/translation.h).
#pragma once

#include <utility>

#include "localization/localization_services.h"
#include "localization/localization_state.h"
#include "localization/translation.h"
#include "platform/text.h"

namespace tralindo {

class Translator {
 public:
  Translator(LocalizationState& loc, const LocalizationServices& services, Text tableFile)
      : loc_(loc), services_(services), tableFile_(std::move(tableFile)) {}

  // The text in the current language; the empty text stays empty.
  Text operator()(const Text& text) const { return Translate(loc_, services_, tableFile_, text); }

 private:
  LocalizationState& loc_;
  LocalizationServices services_;
  Text tableFile_;
};

}  // namespace tralindo
