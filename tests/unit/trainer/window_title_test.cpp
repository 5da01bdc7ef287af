/*
 * Tests that the window title is built as the banner, a run of spaces and the notice, sized to the
 * requested width, and is also set as the application title.
 */
#include "trainer/window_title.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fakes.h"

namespace tralindo {
namespace {

// A requested width with the title length and space count it must yield; widths above 129 still
// give 129 characters and 68 spaces.
struct TitleCase {
  int32_t width;
  size_t expectedLength;
  size_t expectedSpaces;
};

class WindowTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(WindowTitleTest, BannerSpacesAndNoticeFillTheWidth) {
  testing::FakeOs os;
  const TitleCase c = GetParam();
  const Text title = SetWindowTitleForEdition(os, c.width, 0);
  const Text banner = kTitleBanner;
  const Text notice = kTitleNotice;
  EXPECT_EQ(title.size(), c.expectedLength);
  EXPECT_EQ(title.substr(0, banner.size()), banner);
  EXPECT_EQ(title.substr(title.size() - notice.size()), notice);
  EXPECT_EQ(title.substr(banner.size(), c.expectedSpaces), Text(c.expectedSpaces, u' '));
  EXPECT_EQ(os.ApplicationTitle(), title);
}

// The banner has 32 characters and the notice 29, so 61 leave no room.
INSTANTIATE_TEST_SUITE_P(Widths, WindowTitleTest,
                         ::testing::Values(TitleCase{97, 97, 36}, TitleCase{61, 61, 0},
                                           TitleCase{61 + 68, 129, 68},
                                           TitleCase{61 + 100, 129, 68}),
                         [](const ::testing::TestParamInfo<TitleCase>& info) {
                           // Names each case by its width.
                           return "width" + std::to_string(info.param.width);
                         });

// Fixes the lengths that the width cases rely on.
TEST(WindowTitle, NoticeLineHasTwentyNineCharacters) {
  EXPECT_EQ(Text(kTitleNotice).size(), 29u);
  EXPECT_EQ(Text(kTitleBanner), u"Quillon Music Education Software");
}

}  // namespace
}  // namespace tralindo
