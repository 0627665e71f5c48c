#pragma once
// Helpers of the outside-service tests.

#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace liftpark::services {

/** An empty directory of this process and the running test, under the system's temporary directory. */
inline std::filesystem::path fresh_test_dir(std::string_view prefix) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / (std::string(prefix) + std::to_string(::getpid()) + "_" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

}  // namespace liftpark::services
