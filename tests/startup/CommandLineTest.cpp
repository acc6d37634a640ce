/*
 * Exercises the command-line parser through a sample program that declares one option of each
 * kind: a valued option with a validating callback, a fixed choice, a flag and an optional
 * operand. Each call to read returns nothing when the program should go on, 0 after printing help
 * or the version, or 2 after a two-line refusal on the error stream. The tests check those
 * results, the values the callbacks store, given, refuse, the help layout and programName.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A program with one option of each kind, as the programs declare theirs.
struct Sample {
    std::string file;
    std::string side = "allied";
    bool quiet = false;
    std::string operand;
    app::CommandLine line{"prog", "A sample program."};

    explicit Sample(bool withOperand) {
        // The callback fills why before returning, so an empty value is refused as "bad value ''
        // for --file (an empty name)"; the value is stored even when refused.
        line.option("--file", "FILE", "a file", [this](const std::string& v, std::string& why) {
            why = "an empty name";
            file = v;
            return !v.empty();
        });
        line.choice("--side", {"allied", "axis"}, "a side",
                    [this](std::size_t i) { side = i ? "axis" : "allied"; });
        line.flag("--quiet", "say less", quiet);
        if (withOperand)
            line.operand("MAP", "a map", operand);
    }
};

struct Case {
    std::vector<std::string> args;
    std::optional<int> status;  // nothing: the program goes on
    std::string err;            // the refusal's first line, after "prog: "
    bool operand = false;       // the program takes an argument that is not an option
};

TEST(CommandLine, AcceptsItsOptionsAndRefusesEverythingElseWithOneLine) {
    // Choices match exactly, so "Axis" is refused, and "--" ends the options so what follows is an
    // operand. A long option in a value's place counts as a missing value. Any refusal anywhere
    // wins over --help, which exits with 0 only when everything else reads.
    const Case cases[] = {
        {{}, std::nullopt, ""},
        {{"--file", "a b.txt", "--side", "axis", "--quiet"}, std::nullopt, ""},
        {{"--file=x", "--side=axis", "--file", "y"}, std::nullopt, ""},
        {{"m.bfd", "--quiet"}, std::nullopt, "", true},
        {{"--", "-m.bfd"}, std::nullopt, "", true},
        // Unknown options, misspelt ones, and arguments the program does not take.
        {{"--bogus"}, 2, "unknown option '--bogus'"},
        {{"--fiel", "x"}, 2, "unknown option '--fiel'"},
        {{"-x"}, 2, "unknown option '-x'"},
        {{"-help"}, 2, "unknown option '-elp'"},
        {{"stray"}, 2, "unexpected argument 'stray'"},
        {{"a.bfd", "b.bfd"}, 2, "unexpected argument 'b.bfd'", true},
        {{"--", "--quiet"}, 2, "unexpected argument '--quiet'"},
        // Missing values: at the end, empty, or taken by the next option.
        {{"--file"}, 2, "missing value after --file"},
        {{"--quiet", "--side"}, 2, "missing value after --side"},
        {{"--file", "--quiet"}, 2, "missing value after --file"},
        {{"--side="}, 2, "missing value after --side"},
        // Bad values, named with what was wanted.
        {{"--side", "red"}, 2, "bad value 'red' for --side (one of allied, axis)"},
        {{"--side", "Axis"}, 2, "bad value 'Axis' for --side (one of allied, axis)"},
        {{"--file", ""}, 2, "bad value '' for --file (an empty name)"},
        {{"--quiet=yes"}, 2, "--quiet takes no value"},
        {{"--help=1"}, 2, "--help takes no value"},
        // A refusal wins over --help.
        {{"--help", "--bogus"}, 2, "unknown option '--bogus'"},
        {{"--help"}, 0, ""},
        {{"-h", "--file", "x"}, 0, ""},
        {{"--version"}, 0, ""},
    };
    for (const Case& c : cases) {
        Sample sample(c.operand);
        std::ostringstream out, err;
        const std::optional<int> status = sample.line.read(c.args, out, err);
        const std::string what = testing::PrintToString(c.args);
        EXPECT_EQ(status, c.status) << what << "\n" << err.str();
        // A refusal writes its reason and a hint to err and nothing to out; every other outcome
        // leaves err empty, and a program that goes on has an empty out as well.
        if (c.status == 2) {
            EXPECT_EQ(err.str(), "prog: " + c.err + "\nTry 'prog --help'.\n") << what;
            EXPECT_EQ(out.str(), "") << what;
        } else {
            EXPECT_EQ(err.str(), "") << what;
        }
        if (!c.status) {
            EXPECT_EQ(out.str(), "") << what;
        }
    }
}

TEST(CommandLine, StoresTheValuesTheLastOneCounting) {
    Sample sample(true);
    std::ostringstream out, err;
    // Later occurrences overwrite earlier ones, so --file ends as "-b", since a value that starts
    // with a single dash is still taken as the value.
    const std::vector<std::string> args = {"--side", "axis", "--file=a", "--file", "-b", "--quiet", "m.bfd"};
    ASSERT_EQ(sample.line.read(args, out, err), std::nullopt) << err.str();
    EXPECT_EQ(sample.file, "-b");
    EXPECT_EQ(sample.side, "axis");
    EXPECT_TRUE(sample.quiet);
    EXPECT_EQ(sample.operand, "m.bfd");
    EXPECT_TRUE(sample.line.given("--side"));
    EXPECT_TRUE(sample.line.given("--quiet"));
    EXPECT_FALSE(sample.line.given("--help"));

    // An option left off the line is not reported by given, and its variable keeps its initial
    // value.
    Sample plain(false);
    ASSERT_EQ(plain.line.read(std::vector<std::string>{"--file", "x"}, out, err), std::nullopt);
    EXPECT_FALSE(plain.line.given("--side"));
    EXPECT_FALSE(plain.quiet);

    // The program's own verdict reads like the parser's.
    std::ostringstream refused;
    EXPECT_EQ(plain.line.refuse("no map given", refused), app::kExitUsage);
    EXPECT_EQ(refused.str(), "prog: no map given\nTry 'prog --help'.\n");
}

TEST(CommandLine, HelpListsEveryOptionInTheUsageAndBelowIt) {
    Sample sample(true);
    sample.line.describe("Where it runs.");
    std::ostringstream out, err;
    ASSERT_EQ(sample.line.read(std::vector<std::string>{"--help"}, out, err), 0);
    const std::string help = out.str();
    // rfind from position 0 only matches at the start. This checks that help begins with the
    // usage, summary, described paragraph and Options heading in that order, with the usage's
    // second line indented to sit after "Usage: prog ".
    EXPECT_EQ(help.rfind("Usage: prog [--help] [--version] [--file FILE] [--side allied|axis] [--quiet]\n"
                         "            [MAP]\n"
                         "A sample program.\n\nWhere it runs.\n\nOptions:\n",
                         0),
              0u)
        << help;
    // Each entry is only checked to appear somewhere; the names are padded so every description
    // starts in the same column.
    for (const char* line : {"  -h, --help              show this text and exit\n",
                             "      --version           show the version and exit\n",
                             "  MAP                     a map\n", "      --file FILE         a file\n",
                             "      --side allied|axis  a side\n", "      --quiet             say less\n"})
        EXPECT_NE(help.find(line), std::string::npos) << line << help;

    std::ostringstream version;
    ASSERT_EQ(sample.line.read(std::vector<std::string>{"--version"}, version, err), 0);
    EXPECT_EQ(version.str(), "prog " VELMORA_VERSION "\n");

    // A long usage breaks between options, never inside one; given forms replace it.
    app::CommandLine wide("prog", "Wide.");
    for (const char* name : {"--first-option", "--second-option", "--third-option", "--fourth-option"})
        wide.option(name, "SOME-VALUE", "x", [](const std::string&, std::string&) { return true; });
    // Only the text before the summary is compared, which is the generated usage alone.
    const std::string usage = wide.help().substr(0, wide.help().find("Wide."));
    EXPECT_EQ(usage,
              "Usage: prog [--help] [--version] [--first-option SOME-VALUE]\n"
              "            [--second-option SOME-VALUE] [--third-option SOME-VALUE]\n"
              "            [--fourth-option SOME-VALUE]\n");
    // Given forms replace the generated usage: the first follows "Usage: prog", and each later one
    // follows "   or: prog".
    wide.usageForms({"A [--b C]", "--d"});
    EXPECT_EQ(wide.help().rfind("Usage: prog A [--b C]\n   or: prog --d\nWide.\n", 0), 0u) << wide.help();
}

TEST(CommandLine, NamesTheProgramAsItWasStarted) {
    // programName keeps what follows the last slash of the start path, and uses the fallback name
    // when that path is null or ends in a slash.
    EXPECT_EQ(app::programName("/usr/bin/velmora", "game"), "velmora");
    EXPECT_EQ(app::programName("../bin/game", "x"), "game");
    EXPECT_EQ(app::programName("editor", "x"), "editor");
    EXPECT_EQ(app::programName("/usr/bin/", "game"), "game");
    EXPECT_EQ(app::programName(nullptr, "game"), "game");
}

}  // namespace
