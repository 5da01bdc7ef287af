/*
 * Builds the real services into one Platform, with the SDL window as display and input, and
 * registers the archive.
 */
#include "platform/real_platform.h"

namespace tralindo {

RealPlatform::RealPlatform(const uint8_t* archive, size_t archiveSize)
    : al(openal, clock),
      window(canvas, os),
      audio(openal, streams, clock),
      platform{canvas, window, window, clock, console, random, os, audio, al, streams} {
  streams.RegisterIncbin(u"RB5.ZIP", archive, archiveSize);
}

}  // namespace tralindo
