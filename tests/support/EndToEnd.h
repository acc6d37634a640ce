#pragma once
// The fixture of the end-to-end tests that run a real program: a fresh copy of the data tree as
// its working folder, with settings for an 800 × 600 window, removed after each test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "support/XSession.h"

namespace testsupport {

class ProgramEndToEnd : public ::testing::Test {
  protected:
    // `binary` and `data` as the test's command line gave them (empty when it gave none);
    // `usage` is shown when they are missing; `folderName` names the copy of the data tree.
    ProgramEndToEnd(std::string binary, std::string data, std::string usage, std::string folderName)
        : binary_(std::move(binary)),
          data_(std::move(data)),
          usage_(std::move(usage)),
          folderName_(std::move(folderName)) {}

    // Skipped without an X display. A subclass that prepares more calls this first and stops
    // when it was skipped or failed.
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display";
        ASSERT_FALSE(binary_.empty()) << "usage: " << usage_;
        dir_ = copyDataTree(data_, folderName_);
        // 800 × 600, windowed, point filtering, W/S/A/D, music on.
        std::ofstream(dir_ / "config.cfg") << "800 600 0 0 1 1 ";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path dir_;

  private:
    std::string binary_;
    std::string data_;
    std::string usage_;
    std::string folderName_;
};

}  // namespace testsupport
