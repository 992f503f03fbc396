// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string_view>

namespace tw {

// One option of the command line. This table is the one source of both
// `--help` and the man page's SYNOPSIS and OPTIONS: a new option is a new row.
struct CommandLineOption {
    std::string_view shortName; // "h", or empty
    std::string_view longName;  // "help"
    std::string_view valueName; // "FILE", or empty for a switch
    std::string_view help;      // one or two sentences for --help
    std::string_view manual;    // the man page's paragraphs ("\n\n" apart); empty: `help`
};

std::span<const CommandLineOption> commandLineOptions();

// The forms the program is called in, without the program name; upper-case
// words are values, "--name" words are options.
std::span<const std::string_view> commandLineUsages();

// The line of --help above the usage forms.
std::string_view commandLineDescription();

} // namespace tw
