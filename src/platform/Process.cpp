#include "platform/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace platform {

PosixLauncher::~PosixLauncher() {
    // The child is not ours to stop; just do not leave it a zombie if it has ended.
    running();
    if (errorPipe_ >= 0)
        ::close(errorPipe_);
}

bool PosixLauncher::start(const std::vector<std::string>& arguments) {
    if (arguments.empty() || running())
        return false;
    if (errorPipe_ >= 0) {
        ::close(errorPipe_);
        errorPipe_ = -1;
    }
    status_ = 0;
    errors_.clear();
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // A pipe closed on exec tells the parent whether exec worked; another carries the child's
    // standard error.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    int errors[2];
    if (::pipe2(errors, O_CLOEXEC) != 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        for (const int fd : {fds[0], fds[1], errors[0], errors[1]})
            ::close(fd);
        return false;
    }
    if (pid == 0) {
        ::close(fds[0]);
        ::dup2(errors[1], STDERR_FILENO);
        // The child may outlive this program and the pipe's reader: a write to its standard
        // error then fails instead of ending it.
        ::signal(SIGPIPE, SIG_IGN);
        ::execv(argv[0], argv.data());
        const char failed = 1;
        [[maybe_unused]] ssize_t n = ::write(fds[1], &failed, 1);
        ::_exit(127);
    }
    ::close(fds[1]);
    ::close(errors[1]);
    char failed = 0;
    ssize_t n;
    do {
        n = ::read(fds[0], &failed, 1);
    } while (n < 0 && errno == EINTR);
    ::close(fds[0]);
    if (n == 1) {
        ::close(errors[0]);
        ::waitpid(pid, nullptr, 0);
        return false;
    }
    ::fcntl(errors[0], F_SETFL, ::fcntl(errors[0], F_GETFL) | O_NONBLOCK);
    errorPipe_ = errors[0];
    pid_ = pid;
    return true;
}

bool PosixLauncher::running() {
    if (pid_ <= 0)
        return false;
    drainErrors(false);
    int status = 0;
    const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
    if (ended == 0)
        return true;
    status_ = ended == pid_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    pid_ = -1;
    drainErrors(true);
    return false;
}

void PosixLauncher::drainErrors(bool toEnd) {
    if (errorPipe_ < 0)
        return;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(errorPipe_, buffer, sizeof buffer);
        if (n > 0) {
            // Passed on as it comes, as if the child wrote to our standard error itself.
            for (ssize_t done = 0; done < n;) {
                const ssize_t w = ::write(STDERR_FILENO, buffer + done, static_cast<std::size_t>(n - done));
                if (w < 0 && errno == EINTR)
                    continue;
                if (w <= 0)
                    break;
                done += w;
            }
            const std::size_t room = kKeptErrorBytes - errors_.size();
            errors_.append(buffer, std::min(room, static_cast<std::size_t>(n)));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // The end of the file, or nothing more for now. Once the child has gone, whatever is
        // still holding the pipe (a child of its own) is not waited for.
        if (n == 0 || toEnd) {
            ::close(errorPipe_);
            errorPipe_ = -1;
        }
        return;
    }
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
