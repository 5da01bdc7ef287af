// Fuzz target: the translation-table reader over any bytes as the table.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "localization/ini_reader.h"
#include "localization/localization_services.h"
#include "localization/localization_state.h"
#include "support/fakes.h"

// Each input becomes the table, then four sections times five keys (the last key empty) are looked
// up; the values are dropped, so only crashes and sanitizer reports count.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tralindo;
  static testing::FakePlatform fake;  // one canvas for the whole run
  // The fake is static, so console lines and key queries left by earlier inputs are cleared here.
  fake.console.Clear();
  fake.input.keyQueries.clear();
  fake.streams.RegisterIncbin(u"TRANSLATION.INI", data, size);
  // A new state for each input, so nothing from an earlier input carries into these lookups.
  auto loc = std::make_unique<LocalizationState>();
  const LocalizationServices services{fake.streams, fake.console, fake.input};
  const Text file = u"incbin::TRANSLATION.INI";
  for (const Text section : {u"Deutsch", u"English", u"Swedish", u"Czech"}) {
    for (const Text key : {u"10", u"53", u"71", u"998", u""})
      ReadIniValue(*loc, services, file, section, key);
  }
  return 0;
}
