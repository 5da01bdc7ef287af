#include "platform/reconnecting_openal.h"

#include <algorithm>

#include "platform/device_names.h"

namespace tralindo {

ReconnectingOpenAl::~ReconnectingOpenAl() {
  for (const auto& capture : captures_) library_.alcCaptureCloseDevice(capture->device);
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

AlDevice ReconnectingOpenAl::alcCaptureOpenDevice(const char* name, uint32_t frequency,
                                                  int32_t format, int32_t bufferFrames) {
  AlDevice device = library_.alcCaptureOpenDevice(name, frequency, format, bufferFrames);
  if (device == nullptr) return nullptr;
  auto capture = std::make_unique<Capture>();
  capture->device = device;
  capture->hasName = name != nullptr;
  capture->name = name != nullptr ? name : "";
  capture->frequency = frequency;
  capture->format = format;
  capture->bufferFrames = bufferFrames;
  const char* deviceName = library_.alcGetString(device, kAlcCaptureDeviceSpecifier);
  capture->deviceName = deviceName != nullptr ? deviceName : "";
  capture->watch.Restored(clock_.MillisecondClock());
  captures_.push_back(std::move(capture));
  return captures_.back().get();
}

void ReconnectingOpenAl::alcCaptureStart(AlDevice device) {
  Capture* capture = Find(device);
  if (capture == nullptr) return library_.alcCaptureStart(device);
  capture->started = true;
  library_.alcCaptureStart(capture->device);
}

void ReconnectingOpenAl::alcCaptureStop(AlDevice device) {
  Capture* capture = Find(device);
  if (capture == nullptr) return library_.alcCaptureStop(device);
  capture->started = false;
  library_.alcCaptureStop(capture->device);
}

int32_t ReconnectingOpenAl::alcCaptureCloseDevice(AlDevice device) {
  const auto it = std::find_if(captures_.begin(), captures_.end(),
                               [&](const auto& capture) { return capture.get() == device; });
  if (it == captures_.end()) return library_.alcCaptureCloseDevice(device);
  const AlDevice real = (*it)->device;
  captures_.erase(it);
  return library_.alcCaptureCloseDevice(real);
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
  if (!ReplacementListed(capture, name)) return;
  const bool byName = !capture.deviceName.empty() || capture.hasName;
  AlDevice fresh = library_.alcCaptureOpenDevice(byName ? name.c_str() : nullptr, capture.frequency,
                                                 capture.format, capture.bufferFrames);
  if (fresh == nullptr) return;
  library_.alcCaptureCloseDevice(capture.device);
  capture.device = fresh;
  if (byName) {
    const char* freshName = library_.alcGetString(fresh, kAlcCaptureDeviceSpecifier);
    capture.deviceName = freshName != nullptr ? freshName : name;
  }
  capture.monitorName.clear();
  capture.watch.Restored(now);
  if (capture.started) library_.alcCaptureStart(fresh);
}

bool ReconnectingOpenAl::ReplacementListed(Capture& capture, std::string& name) {
  if (capture.deviceName.empty()) {
    name = capture.name;
    return true;
  }
  const std::vector<std::string> listed =
      DeviceNameList(library_.alcGetString(nullptr, kAlcCaptureDeviceSpecifier));
  if (std::find(listed.begin(), listed.end(), capture.deviceName) != listed.end()) {
    name = capture.deviceName;
    return true;
  }
  // Asked right after the list, which brings it up to date.
  const char* fallback = library_.alcGetString(nullptr, kAlcCaptureDefaultDeviceSpecifier);
  if (fallback == nullptr || *fallback == '\0') return false;
  name = fallback;
  // The playback devices are listed only when the default changes: a
  // monitor stays the default for as long as nothing else is plugged in.
  if (name == capture.monitorName) return false;
  const std::vector<std::string> outputs =
      DeviceNameList(library_.alcGetString(nullptr, kAlcAllDevicesSpecifier));
  if (!IsOutputMonitor(name, outputs)) return true;
  capture.monitorName = name;
  return false;
}

void ReconnectingOpenAl::alcGetIntegerv(AlDevice device, int32_t param, int32_t size,
                                        int32_t* data) {
  Capture* capture = Find(device);
  if (capture == nullptr) return library_.alcGetIntegerv(device, param, size, data);
  Watch(*capture);
  library_.alcGetIntegerv(capture->device, param, size, data);
}

void ReconnectingOpenAl::alcCaptureSamples(AlDevice device, void* buffer, int32_t frames) {
  library_.alcCaptureSamples(DeviceBehind(device), buffer, frames);
}

}  // namespace tralindo
