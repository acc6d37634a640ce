#pragma once
// Starting another program of the suite and noticing when it has ended.
#include <cstddef>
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
    // Once running() has said false: how the program ended (its exit status, or -1 when a
    // signal ended it), and the start of what it wrote to standard error.
    virtual int exitStatus() const { return 0; }
    virtual std::string errorOutput() const { return {}; }
};

// A child process on POSIX systems. Its standard error passes through to ours, and the first
// kKeptErrorBytes of it are kept; running() never waits for it.
class PosixLauncher : public ProcessLauncher {
  public:
    static constexpr std::size_t kKeptErrorBytes = 4096;

    PosixLauncher() = default;
    PosixLauncher(const PosixLauncher&) = delete;
    PosixLauncher& operator=(const PosixLauncher&) = delete;
    ~PosixLauncher() override;
    bool start(const std::vector<std::string>& arguments) override;
    bool running() override;
    int exitStatus() const override { return status_; }
    std::string errorOutput() const override { return errors_; }

  private:
    // Reads what the child has written so far; to its end (the child gone) with `toEnd`.
    void drainErrors(bool toEnd);

    int pid_ = -1;
    int errorPipe_ = -1;  // read end, non-blocking
    int status_ = 0;
    std::string errors_;
};

// The path of a program installed beside the running one (same folder), or empty when there is
// none under any of the names given.
std::string siblingProgram(const std::vector<std::string>& names);

}  // namespace platform
