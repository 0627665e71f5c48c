#pragma once
// A fresh folder name under the system's temporary directory for one test. ctest runs test cases side by side,
// each in a process of its own, so the name carries the process id (an unseeded random number is the same in
// every process) and a count for the folders one process makes.

#include <filesystem>
#include <string>

#include <unistd.h>

namespace lp::test {

inline std::filesystem::path unique_temp_dir(const std::string& prefix) {
  static int made = 0;
  return std::filesystem::temp_directory_path() /
         (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
}

}  // namespace lp::test
