#pragma once
// Starting another program of the suite and noticing when it has ended.
#include <string>
#include <vector>

namespace platform {

class ProcessLauncher {
  public:
    virtual ~ProcessLauncher() = default;
    // Starts `arguments[0]` with the rest as its arguments, in the current working directory,
    // without waiting for it. False when it could not be started (or one still runs).
    virtual bool start(const std::vector<std::string>& arguments) = 0;
    // True while the program last started runs; reaps it once it has ended.
    virtual bool running() = 0;
};

// A child process on POSIX systems.
class PosixLauncher : public ProcessLauncher {
  public:
    ~PosixLauncher() override;
    bool start(const std::vector<std::string>& arguments) override;
    bool running() override;

  private:
    int pid_ = -1;
};

// The path of a program installed beside the running one (same folder), or empty when there is
// none under any of the names given.
std::string siblingProgram(const std::vector<std::string>& names);

}  // namespace platform
