// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLineOptions.h"

#include <array>

namespace tw {

namespace {

// clang-format off
constexpr std::array Options{
    CommandLineOption{"h", "help", "",
        "Show this help and exit.", ""},
    CommandLineOption{"v", "version", "",
        "Show the version and exit.", ""},
    CommandLineOption{"", "config", "FILE",
        "Read and save the settings in FILE instead of whales.ini beside the program or in "
        "~/.config/tidewatch/. A missing FILE is created at the first save.",
        "Read and save the settings in FILE instead of the usual whales.ini (see FILES). A FILE "
        "that does not exist yet is a first run and is created by the first \"Save & Go Back\". "
        "A folder, a pipe, a device or a file that cannot be read is refused with a message and "
        "exit status 1, before anything is written. The history file then lies beside FILE."},
    CommandLineOption{"", "export-history", "FILE",
        "Write the stored event history to FILE as CSV and exit; - is standard output.",
        "Write the stored event list to FILE as CSV (RFC 4180, UTF-8, CR LF line ends, oldest "
        "row first: a UTC time column in ISO 8601, then the five list columns as shown) and "
        "exit, without a window or a display. It works beside a running Tidewatch. FILE - is "
        "standard output; a device or a named pipe is written into, never replaced; an existing "
        "file keeps its owner and mode. The history file itself (or its -wal, -shm or lock "
        "file) is refused. A FILE that cannot be written, or a history that cannot be read "
        "whole (a damaged file), gives a message and exit status 1 and leaves FILE as it was. "
        "Cannot be combined with --record, --replay or --speed (exit status 2)."},
    CommandLineOption{"", "record", "FILE",
        "Append every message received from the exchange to FILE, one per line after its "
        "receive time, for --replay.",
        "Append every message the exchange sends to FILE, one a line after its receive time in "
        "Unix milliseconds and a tab; lines of a venue other than BitMEX name it after the time "
        "and a tab. FILE is written at least once a second and at exit; when "
        "it cannot be written, one row says \"Recording stopped: ...\" and the stream goes on "
        "unrecorded. A named pipe that no program reads stops the recording at once."},
    CommandLineOption{"", "replay", "FILE",
        "Play FILE (a recording, or one message per line) through the whale alerts instead of "
        "connecting to the exchange.",
        "Play FILE, made by --record, through the same reader, whale detector, gauge, sounds "
        "and notifications as a live stream, instead of connecting to the exchange: autoconnect "
        "and \"Connect\" do nothing meanwhile. A file of messages without times plays at ten "
        "messages a second. Rows say \"Replay started: FILE\" and \"Replay ended: N messages "
        "played from FILE\". A pipe or named pipe (--replay <(cat FILE)) plays what arrives "
        "until its writer closes it. The signal listener runs as usual."},
    CommandLineOption{"", "headless", "",
        "Run without a window or a display, for a server: the stream, whale alerts, listener, "
        "history, recording and forwarding, with status lines on stderr.",
        "Run without a window and without a display (DISPLAY may be unset), for a server or a "
        "systemd user service: the same stream, whale analysis, signal listener, history, "
        "recording, replay and forwarding as the window, with sounds and desktop notifications "
        "off. Every row the window would show is a status line on standard error in the "
        "journal's format (\"<6>\" and \"<4>\" priority prefixes). The stream connects at "
        "once unless --replay stands in. SIGTERM, SIGINT and SIGHUP end it cleanly, with the "
        "history checkpointed and the recording written. With --replay it ends by itself once "
        "the replay has played and its last whale window is summed up (exit status 0), or at "
        "once with exit status 1 when FILE cannot be read. It reads the same settings file as "
        "the window."},
    CommandLineOption{"", "tray", "",
        "Start with the window hidden in the tray (minimised where the desktop has no tray).",
        "Start with the window hidden: the tray icon shows it (a left click), and so does "
        "starting Tidewatch again. Where the desktop has no tray the window starts minimised. "
        "\"start in the tray\" on the settings page writes it into the desktop's autostart "
        "entry. Cannot be combined with --headless or --export-history (exit status 2)."},
    CommandLineOption{"", "speed", "X",
        "Play --replay X times as fast as recorded; 0 plays as fast as possible. Default 1. "
        "No wait is longer than 10 s.",
        "Play --replay X times as fast as recorded (default 1); 0 plays as fast as possible. "
        "The whale window and the other timers keep running on the clock, so at 0 a whole "
        "session falls into a few whale windows. No wait between two messages is longer than "
        "ten seconds, so a pause in the recording or two sessions appended days apart play on. "
        "X must be a finite number of 0 or more, else exit status 2."},
};

// Each row is printed by --help on a line of its own after the program name; brackets mark what
// may be left out and a bar separates alternatives. The rows are plain text that the parser never
// reads, so a change to the combinations parseLatin1 refuses has to be made here by hand as well.
// For example, --speed stands inside the --replay brackets because it is refused without --replay.
// The size is written out: a fifth row needs it raised, and a removed row needs it lowered, or an
// empty view would remain and print a bare program name.
constexpr std::array<std::string_view, 4> Usages{
    "[--config FILE] [--tray] [--record FILE | --replay FILE [--speed X]]",
    "[--config FILE] --headless [--record FILE | --replay FILE [--speed X]]",
    "[--config FILE] --export-history FILE",
    "--help | --version",
};
// clang-format on

} // namespace

// The span points into a constant array of string literals, so it and its views stay valid for the
// whole run and callers may keep them. The array's size is deduced, so a new row needs no count.
// Row order is the order in which the parser gets the options, and so their order in --help. A row
// alone only makes an option accepted: parseLatin1 looks options up by long name, so a new one has
// no effect until it is read there, and a renamed one would count as not set until the name is
// changed there too.
std::span<const CommandLineOption> commandLineOptions() {
    return Options;
}

// Like the option table, this is a view of constant data that the caller neither owns nor frees.
// The order is kept in the help text, where applicationDescription starts each form on a new line,
// indented by two spaces and led by the program name.
std::span<const std::string_view> commandLineUsages() {
    return Usages;
}

// The line breaks are set by hand, so edited text has to be wrapped again here. There is no break
// at the end: applicationDescription adds one, and each usage form begins with another, which
// together leave one blank line between the description and the first form.
std::string_view commandLineDescription() {
    return "Watches the trade streams of BitMEX, Binance, Bybit, OKX and Coinbase for whale\n"
           "orders and liquidations, with alerts, a price chart and forwarding; in a window\n"
           "or headless.";
}

} // namespace tw
