/*
 * Joins the banner, a run of padding spaces and the notice into the window title, sets it through
 * the OS and returns it.
 */
#include "trainer/window_title.h"

#include "platform/os.h"

namespace tralindo {

const char16_t kTitleBanner[] = u"Quillon Music Education Software";
// The maker's notice line: exactly 29 characters.
const char16_t kTitleNotice[] = u"(c) 2026 Tralindo developers.";

namespace {
constexpr int32_t kSpaceRunLength = 68;
}

Text SetWindowTitleForEdition(Os& os, int32_t width, int32_t /*edition*/) {
  return SetWindowTitle(os, width);
}

Text SetWindowTitle(Os& os, int32_t width) {
  const Text banner = kTitleBanner;
  const Text notice = kTitleNotice;
  const Text spaceRun(kSpaceRunLength, u' ');
  // With width 97, as start-up passes, the 32-character banner and the 29-character notice leave
  // 36 padding spaces.
  const int32_t n =
      width - static_cast<int32_t>(banner.size()) - static_cast<int32_t>(notice.size());
  Text title = banner + LeftString(spaceRun, n) + notice;
  os.SetApplicationTitle(title);
  return title;
}

}  // namespace tralindo
