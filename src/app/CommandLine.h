#pragma once
// The programs' command line. The settings live in config.cfg; the options common to the three
// programs are the informational ones below (the game also takes a battlefield to start on,
// DirectBattle.h), and any other argument is ignored.
#include <span>
#include <string>
#include <string_view>

namespace app {

struct CommandLine {
    bool help = false;     // --help or -h: print the usage and stop
    bool version = false;  // --version: print the version and stop
};

// `args` without the program name.
CommandLine parseCommandLine(std::span<const std::string_view> args);
CommandLine parseCommandLine(int argc, const char* const* argv);

// The name the program was started under (the last part of argv[0]), or `fallback`.
std::string programName(const char* argv0, std::string_view fallback);

// What --help prints: the usage line, `summary`, and where the program runs and keeps its files.
std::string helpText(std::string_view program, std::string_view summary);
// What --version prints: "<program> <version>".
std::string versionText(std::string_view program);

// Prints what --help and --version ask for to standard output; true when one was given and the
// program should stop there.
bool answerInformationOptions(const CommandLine& line, std::string_view program, std::string_view summary);

}  // namespace app
