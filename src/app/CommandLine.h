#pragma once
// The programs' command lines, read the same way by every program: each program lists its
// options, and anything else is refused with one line naming it, a pointer to --help and exit
// status 2, before the program does anything else. --help and --version are always there.
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// Exit statuses shared by the programs.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // the program could not do what it was asked
inline constexpr int kExitUsage = 2;    // the command line was wrong

// Where the game, the editor and the settings dialog run and keep their files, for --help.
extern const char* const kWorkingFolderHelp;

class CommandLine {
  public:
    // Stores an option's value; false with `why` set (e.g. "not a number") when it is bad.
    using Take = std::function<bool(const std::string& value, std::string& why)>;

    CommandLine(std::string program, std::string summary);

    // A paragraph of --help between the summary and the options.
    void describe(std::string details);
    // The forms of the usage line after the program's name; without them it lists every option.
    void usageForms(std::vector<std::string> forms);

    // "--name VALUE" (or "--name=VALUE"); given twice, the last one counts.
    void option(std::string name, std::string valueName, std::string help, Take take);
    // "--name WORD" with WORD one of `words`; `pick` gets its index.
    void choice(std::string name, std::vector<std::string> words, std::string help,
                std::function<void(std::size_t)> pick);
    // "--name" alone.
    void flag(std::string name, std::string help, bool& on);
    // One argument that is not an option. Without it, every such argument is refused.
    void operand(std::string valueName, std::string help, std::string& value);

    // Reads the arguments (without the program's name). Nothing when the program should go on;
    // otherwise the exit status, with --help or --version answered on `out` (0), or the refusal
    // on `err` (kExitUsage).
    std::optional<int> read(std::span<const std::string> args, std::ostream& out, std::ostream& err);
    std::optional<int> read(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

    // After read(): whether the option (by its name, e.g. "--side") was on the line.
    bool given(std::string_view name) const;

    // The program's own verdict on a line that read() accepted: prints the refusal and returns
    // kExitUsage.
    int refuse(std::string_view what, std::ostream& err) const;

    std::string help() const;
    const std::string& program() const { return program_; }

  private:
    struct Entry {
        std::string name;       // "--side"
        std::string valueName;  // "allied|axis", "FILE"; empty for a flag
        std::string help;
        Take take;           // options
        bool* on = nullptr;  // flags
    };
    std::string usageLine() const;

    std::string program_;
    std::string summary_;
    std::string details_;
    std::vector<std::string> forms_;
    std::vector<Entry> entries_;
    std::optional<Entry> operand_;
    std::string* operandValue_ = nullptr;
    std::vector<std::string> given_;
};

// The name the program was started under (the last part of argv[0]), or `fallback`.
std::string programName(const char* argv0, std::string_view fallback);

// What --version prints: "<program> <version>".
std::string versionText(std::string_view program);

}  // namespace app
