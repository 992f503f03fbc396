// SPDX-License-Identifier: GPL-3.0-or-later
#include "Upgrade.h"

#include "Digits.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <initializer_list>

namespace tw::ws {

namespace {

// Writes WebSocket upgrade requests and reads the server's answer as it arrives in chunks. A
// request is put together from lines ended in CR LF, the last one empty. UpgradeAnswer::feed
// gathers bytes until the blank line, then settles on a status that holds until reset and notes
// where the stream begins in that chunk. statusCode and retryAfter work on the stored answer, so
// they have nothing to tell until feed has found its end. A Retry-After value is taken as seconds
// or, failing that, as a date.
std::string line(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (const std::string_view part : parts)
        text.append(part);
    text.append("\r\n");
    return text;
}

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The sizes are compared first because std::equal takes its length from a alone and would run past
// a shorter b. The casts keep bytes above 127 from reaching tolower as negative values.
bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// "Sun, 06 Nov 1994 08:49:37 GMT" as seconds since 1970.
std::optional<std::int64_t> imfFixdate(std::string_view text) {
    constexpr std::string_view Months = "JanFebMarAprMayJunJulAugSepOctNovDec";
    // The length test comes first: the fixed positions read after it rely on 29 characters. The
    // weekday name is not checked.
    if (text.size() != 29 || text.substr(3, 2) != ", " || text[7] != ' ' || text[11] != ' ' ||
        text[16] != ' ' || text[19] != ':' || text[22] != ':' || text.substr(25) != " GMT")
        return std::nullopt;
    const auto month = Months.find(text.substr(8, 3));
    const auto day = parseDigits(text.substr(5, 2));
    const auto year = parseDigits(text.substr(12, 4));
    const auto hour = parseDigits(text.substr(17, 2));
    const auto minute = parseDigits(text.substr(20, 2));
    const auto second = parseDigits(text.substr(23, 2));
    // A match must start on a multiple of three, or "anF" would pass as a month. "Nov" is found at
    // 30, giving 30 / 3 + 1 = 11. Second 60 allows for a leap second.
    if (month == std::string_view::npos || month % 3 != 0 || !day || !year || !hour || !minute ||
        !second || *hour > 23 || *minute > 59 || *second > 60)
        return std::nullopt;
    using namespace std::chrono;
    const year_month_day date{std::chrono::year(*year),
                              std::chrono::month(static_cast<unsigned>(month / 3 + 1)),
                              std::chrono::day(static_cast<unsigned>(*day))};
    // Rejects days the month does not have, such as 31 Feb.
    if (!date.ok())
        return std::nullopt;
    const auto days = sys_days(date).time_since_epoch().count();
    // The example date above is day 9075, so 9075 * 86400 + 31777 = 784111777.
    return std::int64_t{days} * 86400 + *hour * 3600 + *minute * 60 + *second;
}

} // namespace

std::optional<std::int64_t> parseRetryAfter(std::string_view value, std::int64_t nowUnix) {
    value = trimmed(value);
    // An empty value falls through to the date parser, which refuses it by its length.
    if (!value.empty() &&
        std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        // Anything past a day is as good as a day: the caller caps far below.
        if (value.size() > 9)
            return std::int64_t{86400};
        return parseDigits(value);
    }
    const auto when = imfFixdate(value);
    if (!when)
        return std::nullopt;
    return std::max<std::int64_t>(0, *when - nowUnix);
}

std::array<std::string, 9> upgradeRequestLines(std::string_view target, std::string_view host,
                                               std::uint16_t port) {
    // Port 8443 gives "Host: name:8443"; port 443 adds nothing.
    const std::string portSuffix =
        port != 443 ? std::string(":").append(std::to_string(port)) : std::string();
    return {
        line({"GET ", target, " HTTP/1.1"}),
        line({"Host: ", host, portSuffix}),
        line({"Upgrade: WebSocket"}),
        line({"Connection: Upgrade"}),
        line({"Sec-WebSocket-Key: ", SampleKey}),
        line({"Origin: ", ExampleOrigin}),
        line({"Sec-WebSocket-Protocol: chat, superchat"}),
        line({"Sec-WebSocket-Version: 13"}),
        line({}),
    };
}

// The key goes into its header as given, so the caller must pass it already encoded.
std::string clientUpgradeRequest(std::string_view target, std::string_view host, std::uint16_t port,
                                 std::string_view key) {
    const std::string portSuffix =
        port != 443 ? std::string(":").append(std::to_string(port)) : std::string();
    return line({"GET ", target, " HTTP/1.1"}) + line({"Host: ", host, portSuffix}) +
           line({"Upgrade: websocket"}) + line({"Connection: Upgrade"}) +
           line({"Sec-WebSocket-Key: ", key}) + line({"Sec-WebSocket-Version: 13"}) + line({});
}

UpgradeAnswer::Status UpgradeAnswer::feed(std::string_view bytes) {
    streamOffset_ = 0;
    // Once decided, later bytes are not stored: they belong to the stream, and the offset of 0
    // says so.
    if (status_ != Status::Incomplete)
        return status_;
    const std::size_t before = answer_.size();
    answer_.append(bytes);
    // The blank line may straddle two reads.
    const std::size_t from = before >= 3 ? before - 3 : 0;
    // Searching from three bytes back finds a split blank line without rescanning the rest. With
    // 100 bytes held that end in CR LF CR, a chunk starting with LF gives end = 97, answerSize =
    // 101 and streamOffset_ = 1.
    const auto end = answer_.find("\r\n\r\n", from);
    if (end == std::string::npos) {
        if (answer_.size() > MaxSize)
            status_ = Status::TooLong;
        return status_;
    }
    const std::size_t answerSize = end + 4;
    // One large chunk can bring the blank line but beyond the limit; that counts as too long as
    // well.
    if (answerSize > MaxSize) {
        status_ = Status::TooLong;
        return status_;
    }
    streamOffset_ = answerSize - before;
    // Cuts off the stream's first bytes, so that the searches here and in retryAfter see the
    // answer alone.
    answer_.resize(answerSize);
    const std::string_view answer(answer_);
    // The character after the code is checked too, so "HTTP/1.1 1012" is no match.
    const bool upgraded = answer.substr(0, 12) == "HTTP/1.1 101" &&
                          (answer.size() == 12 || answer[12] == ' ' || answer[12] == '\r');
    const bool hsts = answer.find("includeSubDomains") != std::string_view::npos;
    status_ = upgraded || hsts ? Status::Switch : Status::NoSwitch;
    return status_;
}

int UpgradeAnswer::statusCode() const {
    if (status_ != Status::Switch && status_ != Status::NoSwitch)
        return 0;
    const std::string_view answer(answer_);
    // "HTTP/1.1 429 Too Many Requests"
    const auto space = answer.find(' ');
    if (answer.substr(0, 5) != "HTTP/" || space == std::string_view::npos)
        return 0;
    const auto code = parseDigits(answer.substr(space + 1, 3));
    return code && answer.substr(space + 1, 3).size() == 3 ? *code : 0;
}

// An answer judged Switch gives nothing here, whatever its status code.
std::optional<std::int64_t> UpgradeAnswer::retryAfter(std::int64_t nowUnix) const {
    if (status_ != Status::NoSwitch)
        return std::nullopt;
    const int code = statusCode();
    if (code != 418 && code != 429 && code != 503)
        return std::nullopt;
    const std::string_view answer(answer_);
    constexpr std::string_view Name = "retry-after:";
    for (auto start = answer.find("\r\n"); start != std::string_view::npos;) {
        start += 2;
        const auto end = answer.find("\r\n", start);
        const std::string_view header = answer.substr(start, end - start);
        // A header shorter than the name yields a shorter piece, which iequals refuses by size.
        // The first match decides, even when its value cannot be parsed.
        if (iequals(header.substr(0, Name.size()), Name))
            return parseRetryAfter(header.substr(Name.size()), nowUnix);
        start = end;
    }
    return std::nullopt;
}

// Needed before the next connection's answer, since feed ignores its input once a status is
// settled.
void UpgradeAnswer::reset() {
    answer_.clear();
    status_ = Status::Incomplete;
    streamOffset_ = 0;
}

} // namespace tw::ws
