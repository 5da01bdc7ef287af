// The platform services the translation uses: the streams it reads the table
// file from, the console it reports on and the keyboard whose Escape stops the
// loading of the table.
#pragma once

#include "platform/console.h"
#include "platform/input.h"
#include "platform/stream_layer.h"

namespace tralindo {

struct LocalizationServices {
  StreamLayer& streams;
  Console& console;
  Input& input;
};

}  // namespace tralindo
