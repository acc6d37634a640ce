/*
 * Declares command-line options, reads a command line with CLI11, and writes the usage and help
 * text from the same declarations. Options with a value, choices and flags are kept as entries,
 * and there is at most one operand. read runs the parser first and only collects raw values. Once
 * the whole line has passed every check, it sets flags, runs each option's take callback and
 * stores the operand, then answers --help or --version. Every refusal goes through refuse, which
 * prints a message naming the program and returns kExitUsage. An empty optional from read means
 * the program should go on; any number is an exit code.
 */
#include "app/CommandLine.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <deque>
#include <ostream>

namespace app {

const char* const kWorkingFolderHelp =
    "Started in a folder that holds the game's data (Graphics/ and Maps/), it runs there.\n"
    "An installed copy started anywhere else runs in $XDG_DATA_HOME/velmora\n"
    "(~/.local/share/velmora by default), which links to the installed data and keeps\n"
    "config.cfg and your own maps; maps put in its Maps/ folder can be fought over.";

namespace {

constexpr std::size_t kTextWidth = 79;

// Puts the separator only between words: {"a", "b"} with "|" gives "a|b", and an empty list gives
// an empty string.
std::string joined(const std::vector<std::string>& words, std::string_view between) {
    std::string text;
    for (const std::string& w : words) {
        if (!text.empty())
            text += between;
        text += w;
    }
    return text;
}

// Breaks `words` into lines of at most kTextWidth, each after the first indented by `indent`.
std::string wrapped(std::string_view first, const std::vector<std::string>& words, std::size_t indent) {
    std::string text(first);
    std::size_t column = text.size();
    bool lineStart = true;
    for (const std::string& w : words) {
        // Breaks before a word that would pass the width, but never at a line start, so a word
        // longer than 79 still gets a line of its own. The first word is appended right after
        // `first`, so `first` must end in a space.
        if (!lineStart && column + 1 + w.size() > kTextWidth) {
            text += '\n';
            // usageLine passes the lead's length, so continuation lines start under the first
            // word.
            text.append(indent, ' ');
            column = indent;
            lineStart = true;
        }
        if (!lineStart) {
            text += ' ';
            ++column;
        }
        text += w;
        column += w.size();
        lineStart = false;
    }
    return text;
}

}  // namespace

CommandLine::CommandLine(std::string program, std::string summary)
    : program_(std::move(program)), summary_(std::move(summary)) {}

void CommandLine::describe(std::string details) {
    details_ = std::move(details);
}

void CommandLine::usageForms(std::vector<std::string> forms) {
    forms_ = std::move(forms);
}

// A null flag pointer marks the entry as one that takes a value.
void CommandLine::option(std::string name, std::string valueName, std::string help, Take take) {
    entries_.push_back({std::move(name), std::move(valueName), std::move(help), std::move(take), nullptr});
}

void CommandLine::choice(std::string name, std::vector<std::string> words, std::string help,
                         std::function<void(std::size_t)> pick) {
    // {"low", "high"} gives "low|high" for the help text and "one of low, high" for an error. Both
    // are built before words is moved into the lambda.
    const std::string valueName = joined(words, "|");
    const std::string want = joined(words, ", ");
    option(
        std::move(name), valueName, std::move(help),
        [words = std::move(words), want, pick = std::move(pick)](const std::string& value, std::string& why) {
            // Matching is exact and case-sensitive; pick receives the word's index.
            const auto found = std::find(words.begin(), words.end(), value);
            if (found == words.end()) {
                why = "one of " + want;
                return false;
            }
            pick(static_cast<std::size_t>(found - words.begin()));
            return true;
        });
}

void CommandLine::flag(std::string name, std::string help, bool& on) {
    // The caller's bool must outlive read, which only ever sets it to true and never clears it.
    entries_.push_back({std::move(name), {}, std::move(help), {}, &on});
}

void CommandLine::operand(std::string valueName, std::string help, std::string& value) {
    // Only one operand is kept: a second call replaces the first, and value must stay valid until
    // read.
    operand_ = Entry{std::move(valueName), {}, std::move(help), {}, nullptr};
    operandValue_ = &value;
}

std::optional<int> CommandLine::read(std::span<const std::string> args, std::ostream& out,
                                     std::ostream& err) {
    // given_ describes only the latest read.
    given_.clear();
    CLI::App parser(summary_, program_);
    // --help is answered here, with the programs' own text, once the whole line has been read.
    parser.set_help_flag();
    // Unknown arguments are left in remaining() instead of throwing, so read can report them in
    // its own words.
    parser.allow_extras();
    int help = 0, version = 0;
    // Disabling flag overrides makes "--help=x" an ArgumentMismatch, which is handled below.
    parser.add_flag("-h,--help", help)->disable_flag_override();
    parser.add_flag("--version", version)->disable_flag_override();
    std::vector<std::optional<std::string>> values(entries_.size());
    std::deque<int> counts(entries_.size(), 0);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& entry = entries_[i];
        if (entry.on) {
            parser.add_flag(entry.name, counts[i])->disable_flag_override();
        } else {
            // Only the last occurrence of a repeated option is kept, and its take callback waits
            // until the whole line has been checked.
            parser
                .add_option_function<std::string>(
                    entry.name, [&values, i](const std::string& value) { values[i] = value; })
                ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
                ->type_name(entry.valueName);
        }
    }
    std::optional<std::string> operand;
    if (operand_)
        parser.add_option_function<std::string>(operand_->name,
                                                [&operand](const std::string& value) { operand = value; });

    // CLI11's vector form of parse takes the arguments in reverse order.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        parser.parse(reversed);
    } catch (const CLI::ArgumentMismatch& e) {
        // Say it in the programs' own words: "NAME: 1 required TYPE missing" for an option, and
        // "name was given a disallowed flag override" for "--flag=value".
        const std::string text = e.what();
        // The name before the phrase gets "--" in front: "help was given..." becomes "--help takes
        // no value".
        if (const auto at = text.find(" was given a disallowed flag override"); at != std::string::npos)
            return refuse("--" + text.substr(0, at) + " takes no value", err);
        // The name runs up to the first colon. A declared option whose message ends in "missing"
        // was last on the line with no value.
        const std::string name = text.substr(0, text.find(':'));
        const bool known = std::any_of(entries_.begin(), entries_.end(),
                                       [&](const Entry& entry) { return entry.name == name; });
        if (known && text.ends_with("missing"))
            return refuse("missing value after " + name, err);
        return refuse(text, err);
    } catch (const CLI::ParseError& e) {
        return refuse(e.what(), err);
    }

    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (!values[i])
            continue;
        // An option right after one that wants a value: the value was left out (and what
        // followed it is not to be blamed).
        if (values[i]->starts_with("--"))
            return refuse("missing value after " + entries_[i].name, err);
    }
    // What no option took: an unknown option, or an argument the program does not take.
    bool afterSeparator = false;
    for (const std::string& rest : parser.remaining()) {
        // Only the first separator is skipped: after it, even "-x" is an unexpected argument, and
        // a second "--" is reported too. A lone "-" is never taken for an option.
        if (rest == "--" && !afterSeparator) {
            afterSeparator = true;
            continue;
        }
        if (!afterSeparator && rest.size() > 1 && rest.front() == '-')
            return refuse("unknown option '" + rest + "'", err);
        return refuse("unexpected argument '" + rest + "'", err);
    }
    // Values are applied in declaration order, not command-line order. The first take that fails
    // stops the loop, and the options before it stay applied.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& entry = entries_[i];
        if (entry.on) {
            if (counts[i] > 0) {
                *entry.on = true;
                given_.push_back(entry.name);
            }
            continue;
        }
        if (!values[i])
            continue;
        given_.push_back(entry.name);
        std::string why;
        // For example: "bad value 'x' for --mode (one of low, high)".
        if (!entry.take(*values[i], why))
            return refuse(
                "bad value '" + *values[i] + "' for " + entry.name + (why.empty() ? "" : " (" + why + ")"),
                err);
    }
    // The operand is written only when given, so otherwise the caller's default stands.
    if (operand)
        *operandValue_ = *operand;

    // When both are given, the help comes first, then the version, and read returns kExitOk.
    if (help > 0)
        out << this->help();
    if (version > 0)
        out << versionText(program_);
    if (help > 0 || version > 0)
        return kExitOk;
    return std::nullopt;
}

std::optional<int> CommandLine::read(int argc, const char* const* argv, std::ostream& out,
                                     std::ostream& err) {
    std::vector<std::string> args;
    // argv[0] is skipped; only the arguments go to the parser.
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return read(args, out, err);
}

bool CommandLine::given(std::string_view name) const {
    return std::find(given_.begin(), given_.end(), name) != given_.end();
}

int CommandLine::refuse(std::string_view what, std::ostream& err) const {
    err << program_ << ": " << what << "\nTry '" << program_ << " --help'.\n";
    // Returning the exit code lets read pass refuse's result straight back as its own.
    return kExitUsage;
}

std::string CommandLine::usageLine() const {
    const std::string start = "Usage: " + program_ + ' ';
    std::vector<std::string> forms = forms_;
    // With no forms given, one form lists every option in brackets.
    if (forms.empty()) {
        std::string all = "[--help] [--version]";
        for (const Entry& entry : entries_)
            all += " [" + entry.name + (entry.valueName.empty() ? "" : " " + entry.valueName) + "]";
        if (operand_)
            all += " [" + operand_->name + "]";
        forms.push_back(all);
    }
    std::string text;
    for (std::size_t i = 0; i < forms.size(); ++i) {
        // Words of the form, a bracketed option with its value kept as one.
        std::vector<std::string> words;
        // Depth counts brackets, so "[--size N]" stays one word. Only spaces outside brackets
        // split, and the empty words that doubled spaces leave are erased below.
        int depth = 0;
        for (const char c : forms[i]) {
            if (c == ' ' && depth == 0) {
                words.emplace_back();
                continue;
            }
            if (words.empty())
                words.emplace_back();
            depth += c == '[' ? 1 : c == ']' ? -1 : 0;
            words.back() += c;
        }
        std::erase(words, std::string());
        // "   or: " is as long as "Usage: ", so every form's program name lines up.
        const std::string lead = i == 0 ? start : "   or: " + program_ + ' ';
        text += wrapped(lead, words, lead.size()) + '\n';
    }
    return text;
}

std::string CommandLine::help() const {
    std::string text = usageLine();
    text += summary_;
    text += "\n\n";
    if (!details_.empty())
        text += details_ + "\n\n";
    struct Line {
        std::string left;
        std::string help;
    };
    // The four-space indent puts "--version" and every entry under the "--" of "--help". The
    // operand has no indent.
    std::vector<Line> lines = {{"-h, --help", "show this text and exit"},
                               {"    --version", "show the version and exit"}};
    if (operand_)
        lines.push_back({operand_->name, operand_->help});
    for (const Entry& entry : entries_)
        lines.push_back(
            {"    " + entry.name + (entry.valueName.empty() ? "" : " " + entry.valueName), entry.help});
    // The help column starts two spaces after the widest left part.
    std::size_t width = 0;
    for (const Line& line : lines)
        width = std::max(width, line.left.size());
    text += "Options:\n";
    for (const Line& line : lines) {
        text += "  " + line.left;
        text.append(width - line.left.size() + 2, ' ');
        text += line.help + '\n';
    }
    return text;
}

std::string programName(const char* argv0, std::string_view fallback) {
    if (argv0 == nullptr)
        return std::string(fallback);
    std::string_view name(argv0);
    // "/usr/bin/velmora" gives "velmora"; a null pointer or a path ending in '/' gives the
    // fallback.
    if (const auto slash = name.find_last_of('/'); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    return std::string(name.empty() ? fallback : name);
}

std::string versionText(std::string_view program) {
    std::string text(program);
    // VELMORA_VERSION is joined to the literal at compile time, so it must be a string literal.
    text += " " VELMORA_VERSION "\n";
    return text;
}

}  // namespace app
