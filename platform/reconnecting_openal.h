// The audio library's device calls, with a capture device that never records
// from an output's monitor, that comes back after it was lost, and that is
// replaced by the system's new default input.
//
// A capture device opened here is handed out as a handle of this object
// that stays the same for the whole run. The device the library opens is
// kept only when it is a microphone: a monitor (device_names.h says how one
// is told) would let the trainer hear its own piano. So when the system's
// default input is a monitor, as on a computer with no microphone, the
// handle is still handed out, but the monitor is closed at once and the
// handle has no device: it reports no frames waiting, as a silent
// microphone would, and a real input is waited for as for a lost device.
//
// Whenever the program asks such a handle for a value (it asks for the
// waiting frames before every read), the device behind it is looked at, at
// most every half second: once it reports itself lost (ALC_EXT_disconnect:
// the microphone went away, or the sound server), or while the handle has no
// device, the library's capture devices are listed, at most once a second,
// until one can take its place:
//
// - the lost device itself, when it is listed again (it comes first, even
//   while another device is the default);
// - else the library's default capture device, unless that is a monitor:
//   unplugging a headset leaves the computer's own microphone as the
//   system's default, and the learner goes on singing into that one; and a
//   microphone plugged into a computer that had none becomes its default;
// - else, when the device awaited had no name (a library that cannot name
//   its devices, a microphone described by no words, or none yet), the
//   default as the program first asked for it: the library leaves a device
//   of no name out of its list and then names another one as the default.
//
// The device found is opened with the same settings. When the device that
// opens is a monitor after all (the default had no name to judge it by, or
// changed in between), it is closed again at once, before anything is read,
// and the search goes on. Otherwise it takes the old one's place and is
// started if the program had started capture; from then on it is the device
// in use, the one awaited when it is lost in turn. A device that comes back
// while another one works is left alone. Meanwhile the lost device stays in
// place: it answers with what it still holds and then with no frames, as a
// silent microphone would.
//
// Playback devices and every other call pass through unchanged.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/device_watch.h"
#include "platform/openal_api.h"

namespace tralindo {

class ReconnectingOpenAl : public OpenAlApi {
 public:
  ReconnectingOpenAl(OpenAlApi& library, Clock& clock) : library_(library), clock_(clock) {}
  ReconnectingOpenAl(const ReconnectingOpenAl&) = delete;
  ReconnectingOpenAl& operator=(const ReconnectingOpenAl&) = delete;
  ~ReconnectingOpenAl() override;

  bool OpenALLibraryLoaded() override { return library_.OpenALLibraryLoaded(); }
  AlDevice alcOpenDevice(const char* name) override { return library_.alcOpenDevice(name); }
  int32_t alcCloseDevice(AlDevice device) override { return library_.alcCloseDevice(device); }
  AlDevice alcCaptureOpenDevice(const char* name, uint32_t frequency, int32_t format,
                                int32_t bufferFrames) override;
  void alcCaptureStart(AlDevice device) override;
  void alcCaptureStop(AlDevice device) override;
  int32_t alcCaptureCloseDevice(AlDevice device) override;
  void alcGetIntegerv(AlDevice device, int32_t param, int32_t size, int32_t* data) override;
  const char* alcGetString(AlDevice device, int32_t param) override;
  void alcCaptureSamples(AlDevice device, void* buffer, int32_t frames) override;

  // The library's device behind a handle of this object (the handle itself
  // when it is not one of them; null while the handle has no device).
  AlDevice DeviceBehind(AlDevice handle) const;

 private:
  struct Capture {
    AlDevice device = nullptr;  // null while no microphone is there
    bool hasName = false;
    std::string name;        // as the program asked for it
    std::string deviceName;  // as the library named the device in use
    uint32_t frequency = 0;
    int32_t format = 0;
    int32_t bufferFrames = 0;
    bool started = false;
    DeviceWatch watch;
  };

  Capture* Find(AlDevice handle) const;
  // Opens a capture device with the settings of `capture`, by `name` or,
  // when null, as the library's default; null when it does not open or
  // when it is a monitor (then closed again). `opened` gets the name of the
  // device that opened, empty when none did.
  AlDevice OpenMicrophone(const Capture& capture, const char* name, std::string& opened);
  void Watch(Capture& capture);
  // The device to open in place of a lost one, when one can be had now:
  // by `name` when `byName`, else as the program first asked for it.
  bool ReplacementListed(const Capture& capture, std::string& name, bool& byName);

  OpenAlApi& library_;
  Clock& clock_;
  std::vector<std::unique_ptr<Capture>> captures_;  // open ones; a handle is an element's address
};

}  // namespace tralindo
