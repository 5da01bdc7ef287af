#include "platform/device_names.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/param_names.h"

namespace tralindo {
namespace {

using Names = std::vector<std::string>;

TEST(DeviceNameListTest, SplitsTheLibrarysList) {
  EXPECT_EQ(DeviceNameList(nullptr), Names{});
  EXPECT_EQ(DeviceNameList(""), Names{});
  const char list[] = "Monitor of Null Output\0Laptop Microphone\0";
  EXPECT_EQ(DeviceNameList(list), (Names{"Monitor of Null Output", "Laptop Microphone"}));
}

struct MonitorCase {
  const char* name;
  const char* capture;
  bool monitor;
};

void PrintTo(const MonitorCase& c, std::ostream* os) { *os << c.name; }

class OutputMonitorTest : public ::testing::TestWithParam<MonitorCase> {};

TEST_P(OutputMonitorTest, TellsAMonitorFromAMicrophone) {
  const MonitorCase& c = GetParam();
  EXPECT_EQ(IsOutputMonitor(c.capture), c.monitor) << c.capture;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputMonitorTest,
    ::testing::Values(
        // As OpenAL Soft names them with PulseAudio or PipeWire.
        MonitorCase{"null_sinks_monitor", "Monitor of Null Output", true},
        MonitorCase{"monitor_of_an_output_described_in_german", "Monitor of Null-Ausgabe", true},
        MonitorCase{"monitor_of_an_output_described_by_no_words", "Monitor of ", true},
        MonitorCase{"second_monitor_of_the_same_name", "Monitor of HDMI #2", true},
        // PulseAudio's words for a monitor once its output has been
        // described anew, as a combined or a network output is.
        MonitorCase{"combined_outputs_monitor",
                    "Monitor Source of Simultaneous output to Null Output", true},
        MonitorCase{"network_outputs_monitor", "Monitor Source of speaker on anna@studio", true},
        MonitorCase{"pipe_source", "Unix FIFO source /tmp/run/microphone.fifo", false},
        MonitorCase{"described_microphone", "Laptop Microphone", false},
        MonitorCase{"microphone_described_by_no_words", "", false},
        // A headset's microphone is often described by its output's words,
        // or those and more: still a microphone.
        MonitorCase{"input_named_like_its_output", "Built-in Audio Analog Stereo", false},
        MonitorCase{"input_named_after_an_output_and_more", "USB Headset Microphone", false},
        MonitorCase{"monitor_named_in_the_middle", "USB Headset Monitor of Sound", false},
        MonitorCase{"monitor_source_named_in_the_middle", "USB Headset Monitor Source of Sound",
                    false}),
    testing::ParamName());

}  // namespace
}  // namespace tralindo
