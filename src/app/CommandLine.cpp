#include "app/CommandLine.h"

#include <cstdio>
#include <vector>

namespace app {

CommandLine parseCommandLine(std::span<const std::string_view> args) {
    CommandLine line;
    for (const std::string_view arg : args) {
        if (arg == "--help" || arg == "-h")
            line.help = true;
        else if (arg == "--version")
            line.version = true;
    }
    return line;
}

CommandLine parseCommandLine(int argc, const char* const* argv) {
    std::vector<std::string_view> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return parseCommandLine(args);
}

std::string programName(const char* argv0, std::string_view fallback) {
    if (argv0 == nullptr)
        return std::string(fallback);
    std::string_view name(argv0);
    if (const auto slash = name.find_last_of('/'); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    return std::string(name.empty() ? fallback : name);
}

std::string helpText(std::string_view program, std::string_view summary) {
    std::string text = "Usage: ";
    text += program;
    text += " [--help] [--version]\n";
    text += summary;
    text +=
        "\n\n"
        "Started in a folder that holds the game's data (Graphics/ and Maps/), it runs there.\n"
        "An installed copy started anywhere else runs in $XDG_DATA_HOME/velmora\n"
        "(~/.local/share/velmora by default), which links to the installed data and keeps\n"
        "config.cfg and your own maps; maps put in its Maps/ folder can be fought over.\n"
        "\n"
        "  -h, --help     show this text and exit\n"
        "      --version  show the version and exit\n";
    return text;
}

std::string versionText(std::string_view program) {
    std::string text(program);
    text += " " VELMORA_VERSION "\n";
    return text;
}

bool answerInformationOptions(const CommandLine& line, std::string_view program, std::string_view summary) {
    if (line.help)
        std::fputs(helpText(program, summary).c_str(), stdout);
    if (line.version)
        std::fputs(versionText(program).c_str(), stdout);
    return line.help || line.version;
}

}  // namespace app
