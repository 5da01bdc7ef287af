// Scripted and recording stand-ins for the platform's services, for unit
// tests of the program's logic. Drawing goes to a real Canvas and streams to
// a real StreamLayer; everything else is scripted here.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/runtime_error.h"

namespace tralindo::testing {

// A clock that moves only when told to (and by a step on every reading, when
// autoStep is set).
class FakeClock : public Clock {
 public:
  int32_t now = 1000;
  int32_t autoStep = 0;
  int32_t MillisecondClock() override {
    const int32_t reading = now;
    now = ClockAdd(now, autoStep);
    return reading;
  }
  void Delay(int32_t ms) override { now = ClockAdd(now, ms); }
  void Advance(int32_t ms) { now = ClockAdd(now, ms); }
};

// Presenting a frame advances the fake clock by frameMs and runs an optional
// hook, so a loop paced by PresentFrame moves through time.
class FakeDisplay : public Display {
 public:
  explicit FakeDisplay(FakeClock& clock) : clock_(clock) {}
  int32_t frameMs = 16;
  int presented = 0;
  bool opened = false;
  int32_t width = 0, height = 0, hertz = 0;
  std::function<void()> onPresent;
  void OpenGraphics(int32_t w, int32_t h, int32_t, int32_t hz, int32_t) override {
    opened = true;
    width = w;
    height = h;
    hertz = hz;
  }
  void PresentFrame(int32_t) override {
    ++presented;
    clock_.Advance(frameMs);
    if (onPresent) onPresent();
  }

 private:
  FakeClock& clock_;
};

// Input from a script: press counts per key, typed characters, pointer, and
// the held state of the left button. buttonScript is consumed one entry per
// ButtonIsDown call; when it is empty, buttonHeld answers. onButtonQuery runs
// before each answer (a test can move the pointer there, or the clock).
// keyOfChar names the key whose press typed a character code (codes not in it
// were typed by no counted key); TakeKeyPressOfLastChar uses up one press of
// that key while any is counted, and records the key in pressesTaken.
class FakeInput : public Input {
 public:
  std::map<int32_t, int32_t> keyHits;
  std::deque<int32_t> typed;
  std::map<int32_t, int32_t> keyOfChar;
  std::vector<int32_t> pressesTaken;
  int32_t x = 0, y = 0;
  bool buttonHeld = false;
  std::deque<bool> buttonScript;
  std::function<void()> onButtonQuery;
  std::function<void()> onTypedQuery;
  int closeRequests = 0;
  std::vector<int32_t> keyQueries;  // every code asked for, in order
  int buttonQueries = 0;

  int32_t KeyHitCount(int32_t code) override {
    keyQueries.push_back(code);
    const auto it = keyHits.find(code);
    if (it == keyHits.end()) return 0;
    const int32_t count = it->second;
    keyHits.erase(it);
    return count;
  }
  int32_t NextTypedChar() override {
    if (onTypedQuery) onTypedQuery();
    lastChar_ = 0;
    if (typed.empty()) return 0;
    const int32_t c = typed.front();
    typed.pop_front();
    lastChar_ = c;
    return c;
  }
  void TakeKeyPressOfLastChar() override {
    const auto key = keyOfChar.find(lastChar_);
    lastChar_ = 0;
    if (key == keyOfChar.end()) return;
    const auto hits = keyHits.find(key->second);
    if (hits == keyHits.end()) return;
    pressesTaken.push_back(key->second);
    if (--hits->second <= 0) keyHits.erase(hits);
  }
  int32_t PointerX() override { return x; }
  int32_t PointerY() override { return y; }
  bool ButtonIsDown(int32_t) override {
    ++buttonQueries;
    if (onButtonQuery) onButtonQuery();
    if (!buttonScript.empty()) {
      const bool held = buttonScript.front();
      buttonScript.pop_front();
      return held;
    }
    return buttonHeld;
  }
  bool CloseRequested() override {
    if (closeRequests <= 0) return false;
    --closeRequests;
    return true;
  }

 private:
  int32_t lastChar_ = 0;
};

class FakeConsole : public Console {
 public:
  std::vector<std::string> lines;  // UTF-8
  void PrintLine(const Text& text) override { lines.push_back(ToUtf8(text)); }
  void Clear() { lines.clear(); }
};

// Uniform draws from a seeded generator, or scripted values first.
class FakeRandom : public Random {
 public:
  std::deque<int32_t> script;
  std::vector<int32_t> seeds;
  std::mt19937 engine{12345};
  void SeedRandom(int32_t seed) override {
    seeds.push_back(seed);
    engine.seed(static_cast<uint32_t>(seed));
  }
  int32_t RandomIntInRange(int32_t low, int32_t high) override {
    if (!script.empty()) {
      const int32_t v = script.front();
      script.pop_front();
      return v;
    }
    return std::uniform_int_distribution<int32_t>(low, high)(engine);
  }
};

// Records what the program asks of the operating system. EndProgram throws
// ProgramEnded{0}; RaiseRuntimeError throws RuntimeError.
class FakeOs : public Os {
 public:
  std::map<std::string, std::string> env;
  Text title;
  std::vector<std::string> notices;
  std::vector<std::string> opened;  // paths handed to the desktop
  std::vector<std::string> ran;     // programs run
  int32_t runResult = 0;
  std::vector<std::string> privateDirs;
  std::string privateDirToMake;  // empty: making one fails
  std::vector<std::string> madeExecutable;
  std::function<void(const std::string&)> onRun;
  std::function<void(const std::string&)> onOpen;

  Text EnvironmentValue(const Text& name) override {
    const auto it = env.find(ToUtf8(name));
    return it == env.end() ? Text() : FromUtf8(it->second);
  }
  void SetApplicationTitle(const Text& t) override { title = t; }
  Text ApplicationTitle() override { return title; }
  void ShowNotice(const Text& text, int32_t) override { notices.push_back(ToUtf8(text)); }
  int32_t OpenUrlInShell(const Text& path) override {
    opened.push_back(ToUtf8(path));
    if (onOpen) onOpen(ToUtf8(path));
    return 1;
  }
  int32_t RunProcessAndWait(const Text& path) override {
    ran.push_back(ToUtf8(path));
    if (onRun) onRun(ToUtf8(path));
    return runResult;
  }
  Text PrivateDirectory(const Text& parent) override {
    privateDirs.push_back(ToUtf8(parent));
    return FromUtf8(privateDirToMake);
  }
  bool MakeOwnerExecutable(const Text& path) override {
    madeExecutable.push_back(ToUtf8(path));
    return true;
  }

 protected:
  void DoEndProgram() override { throw ProgramEnded{0}; }
  void DoRaiseRuntimeError(const Text& message) override { throw RuntimeError(ToUtf8(message)); }
};

// Records every call of the audio layer.
class FakeAudio : public AudioLayer {
 public:
  struct Cue {
    SoundRef sound;
    ChannelRef channel;
    float volume = -1.0f;
    float rate = 1.0f;
    bool playing = false;
  };
  std::vector<Text> driverNames{u"Null"};
  bool driversEnabled = false;
  std::vector<std::string> selected;
  std::map<std::string, int32_t> selectResult;  // default 1 for listed names
  std::vector<std::string> loadedUrls;
  std::vector<std::string> prefetchedUrls;
  std::vector<size_t> loadsBeforePrefetch;  // per PrefetchSounds call: loads made before it
  std::vector<Cue> cues;                    // index = channel - 1
  std::vector<ChannelRef> played;           // channels in the order they were unpaused
  int serviced = 0;                         // calls of ServiceAudioOutput

  int32_t EnableOpenALDrivers() override {
    driversEnabled = true;
    driverNames.insert(driverNames.begin(), u"OpenAL Default");
    return 1;
  }
  std::vector<Text> ListAudioDriverNames() override { return driverNames; }
  int32_t SelectAudioDriver(const Text& name) override {
    const std::string n = ToUtf8(name);
    selected.push_back(n);
    const auto it = selectResult.find(n);
    return it == selectResult.end() ? 1 : it->second;
  }
  void PrefetchSounds(const std::vector<Text>& urls) override {
    for (const Text& url : urls) prefetchedUrls.push_back(ToUtf8(url));
    loadsBeforePrefetch.push_back(loadedUrls.size());
  }
  SoundRef LoadSoundFromUrl(const Text& url, int32_t) override {
    loadedUrls.push_back(ToUtf8(url));
    return static_cast<SoundRef>(loadedUrls.size());
  }
  ChannelRef CueSoundOnChannel(SoundRef sound, ChannelRef) override {
    cues.push_back(Cue{sound, static_cast<ChannelRef>(cues.size() + 1)});
    return static_cast<ChannelRef>(cues.size());
  }
  void SetChannelVolumeLevel(ChannelRef channel, float volume) override {
    At(channel).volume = volume;
  }
  void SetChannelRate(ChannelRef channel, float rate) override { At(channel).rate = rate; }
  void UnpauseChannel(ChannelRef channel) override {
    At(channel).playing = true;
    played.push_back(channel);
  }
  void ServiceAudioOutput() override { ++serviced; }
  // The sound of the n-th channel that was started.
  const Cue& PlayedCue(size_t n) const { return cues.at(static_cast<size_t>(played.at(n) - 1)); }

 private:
  Cue& At(ChannelRef channel) { return cues.at(static_cast<size_t>(channel - 1)); }
};

// A scripted audio library: devices are fake handles; the capture device
// hands out frames from `pending` (16-bit samples) and records every call.
// Every capture open gives a new handle (capture() is the latest); only the
// latest reads as connected, and only while captureConnected is set. The
// capture devices the library lists are captureDeviceList; the default one
// is the first (the name of the default is that one's, unless defaultName
// is set), and a device asked for by name opens only while listed.
class FakeOpenAl : public OpenAlApi {
 public:
  bool libraryLoaded = true;
  bool outputAvailable = true;
  bool captureAvailable = true;
  bool captureConnected = true;
  std::vector<std::string> captureDeviceList{"Fake Microphone"};
  std::optional<std::string> defaultName;
  // The name asked for by each capture open ("" for the default device).
  std::vector<std::string> openedNames;
  std::deque<int16_t> pending;  // frames waiting at the capture device
  std::vector<std::string> calls;
  std::vector<int32_t> reads;  // frames asked for by each alcCaptureSamples
  // The device of every capture call: ("open" | "start" | "stop" | "close"
  // | "connected?" | "read" | "list" | "default", device), in order; the
  // last two are the list and the default device's name.
  std::vector<std::pair<std::string, AlDevice>> captureCalls;
  // Runs before every count query, e.g. to add frames as time passes.
  std::function<void()> onQuery;

  AlDevice output() { return &outputTag_; }
  AlDevice capture() { return capture(captureOpens_ > 0 ? captureOpens_ - 1 : 0); }
  // The handle of the n-th capture open (from 0).
  AlDevice capture(int n) { return &captureTags_[static_cast<size_t>(n) % kCaptureTags]; }
  int captureOpens() const { return captureOpens_; }

  bool OpenALLibraryLoaded() override { return libraryLoaded; }
  AlDevice alcOpenDevice(const char*) override {
    calls.push_back("alcOpenDevice");
    return outputAvailable ? output() : nullptr;
  }
  int32_t alcCloseDevice(AlDevice) override {
    calls.push_back("alcCloseDevice");
    return 1;
  }
  AlDevice alcCaptureOpenDevice(const char* name, uint32_t frequency, int32_t format,
                                int32_t bufferFrames) override {
    calls.push_back("alcCaptureOpenDevice " + std::to_string(frequency) + " " +
                    std::to_string(format) + " " + std::to_string(bufferFrames));
    openedNames.push_back(name != nullptr ? name : "");
    if (!captureAvailable) return nullptr;
    std::string opened;
    if (name != nullptr) {
      if (std::find(captureDeviceList.begin(), captureDeviceList.end(), name) ==
          captureDeviceList.end()) {
        return nullptr;
      }
      opened = name;
    } else if (!captureDeviceList.empty()) {
      opened = captureDeviceList.front();
    }
    captureNames_[static_cast<size_t>(captureOpens_) % kCaptureTags] = opened;
    ++captureOpens_;
    captureCalls.emplace_back("open", capture());
    return capture();
  }
  void alcCaptureStart(AlDevice device) override {
    calls.push_back("alcCaptureStart");
    captureCalls.emplace_back("start", device);
  }
  void alcCaptureStop(AlDevice device) override {
    calls.push_back("alcCaptureStop");
    captureCalls.emplace_back("stop", device);
  }
  int32_t alcCaptureCloseDevice(AlDevice device) override {
    calls.push_back("alcCaptureCloseDevice");
    captureCalls.emplace_back("close", device);
    return 1;
  }
  void alcGetIntegerv(AlDevice device, int32_t param, int32_t, int32_t* data) override {
    if (param == kAlcConnected) {
      captureCalls.emplace_back("connected?", device);
      *data = device == output() || (device == capture() && captureConnected) ? 1 : 0;
      return;
    }
    if (onQuery) onQuery();
    if (param == kAlcCaptureSamples) *data = static_cast<int32_t>(pending.size());
  }
  const char* alcGetString(AlDevice device, int32_t param) override {
    if (device == nullptr && param == kAlcCaptureDefaultDeviceSpecifier) {
      captureCalls.emplace_back("default", nullptr);
      list_ =
          defaultName ? *defaultName : (captureDeviceList.empty() ? "" : captureDeviceList.front());
      return list_.c_str();
    }
    if (param != kAlcCaptureDeviceSpecifier) return nullptr;
    if (device == nullptr) {
      captureCalls.emplace_back("list", nullptr);
      return List(captureDeviceList);
    }
    for (size_t i = 0; i < kCaptureTags; ++i) {
      if (device == &captureTags_[i]) return captureNames_[i].c_str();
    }
    return nullptr;
  }
  void alcCaptureSamples(AlDevice device, void* buffer, int32_t frames) override {
    reads.push_back(frames);
    captureCalls.emplace_back("read", device);
    auto* out = static_cast<uint8_t*>(buffer);
    for (int32_t i = 0; i < frames && !pending.empty(); ++i) {
      const auto v = static_cast<uint16_t>(pending.front());
      pending.pop_front();
      out[2 * i] = static_cast<uint8_t>(v & 0xFF);
      out[2 * i + 1] = static_cast<uint8_t>(v >> 8);
    }
  }

 private:
  static constexpr size_t kCaptureTags = 16;
  int outputTag_ = 0;
  int captureTags_[kCaptureTags] = {};
  std::string captureNames_[kCaptureTags];
  int captureOpens_ = 0;
  std::string list_;

  // As the library lists names: each ended by a zero byte, the list by an
  // empty name.
  const char* List(const std::vector<std::string>& names) {
    list_.clear();
    for (const std::string& name : names) {
      list_ += name;
      list_ += '\0';
    }
    list_ += '\0';
    return list_.c_str();
  }
};

// Every fake together with a real canvas and a real stream layer (with the
// embedded archive registered when the test links it, see archive_fixture.h).
struct FakePlatform {
  FakeClock clock;
  FakeDisplay display{clock};
  FakeInput input;
  FakeConsole console;
  FakeRandom random;
  FakeOs os;
  FakeAudio audio;
  FakeOpenAl al;
  StreamLayer streams;
  Canvas canvas;
  Platform platform{canvas, display, input, clock, console, random, os, audio, al, streams};
};

}  // namespace tralindo::testing
