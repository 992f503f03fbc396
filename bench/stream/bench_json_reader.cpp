// SPDX-License-Identifier: GPL-3.0-or-later
// Our JSON reader against simdjson on the captured messages and on the
// generated mixes of the end-to-end runs, reading the same fields the trade
// reader reads: "data", "table", and per trade "price" (as text and whole
// number), "size" and "side". BM_OursParse is the parse alone.

#include "JsonReader.h"
#include "SampleMessages.h"

#include <benchmark/benchmark.h>
#include <charconv>
#include <cmath>
#include <simdjson.h>

namespace {

// Times our reader and simdjson's two interfaces on the same message sets. Each BM_ function
// receives a getter for a set, prepares its parser and hands run a callback that reads one
// message; run calls it over the whole set in every iteration. The read functions fold the fields
// into one sum so that the reads can't be optimised away, giving 0 for a message that isn't a
// trade and -1 on failure. The getters load their file on first call and keep it, so benchmarks of
// one set share it.
const std::vector<std::string>& trades() {
    static const auto messages = tw::bench::tradeMessages();
    return messages;
}

const std::vector<std::string>& others() {
    // The small ones: order-book snapshots would only measure memchr.
    static const auto messages = [] {
        std::vector<std::string> small;
        // The loop keeps the temporary vector alive, so its strings can be moved out instead of
        // copied. A message of 4095 bytes stays, one of 4096 is left out.
        for (auto& m : tw::bench::readLines(TW_TEST_DATA_DIR "/exchange/other_messages.jsonl"))
            if (m.size() < 4096)
                small.push_back(std::move(m));
        return small;
    }();
    return messages;
}

std::vector<std::string> mix(const char* kind) {
    return tw::bench::readLines(std::string(TW_MIX_DIR "/") + kind + ".jsonl");
}
const std::vector<std::string>& freeMix() {
    static const auto messages = mix("free");
    return messages;
}
const std::vector<std::string>& heavyMix() {
    static const auto messages = mix("heavy");
    return messages;
}
const std::vector<std::string>& cascadeMix() {
    static const auto messages = mix("cascade");
    return messages;
}

std::int64_t readOurs(tw::json::Document& doc, const std::string& text) {
    std::int64_t sum = 0;
    try {
        tw::json::TextBuffer buffer;
        const tw::json::Value message = doc.parse(text);
        if (!message.hasMember("data") || message.memberText("table", buffer) != "trade")
            return 0;
        for (const tw::json::Value trade : message.member("data").elements()) {
            sum += static_cast<std::int64_t>(trade.member("price").textInto(buffer).size());
            sum += trade.member("price").asInteger();
            sum += trade.member("size").asInteger();
            sum += static_cast<std::int64_t>(trade.member("side").textInto(buffer).size());
        }
    } catch (const tw::json::Error&) {
        return -1;
    }
    return sum;
}

// Builds the whole document tree first, then looks the fields up in it. The tree lives in the
// parser and is valid only until its next parse, so nothing but the sum leaves the function. A
// trade with price 50000.5, size 100 and side "Buy" adds 7 + 50000 + 100 + 3 = 50110, the half
// being rounded to even.
std::int64_t readDom(simdjson::dom::parser& parser, simdjson::padded_string& text) {
    std::int64_t sum = 0;
    simdjson::dom::element message;
    // get returns an error code, so a true condition means failure here and below.
    if (parser.parse(text).get(message))
        return -1;
    simdjson::dom::object object;
    if (message.get_object().get(object))
        return -1;
    simdjson::dom::array data;
    if (object["data"].get_array().get(data))
        return 0;
    std::string_view table;
    if (object["table"].get_string().get(table) || table != "trade")
        return 0;
    for (simdjson::dom::element trade : data) {
        double price = 0;
        if (trade["price"].get_double().get(price))
            return -1;
        // The shortest text of a double is at most 24 characters, so 64 suffice and the error code
        // needs no check.
        char buffer[64];
        sum += std::to_chars(buffer, buffer + sizeof buffer, price).ptr - buffer;
        sum += static_cast<std::int64_t>(std::nearbyint(price));
        std::int64_t size = 0;
        if (trade["size"].get_int64().get(size))
            return -1;
        sum += size;
        std::string_view side;
        if (trade["side"].get_string().get(side))
            return -1;
        sum += static_cast<std::int64_t>(side.size());
    }
    return sum;
}

// iterate only indexes the text; values are parsed as they are asked for, so an error can surface
// as late as the last trade. A field lookup searches on from the last one read and wraps round if
// needed, so the order of lookups affects the time, not the sum.
std::int64_t readOnDemand(simdjson::ondemand::parser& parser, simdjson::padded_string& text) {
    std::int64_t sum = 0;
    simdjson::ondemand::document message;
    if (parser.iterate(text).get(message))
        return -1;
    std::string_view table;
    if (message["table"].get_string().get(table) || table != "trade")
        return 0;
    simdjson::ondemand::array data;
    if (message["data"].get_array().get(data))
        return 0;
    for (auto item : data) {
        simdjson::ondemand::object trade;
        if (item.get_object().get(trade))
            return -1;
        std::string_view side;
        if (trade["side"].get_string().get(side))
            return -1;
        sum += static_cast<std::int64_t>(side.size());
        std::int64_t size = 0;
        if (trade["size"].get_int64().get(size))
            return -1;
        sum += size;
        double price = 0;
        if (trade["price"].get_double().get(price))
            return -1;
        char buffer[64];
        sum += std::to_chars(buffer, buffer + sizeof buffer, price).ptr - buffer;
        sum += static_cast<std::int64_t>(std::nearbyint(price));
    }
    return sum;
}

template <typename Read>
void run(benchmark::State& state, const std::vector<std::string>& set, Read read) {
    std::size_t bytes = 0;
    for (const auto& m : set)
        bytes += m.size();
    // One iteration is a pass over the set, so the reported time is per set; the item count brings
    // it back to messages: 50 iterations over 200 messages count 10000.
    for (auto _ : state)
        for (const auto& m : set)
            benchmark::DoNotOptimize(read(m));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * set.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_Ours(benchmark::State& state, const std::vector<std::string>& (*set)()) {
    tw::json::Document doc;
    run(state, set(), [&](const std::string& m) { return readOurs(doc, m); });
}

void BM_OursParse(benchmark::State& state, const std::vector<std::string>& (*set)()) {
    tw::json::Document doc;
    run(state, set(), [&](const std::string& m) { return doc.parse(m).exists(); });
}

void BM_SimdjsonDom(benchmark::State& state, const std::vector<std::string>& (*set)()) {
    simdjson::dom::parser parser;
    // simdjson may read past the end of the text, so each message needs a copy with spare bytes
    // behind it. The copies are made before run, outside the timed loop.
    std::vector<simdjson::padded_string> padded;
    for (const auto& m : set())
        padded.emplace_back(m);
    std::size_t i = 0;
    // The argument is ignored: run visits the set in order, so the wrapping index picks the padded
    // copy of the same message. With three messages the calls use 0, 1, 2, 0, 1, 2.
    run(state, set(),
        [&](const std::string&) { return readDom(parser, padded[i++ % padded.size()]); });
}

void BM_SimdjsonOnDemand(benchmark::State& state, const std::vector<std::string>& (*set)()) {
    simdjson::ondemand::parser parser;
    std::vector<simdjson::padded_string> padded;
    for (const auto& m : set())
        padded.emplace_back(m);
    std::size_t i = 0;
    run(state, set(),
        [&](const std::string&) { return readOnDemand(parser, padded[i++ % padded.size()]); });
}

} // namespace

// The second argument only names the case, as in BM_Ours/trades; the third is the getter, passed
// uncalled, so a set loads only when a benchmark using it runs.
BENCHMARK_CAPTURE(BM_Ours, trades, trades);
BENCHMARK_CAPTURE(BM_OursParse, trades, trades);
BENCHMARK_CAPTURE(BM_SimdjsonDom, trades, trades);
BENCHMARK_CAPTURE(BM_SimdjsonOnDemand, trades, trades);
BENCHMARK_CAPTURE(BM_Ours, others, others);
BENCHMARK_CAPTURE(BM_OursParse, others, others);
BENCHMARK_CAPTURE(BM_SimdjsonDom, others, others);
BENCHMARK_CAPTURE(BM_SimdjsonOnDemand, others, others);
BENCHMARK_CAPTURE(BM_Ours, free_mix, freeMix);
BENCHMARK_CAPTURE(BM_OursParse, free_mix, freeMix);
BENCHMARK_CAPTURE(BM_SimdjsonDom, free_mix, freeMix);
BENCHMARK_CAPTURE(BM_SimdjsonOnDemand, free_mix, freeMix);
BENCHMARK_CAPTURE(BM_Ours, heavy_mix, heavyMix);
BENCHMARK_CAPTURE(BM_OursParse, heavy_mix, heavyMix);
BENCHMARK_CAPTURE(BM_SimdjsonDom, heavy_mix, heavyMix);
BENCHMARK_CAPTURE(BM_SimdjsonOnDemand, heavy_mix, heavyMix);
BENCHMARK_CAPTURE(BM_Ours, cascade_mix, cascadeMix);
BENCHMARK_CAPTURE(BM_OursParse, cascade_mix, cascadeMix);
BENCHMARK_CAPTURE(BM_SimdjsonDom, cascade_mix, cascadeMix);
BENCHMARK_CAPTURE(BM_SimdjsonOnDemand, cascade_mix, cascadeMix);

BENCHMARK_MAIN();
