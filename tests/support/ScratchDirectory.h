/*
 * Gives each test a folder of its own and makes it the working directory until the object is
 * destroyed. The constructor builds the name from a prefix, the running test's suite and name, and
 * the process id, clears anything left there and switches into it; the destructor switches back
 * and removes the folder.
 */
#pragma once
// A fresh folder for one test, named after the test, and the working directory while it lives.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport {

class ScratchDirectory {
  public:
    explicit ScratchDirectory(const std::string& prefix) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() / (prefix + std::string(info->test_suite_name()) + "_" +
                                                         info->name() + "_" + std::to_string(::getpid()));
        // A folder left by an earlier run with the same name is cleared so the test starts empty.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    // Restores the previous working directory before removing the folder, so the process never
    // stands in a deleted folder.
    ~ScratchDirectory() {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    // Copying is disabled so two objects cannot both restore the directory and remove the same
    // folder.
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& path() const { return dir_; }

  private:
    std::filesystem::path dir_;
    std::filesystem::path previous_;
};

}  // namespace testsupport
