/*
 * Names each directory by process id and a counter, so tests running in parallel processes or
 * threads do not share one.
 */
#include "tests/support/temp_dir.h"

#include <unistd.h>
#include <atomic>
#include <string>
#include <system_error>

namespace testing_support {

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  path_ = std::filesystem::temp_directory_path() /
          ("runner-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
  // Clears what an earlier process with the same id may have left.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // A test may have made the directory read-only, which would block removal.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

}  // namespace testing_support
