#include "localization/ini_reader.h"

#include <algorithm>

#include "localization/localization_services.h"
#include "localization/localization_state.h"

namespace tralindo {
namespace {
// The cache holds at most this many lines; loading stops when it is full.
constexpr int32_t kCacheLines = 10000;
// A line with no CR after its start ends where a CR at this position of the
// text (counted from 1) would end it.
constexpr size_t kEndRulePosition = 9999;

void LoadCache(LocalizationState& loc, const LocalizationServices& services, const Text& file) {
  const Text text = services.streams.LoadWholeText(file);
  size_t start = 0;  // 0-based position of the current line's first character
  int32_t i = 0;
  for (;;) {
    size_t end = text.find(u'\r', start);
    if (end == Text::npos) {
      // Positions counted from 1: a line starting at 9,998 or earlier ends
      // before 9,999 (or at the end of the text), one starting at 9,999 is
      // empty, and one starting later runs to the end of the text.
      const size_t position = start + 1;
      if (position < kEndRulePosition) {
        end = std::min(text.size(), kEndRulePosition - 1);
      } else if (position == kEndRulePosition) {
        end = start;
      } else {
        end = text.size();
      }
    }
    const Text line = start < text.size() && end > start ? text.substr(start, end - start) : Text();
    loc.IniLines[static_cast<size_t>(i)] = line;
    services.console.PrintLine(line);

    const size_t lf = text.find(u'\n', start);
    if (lf == Text::npos) {
      loc.IniLineCount = i;
      return;
    }
    start = lf + 1;
    ++i;
    if (services.input.KeyHitCount(key::kEscape) > 0) {
      loc.IniLineCount = i;
      return;
    }
    if (i >= kCacheLines) {
      // Nothing is stored past the cache: the lines read so far stay.
      loc.IniLineCount = kCacheLines - 1;
      return;
    }
  }
}
}  // namespace

Text ReadIniValue(LocalizationState& loc, const LocalizationServices& services, const Text& file,
                  const Text& section, const Text& key) {
  if (loc.IniLines.empty()) loc.IniLines.assign(kCacheLines, Text());
  if (file != loc.IniFileName) {
    loc.IniFileName = file;
    LoadCache(loc, services, file);
  }
  const Text header = u"[" + section + u"]";
  bool inSection = false;
  for (int32_t i = 0; i <= loc.IniLineCount && i < kCacheLines; ++i) {
    const Text& line = loc.IniLines[static_cast<size_t>(i)];
    if (inSection && line.find(u'[') != Text::npos) return Text();
    if (inSection) {
      const size_t eq = line.find(u'=');
      const Text keyPart = eq == Text::npos ? Text() : line.substr(0, eq);
      if (keyPart == key) return eq == Text::npos ? Text() : line.substr(eq + 1);
    }
    if (line == header) inSection = true;
  }
  return Text();
}
}  // namespace tralindo
