#include "platform/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace platform {

PosixLauncher::~PosixLauncher() {
    // The child is not ours to stop; just do not leave it a zombie if it has ended.
    running();
}

bool PosixLauncher::start(const std::vector<std::string>& arguments) {
    if (arguments.empty() || running())
        return false;
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // A pipe closed on exec tells the parent whether exec worked.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (pid == 0) {
        ::close(fds[0]);
        ::execv(argv[0], argv.data());
        const char failed = 1;
        [[maybe_unused]] ssize_t n = ::write(fds[1], &failed, 1);
        ::_exit(127);
    }
    ::close(fds[1]);
    char failed = 0;
    ssize_t n;
    do {
        n = ::read(fds[0], &failed, 1);
    } while (n < 0 && errno == EINTR);
    ::close(fds[0]);
    if (n == 1) {
        ::waitpid(pid, nullptr, 0);
        return false;
    }
    pid_ = pid;
    return true;
}

bool PosixLauncher::running() {
    if (pid_ <= 0)
        return false;
    if (::waitpid(pid_, nullptr, WNOHANG) == 0)
        return true;
    pid_ = -1;
    return false;
}

std::string siblingProgram(const std::vector<std::string>& names) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    for (const std::string& name : names) {
        const std::filesystem::path candidate = self.parent_path() / name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return {};
}

}  // namespace platform
