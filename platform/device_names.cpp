/*
 * Splits the library's device list into names and tells output monitors by their prefix.
 */
#include "platform/device_names.h"

#include <cstring>

namespace tralindo {

std::vector<std::string> DeviceNameList(const char* list) {
  std::vector<std::string> names;
  if (list == nullptr) return names;
  // Each step skips a name and its zero byte; an empty name ends the list.
  for (const char* entry = list; *entry != '\0'; entry += std::strlen(entry) + 1) {
    names.emplace_back(entry);
  }
  return names;
}

bool IsOutputMonitor(const std::string& captureName) {
  return captureName.starts_with("Monitor of ") || captureName.starts_with("Monitor Source of ");
}

}  // namespace tralindo
