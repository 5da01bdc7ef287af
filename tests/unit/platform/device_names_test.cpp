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
  Names outputs;
  bool monitor;
};

void PrintTo(const MonitorCase& c, std::ostream* os) { *os << c.name; }

class OutputMonitorTest : public ::testing::TestWithParam<MonitorCase> {};

TEST_P(OutputMonitorTest, TellsAMonitorFromAMicrophone) {
  const MonitorCase& c = GetParam();
  EXPECT_EQ(IsOutputMonitor(c.capture, c.outputs), c.monitor) << c.capture;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputMonitorTest,
    ::testing::Values(
        // As OpenAL Soft names them with PulseAudio.
        MonitorCase{"null_sinks_monitor", "Monitor of Null Output", {"Null Output"}, true},
        MonitorCase{"monitor_of_an_output_described_in_german",
                    "Monitor of Null-Ausgabe",
                    {"Null-Ausgabe"},
                    true},
        MonitorCase{
            "pipe_source", "Unix FIFO source /tmp/run/microphone.fifo", {"Null Output"}, false},
        MonitorCase{"described_microphone", "Laptop Microphone", {"Null Output"}, false},
        // The prefix alone, when the outputs are not named.
        MonitorCase{"prefix_without_outputs", "Monitor of Speaker", {}, true},
        MonitorCase{"microphone_without_outputs", "Laptop Microphone", {}, false},
        // A monitor worded otherwise still names its output.
        MonitorCase{
            "prefix_in_another_language", "Moniteur de Haut-parleurs", {"Haut-parleurs"}, true},
        MonitorCase{"output_named_first", "Lautsprecher (Monitor)", {"Lautsprecher"}, true},
        MonitorCase{"second_of_two_outputs", "Moniteur de HDMI", {"Haut-parleurs", "HDMI"}, true},
        // A sound card's input is often described like its output.
        MonitorCase{"input_named_like_its_output",
                    "Built-in Audio Analog Stereo",
                    {"Built-in Audio Analog Stereo"},
                    false},
        // When in doubt, taken for a monitor.
        MonitorCase{
            "input_named_after_an_output_and_more", "USB Headset Mono", {"USB Headset"}, true},
        MonitorCase{"an_empty_output_name_matches_nothing", "Laptop Microphone", {""}, false}),
    testing::ParamName());

}  // namespace
}  // namespace tralindo
