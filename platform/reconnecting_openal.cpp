#include "platform/reconnecting_openal.h"

#include <algorithm>

#include "platform/device_names.h"

namespace tralindo {

ReconnectingOpenAl::~ReconnectingOpenAl() {
  for (const auto& capture : captures_) {
    if (capture->device != nullptr) library_.alcCaptureCloseDevice(capture->device);
  }
}

ReconnectingOpenAl::Capture* ReconnectingOpenAl::Find(AlDevice handle) const {
  for (const auto& capture : captures_) {
    if (capture.get() == handle) return capture.get();
  }
  return nullptr;
}

AlDevice ReconnectingOpenAl::DeviceBehind(AlDevice handle) const {
  const Capture* capture = Find(handle);
  return capture != nullptr ? capture->device : handle;
}

AlDevice ReconnectingOpenAl::OpenMicrophone(const Capture& capture, const char* name,
                                            std::string& opened) {
  opened.clear();
  AlDevice device =
      library_.alcCaptureOpenDevice(name, capture.frequency, capture.format, capture.bufferFrames);
  if (device == nullptr) return nullptr;
  const char* deviceName = library_.alcGetString(device, kAlcCaptureDeviceSpecifier);
  opened = deviceName != nullptr ? deviceName : "";
  if (!IsOutputMonitor(opened)) return device;
  library_.alcCaptureCloseDevice(device);
  return nullptr;
}

AlDevice ReconnectingOpenAl::alcCaptureOpenDevice(const char* name, uint32_t frequency,
                                                  int32_t format, int32_t bufferFrames) {
  auto capture = std::make_unique<Capture>();
  capture->hasName = name != nullptr;
  capture->name = name != nullptr ? name : "";
  capture->frequency = frequency;
  capture->format = format;
  capture->bufferFrames = bufferFrames;
  std::string opened;
  capture->device = OpenMicrophone(*capture, name, opened);
  const int32_t now = clock_.MillisecondClock();
  if (capture->device != nullptr) {
    capture->deviceName = opened;
    capture->watch.Restored(now);
  } else if (IsOutputMonitor(opened)) {
    // A capture device opened, but no microphone: a real input is awaited.
    capture->watch.Lost(now);
  } else {
    return nullptr;
  }
  captures_.push_back(std::move(capture));
  return captures_.back().get();
}

void ReconnectingOpenAl::alcCaptureStart(AlDevice device) {
  Capture* capture = Find(device);
  if (capture == nullptr) return library_.alcCaptureStart(device);
  capture->started = true;
  if (capture->device != nullptr) library_.alcCaptureStart(capture->device);
}

void ReconnectingOpenAl::alcCaptureStop(AlDevice device) {
  Capture* capture = Find(device);
  if (capture == nullptr) return library_.alcCaptureStop(device);
  capture->started = false;
  if (capture->device != nullptr) library_.alcCaptureStop(capture->device);
}

int32_t ReconnectingOpenAl::alcCaptureCloseDevice(AlDevice device) {
  const auto it = std::find_if(captures_.begin(), captures_.end(),
                               [&](const auto& capture) { return capture.get() == device; });
  if (it == captures_.end()) return library_.alcCaptureCloseDevice(device);
  const AlDevice real = (*it)->device;
  captures_.erase(it);
  return real != nullptr ? library_.alcCaptureCloseDevice(real) : 1;
}

void ReconnectingOpenAl::Watch(Capture& capture) {
  const int32_t now = clock_.MillisecondClock();
  if (!capture.watch.IsLost() && capture.watch.CheckDue(now)) {
    // A library without ALC_EXT_disconnect leaves the value alone.
    int32_t connected = 1;
    library_.alcGetIntegerv(capture.device, kAlcConnected, 1, &connected);
    if (connected == 0) capture.watch.Lost(now);
  }
  if (!capture.watch.RetryDue(now)) return;
  std::string name;
  bool byName = false;
  if (!ReplacementListed(capture, name, byName)) return;
  std::string opened;
  AlDevice fresh = OpenMicrophone(capture, byName ? name.c_str() : nullptr, opened);
  if (fresh == nullptr) return;
  if (capture.device != nullptr) library_.alcCaptureCloseDevice(capture.device);
  capture.device = fresh;
  capture.deviceName = opened.empty() && byName ? name : opened;
  capture.watch.Restored(now);
  if (capture.started) library_.alcCaptureStart(fresh);
}

bool ReconnectingOpenAl::ReplacementListed(const Capture& capture, std::string& name,
                                           bool& byName) {
  const std::vector<std::string> listed =
      DeviceNameList(library_.alcGetString(nullptr, kAlcCaptureDeviceSpecifier));
  if (!capture.deviceName.empty() &&
      std::find(listed.begin(), listed.end(), capture.deviceName) != listed.end()) {
    name = capture.deviceName;
    byName = true;
    return true;
  }
  // Asked right after the list, which brings it up to date.
  const char* fallback = library_.alcGetString(nullptr, kAlcCaptureDefaultDeviceSpecifier);
  if (fallback != nullptr && *fallback != '\0' && !IsOutputMonitor(fallback)) {
    name = fallback;
    byName = true;
    return true;
  }
  // A named device is awaited while no named microphone is the default.
  if (!capture.deviceName.empty()) return false;
  // One that had no name (a library that cannot name its devices, a
  // microphone described by no words, or no microphone yet) is asked for as
  // the program first asked for it, and judged by the name of the device
  // that opens: the library leaves a device of no name out of its list, and
  // then names the first one listed as the default, a monitor as likely as
  // not, while the system's default is that device.
  name = capture.name;
  byName = capture.hasName;
  return true;
}

void ReconnectingOpenAl::alcGetIntegerv(AlDevice device, int32_t param, int32_t size,
                                        int32_t* data) {
  Capture* capture = Find(device);
  if (capture == nullptr) return library_.alcGetIntegerv(device, param, size, data);
  Watch(*capture);
  if (capture->device != nullptr)
    return library_.alcGetIntegerv(capture->device, param, size, data);
  // No microphone: nothing waits.
  if (param == kAlcCaptureSamples && size >= 1) *data = 0;
}

const char* ReconnectingOpenAl::alcGetString(AlDevice device, int32_t param) {
  const Capture* capture = Find(device);
  if (capture != nullptr && capture->device == nullptr) return "";
  return library_.alcGetString(capture != nullptr ? capture->device : device, param);
}

void ReconnectingOpenAl::alcCaptureSamples(AlDevice device, void* buffer, int32_t frames) {
  const Capture* capture = Find(device);
  if (capture != nullptr && capture->device == nullptr) return;  // no frames wait
  library_.alcCaptureSamples(capture != nullptr ? capture->device : device, buffer, frames);
}

}  // namespace tralindo
