#include "trainer/manual.h"

#include "platform/platform.h"
#include "trainer/language.h"
#include "trainer/program_state.h"

namespace tralindo {

namespace {

constexpr uint32_t kManualMode = 0600;
constexpr uint32_t kInstallerMode = 0700;

// The program's own folder inside the temporary directory, with owner-only
// access, so that no other user can plant or swap the files that the program
// opens or runs. It is looked up anew at every use, so a folder removed while
// the program runs (by a cleaner of the temporary directory) is made again.
// The empty text when there is none; the next use tries again.
Text PrivateTempDir(Os& os) { return os.PrivateDirectory(TempDir(os)); }

// Copies the archive entry into the private folder under the given name.
// The path of the copy, or the empty text when nothing was copied.
Text CopyToPrivateDir(Platform& platform, const Text& source, const Text& name, uint32_t mode) {
  const Text dir = PrivateTempDir(platform.os);
  if (dir.empty()) return Text();
  Text destination = dir + u"/" + name;
  if (platform.streams.CopyFileByUrl(source, destination, mode) != 1) return Text();
  return destination;
}

}  // namespace

// TEMP, else TMP; where neither is set, as is usual on Linux, TMPDIR and
// then /tmp, so the files never land in the root directory.
Text TempDir(Os& os) {
  Text t = os.EnvironmentValue(u"TEMP");
  if (t.empty()) t = os.EnvironmentValue(u"TMP");
  if (t.empty()) t = os.EnvironmentValue(u"TMPDIR");
  if (t.empty()) t = u"/tmp";
  return t;
}

// Copies the current language's manual out of the archive as "Anleitung.PDF"
// and hands it to the desktop's viewer, without waiting for it. Only a copy
// made by this call is opened.
int32_t OpenManual(ProgramState& state, Platform& platform) {
  const Text path = CopyToPrivateDir(
      platform, state.resources.DataPath + state.localization.CurrentManual + u".PDF",
      u"Anleitung.PDF", kManualMode);
  if (!path.empty()) platform.os.OpenUrlInShell(path);
  return 0;
}

// The audio library is missing: opens the manual, copies the library's
// installer out of the archive, asks the learner to install it, runs it and
// waits for it, asks for a restart and ends the program. The installer runs
// only when this run's copy of it succeeded and is executable by its owner.
void InstallAudioLibrary(ProgramState& state, Platform& platform) {
  OpenManual(state, platform);
  Text installer = CopyToPrivateDir(platform, state.resources.DataPath + u"oalinst.exe",
                                    u"oalinst.exe", kInstallerMode);
  if (!installer.empty() && !platform.os.MakeOwnerExecutable(installer)) installer.clear();
  platform.os.ShowNotice(
      Translate(state, platform, u"Zuerst OpenAl Treiber installieren oder Handbuch lesen"), 0);
  if (!installer.empty()) platform.os.RunProcessAndWait(installer);
  platform.os.ShowNotice(Translate(state, platform, u"Jetzt bitte Tralindo erneut starten!"), 0);
  platform.os.EndProgram();
}

}  // namespace tralindo
