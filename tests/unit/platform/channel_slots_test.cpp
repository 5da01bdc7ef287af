// The channel pool: which slot a fresh channel takes when sources run out,
// and that a reference to a channel taken over or let go reaches nothing.
#include "platform/channel_slots.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace tralindo {
namespace {

// A sound output with at most `limit` sources at a time (limit < 0: an
// output that needs no sources, as the silent driver). A source is live from
// its making until it is deleted; the test says which have played to their end.
class FakeSources : public ChannelSources {
 public:
  explicit FakeSources(int limit) : limit_(limit) {}

  bool ProvideSource(uint32_t& source) override {
    if (limit_ < 0 || source != 0) return true;
    if (static_cast<int>(live.size()) >= limit_) {
      exhausted_ = true;
      return false;
    }
    source = nextSource_++;
    live.insert(source);
    return true;
  }
  bool MoreSourcesPossible() const override { return !exhausted_; }
  bool SourceHasEnded(uint32_t source) const override {
    EXPECT_EQ(live.count(source), 1u) << "asked about source " << source << " that is gone";
    return ended.count(source) > 0;
  }
  void DeleteSource(uint32_t source) override {
    EXPECT_EQ(live.erase(source), 1u) << "source " << source << " deleted twice or never made";
    ended.erase(source);
  }
  // A new output: sources can be made again.
  void Restart() { exhausted_ = false; }

  std::set<uint32_t> live;
  std::set<uint32_t> ended;

 private:
  int limit_;
  bool exhausted_ = false;
  uint32_t nextSource_ = 1;
};

// One step on named channels: cue a fresh one (and which channel it must take
// over, none when it gets a source of its own), cue one again, start one, or
// let one's source play to its end.
enum class Op { kFresh, kRecue, kStart, kEnd };
struct Step {
  Op op;
  std::string channel;
  std::string takesOver;  // for kFresh: empty when a new source serves it
};

struct TakeOverCase {
  std::string name;
  int sources;
  std::vector<Step> steps;
};

void PrintTo(const TakeOverCase& c, std::ostream* os) { *os << c.name; }

class ChannelTakeOverTest : public ::testing::TestWithParam<TakeOverCase> {};

TEST_P(ChannelTakeOverTest, AFreshChannelTakesTheRightSlotAndTheOldReferenceGoesStale) {
  const TakeOverCase& c = GetParam();
  FakeSources sources(c.sources);
  ChannelSlots slots;
  std::map<std::string, ChannelRef> refs;
  std::set<ChannelRef> stale;
  for (size_t i = 0; i < c.steps.size(); ++i) {
    const Step& step = c.steps[i];
    SCOPED_TRACE("step " + std::to_string(i) + " on " + step.channel);
    switch (step.op) {
      case Op::kFresh: {
        const uint32_t expectedSource =
            step.takesOver.empty() ? 0 : slots.Find(refs.at(step.takesOver))->source;
        const ChannelRef ref = slots.TakeFresh(sources);
        ASSERT_NE(ref, 0);
        ASSERT_NE(slots.Find(ref), nullptr);
        EXPECT_FALSE(slots.Find(ref)->started);
        if (!step.takesOver.empty()) {
          EXPECT_EQ(slots.Find(ref)->source, expectedSource);
          EXPECT_EQ(slots.Find(refs.at(step.takesOver)), nullptr) << "old reference still valid";
          stale.insert(refs.at(step.takesOver));
          refs.erase(step.takesOver);
        }
        EXPECT_EQ(stale.count(ref), 0u) << "a stale reference was given again";
        sources.ended.erase(slots.Find(ref)->source);  // cueing rewinds the source
        refs[step.channel] = ref;
        break;
      }
      case Op::kRecue: {
        ChannelSlot* slot = slots.Find(refs.at(step.channel));
        ASSERT_NE(slot, nullptr);
        slots.Recue(*slot);
        EXPECT_EQ(slots.Find(refs.at(step.channel)), slot);
        EXPECT_FALSE(slot->started);
        sources.ended.erase(slot->source);  // the library rewinds it
        break;
      }
      case Op::kStart:
        slots.MarkStarted(*slots.Find(refs.at(step.channel)));
        break;
      case Op::kEnd:
        sources.ended.insert(slots.Find(refs.at(step.channel))->source);
        break;
    }
    // Every live channel holds a source of its own, and stale ones reach nothing.
    std::set<uint32_t> held;
    for (const auto& [name, ref] : refs) {
      const ChannelSlot* slot = slots.Find(ref);
      ASSERT_NE(slot, nullptr) << name << " went stale";
      EXPECT_TRUE(held.insert(slot->source).second) << name << " shares its source";
    }
    for (const ChannelRef ref : stale) EXPECT_EQ(slots.Find(ref), nullptr);
  }
  EXPECT_LE(static_cast<int>(sources.live.size()), c.sources);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChannelTakeOverTest,
                         ::testing::Values(TakeOverCase{"within_the_sources_each_gets_its_own",
                                                        3,
                                                        {{Op::kFresh, "a", ""},
                                                         {Op::kFresh, "b", ""},
                                                         {Op::kFresh, "c", ""}}},
                                           TakeOverCase{"never_started_goes_before_sounding",
                                                        3,
                                                        {{Op::kFresh, "a", ""},
                                                         {Op::kFresh, "b", ""},
                                                         {Op::kFresh, "c", ""},
                                                         {Op::kStart, "a", ""},
                                                         {Op::kStart, "c", ""},
                                                         {Op::kFresh, "d", "b"},
                                                         {Op::kFresh, "e", "d"}}},
                                           TakeOverCase{"ended_goes_first_oldest_start_first",
                                                        3,
                                                        {{Op::kFresh, "a", ""},
                                                         {Op::kFresh, "b", ""},
                                                         {Op::kFresh, "c", ""},
                                                         {Op::kStart, "b", ""},
                                                         {Op::kStart, "a", ""},
                                                         {Op::kEnd, "a", ""},
                                                         {Op::kEnd, "b", ""},
                                                         {Op::kFresh, "d", "b"},
                                                         {Op::kFresh, "e", "a"},
                                                         {Op::kFresh, "f", "c"}}},
                                           TakeOverCase{"all_sounding_oldest_start_is_taken",
                                                        2,
                                                        {{Op::kFresh, "a", ""},
                                                         {Op::kFresh, "b", ""},
                                                         {Op::kStart, "b", ""},
                                                         {Op::kStart, "a", ""},
                                                         {Op::kFresh, "c", "b"},
                                                         {Op::kStart, "c", ""},
                                                         {Op::kFresh, "d", "a"}}},
                                           TakeOverCase{"a_recue_counts_as_newest_cue",
                                                        2,
                                                        {{Op::kFresh, "a", ""},
                                                         {Op::kFresh, "b", ""},
                                                         {Op::kStart, "a", ""},
                                                         {Op::kEnd, "a", ""},
                                                         {Op::kRecue, "a", ""},
                                                         {Op::kFresh, "c", "b"},
                                                         {Op::kFresh, "d", "a"}}},
                                           TakeOverCase{"one_source_serves_every_note",
                                                        1,
                                                        {{Op::kFresh, "a", ""},
                                                         {Op::kStart, "a", ""},
                                                         {Op::kFresh, "b", "a"},
                                                         {Op::kStart, "b", ""},
                                                         {Op::kEnd, "b", ""},
                                                         {Op::kFresh, "c", "b"},
                                                         {Op::kFresh, "d", "c"}}}),
                         [](const auto& info) { return info.param.name; });

TEST(ChannelSlotsTest, ReferencesNeverGivenReachNothing) {
  FakeSources sources(4);
  ChannelSlots slots;
  const ChannelRef first = slots.TakeFresh(sources);
  const ChannelRef second = slots.TakeFresh(sources);
  ASSERT_NE(slots.Find(first), nullptr);
  ASSERT_NE(slots.Find(second), nullptr);
  EXPECT_NE(slots.Find(first), slots.Find(second));
  for (const ChannelRef never : {ChannelRef{0}, ChannelRef{-1}, ChannelRef{-first}, second + 1,
                                 ChannelRef{1 << 30}, ChannelRef{0x7FFFFFFF}}) {
    SCOPED_TRACE(never);
    EXPECT_EQ(slots.Find(never), nullptr);
  }
}

TEST(ChannelSlotsTest, LettingAllGoDeletesEachSourceOnceAndStalesEveryReference) {
  FakeSources sources(3);
  ChannelSlots slots;
  std::vector<ChannelRef> before;
  for (int i = 0; i < 3; ++i) before.push_back(slots.TakeFresh(sources));
  slots.MarkStarted(*slots.Find(before[1]));
  before.push_back(slots.TakeFresh(sources));  // takes over the first, never started
  ASSERT_EQ(slots.Find(before[0]), nullptr);
  ASSERT_NE(slots.Find(before[3]), nullptr);

  slots.LetAllGo(sources);
  EXPECT_TRUE(sources.live.empty());
  for (const ChannelRef ref : before) EXPECT_EQ(slots.Find(ref), nullptr);

  // A new output: the slots serve again with new sources, and no reference
  // of before comes back.
  sources.Restart();
  std::set<ChannelRef> after;
  for (int i = 0; i < 3; ++i) {
    const ChannelRef ref = slots.TakeFresh(sources);
    ASSERT_NE(ref, 0);
    ASSERT_NE(slots.Find(ref)->source, 0u);
    after.insert(ref);
  }
  EXPECT_EQ(slots.Slots().size(), 3u);
  EXPECT_EQ(sources.live.size(), 3u);
  for (const ChannelRef ref : before) EXPECT_EQ(after.count(ref), 0u);
  slots.LetAllGo(sources);
  slots.LetAllGo(sources);  // twice: nothing is deleted again
  EXPECT_TRUE(sources.live.empty());
}

// Without sources (the silent driver) the pool still ends at its size, then
// takes over the oldest channels.
TEST(ChannelSlotsTest, WithoutSourcesThePoolStopsGrowingAtItsSize) {
  FakeSources sources(-1);
  ChannelSlots slots;
  std::vector<ChannelRef> refs;
  for (int i = 0; i < ChannelSlots::kMaxChannels; ++i) refs.push_back(slots.TakeFresh(sources));
  EXPECT_EQ(slots.Slots().size(), static_cast<size_t>(ChannelSlots::kMaxChannels));
  EXPECT_EQ(std::set<ChannelRef>(refs.begin(), refs.end()).size(), refs.size());
  slots.MarkStarted(*slots.Find(refs[0]));
  const ChannelRef next = slots.TakeFresh(sources);
  ASSERT_NE(next, 0);
  EXPECT_EQ(slots.Slots().size(), static_cast<size_t>(ChannelSlots::kMaxChannels));
  EXPECT_EQ(slots.Find(refs[1]), nullptr) << "the oldest never started is taken over";
  EXPECT_NE(slots.Find(refs[0]), nullptr);
  EXPECT_NE(slots.Find(refs[2]), nullptr);
}

TEST(ChannelSlotsTest, AnOutputWithoutAnySourceGivesNoChannel) {
  FakeSources sources(0);
  ChannelSlots slots;
  EXPECT_EQ(slots.TakeFresh(sources), 0);
  EXPECT_EQ(slots.TakeFresh(sources), 0);
  EXPECT_TRUE(slots.Slots().empty());
}

// One slot taken over again and again: every reference is a valid positive
// number unlike the one before, and the one before goes stale, however far
// its generation has counted.
TEST(ChannelSlotsTest, ReferencesStayPositiveAndChangeThroughEveryGeneration) {
  FakeSources sources(1);
  ChannelSlots slots;
  ChannelRef previous = slots.TakeFresh(sources);
  ASSERT_GT(previous, 0);
  for (int i = 0; i < (1 << 20); ++i) {
    const ChannelRef ref = slots.TakeFresh(sources);
    if (ref <= 0 || ref == previous || slots.Find(previous) != nullptr ||
        slots.Find(ref) == nullptr) {
      FAIL() << "take " << i << ": reference " << ref << " after " << previous;
    }
    previous = ref;
  }
  EXPECT_EQ(slots.Slots().size(), 1u);
}

}  // namespace
}  // namespace tralindo
