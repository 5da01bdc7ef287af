// Diagnostic lines on standard output.
#pragma once

#include "platform/text.h"

namespace tralindo {

class Console {
 public:
  virtual ~Console() = default;
  // Writes the text and a line end to standard output (UTF-8) and flushes.
  virtual void PrintLine(const Text& text) = 0;
};

}  // namespace tralindo
