#include "Upgrade.h"

#include <initializer_list>

namespace tw::ws {

namespace {

std::string line(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (const std::string_view part : parts)
        text.append(part);
    text.append("\r\n");
    return text;
}

} // namespace

std::array<std::string, 9> upgradeRequestLines(std::string_view target, std::string_view host,
                                               std::uint16_t port) {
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

UpgradeAnswer::Status UpgradeAnswer::feed(std::string_view bytes) {
    streamOffset_ = 0;
    if (status_ != Status::Incomplete)
        return status_;
    const std::size_t before = answer_.size();
    answer_.append(bytes);
    // The blank line may straddle two reads.
    const std::size_t from = before >= 3 ? before - 3 : 0;
    const auto end = answer_.find("\r\n\r\n", from);
    if (end == std::string::npos) {
        if (answer_.size() > MaxSize)
            status_ = Status::TooLong;
        return status_;
    }
    const std::size_t answerSize = end + 4;
    if (answerSize > MaxSize) {
        status_ = Status::TooLong;
        return status_;
    }
    streamOffset_ = answerSize - before;
    answer_.resize(answerSize);
    const std::string_view answer(answer_);
    const bool upgraded = answer.substr(0, 12) == "HTTP/1.1 101" &&
                          (answer.size() == 12 || answer[12] == ' ' || answer[12] == '\r');
    const bool hsts = answer.find("includeSubDomains") != std::string_view::npos;
    status_ = upgraded || hsts ? Status::Switch : Status::NoSwitch;
    return status_;
}

void UpgradeAnswer::reset() {
    answer_.clear();
    status_ = Status::Incomplete;
    streamOffset_ = 0;
}

} // namespace tw::ws
