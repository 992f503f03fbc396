// SPDX-License-Identifier: GPL-3.0-or-later
// Loading and saving a 50 MB settings file must each stay well under a
// second: start-up waits for the load, and "Save && Go Back" for the save.
// The file is read once into one document, and the twenty keys are applied
// to it and written once.

#include "AppConfigFile.h"
#include "IniFile.h"
#include "SettingsKeys.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fstream>

namespace {

constexpr std::size_t FileBytes = 50u << 20;

// Arg 0: the bulk is a section of its own after "default"; arg 1: the bulk is
// inside "default", so every key lookup walks it.
std::filesystem::path largeFile(bool bulkInDefault) {
    static QTemporaryDir dir;
    const std::filesystem::path path =
        dir.filePath(bulkInDefault ? QStringLiteral("inside.ini") : QStringLiteral("after.ini"))
            .toStdString();
    if (std::filesystem::exists(path))
        return path;
    std::string text = "; kept as it is\n[default]\nautoconnect=0\nnoaudio=1\n";
    if (!bulkInDefault)
        text += "\n[notes]\n";
    for (std::size_t i = 0; text.size() < FileBytes; ++i)
        text += "note" + std::to_string(i) + " = a line nobody reads but everybody keeps\n";
    text += "[stream]\nport=443\n[listener]\nport=8080\n";
    std::ofstream(path, std::ios::binary)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
    return path;
}

void BM_LoadSettings(benchmark::State& state) {
    const std::filesystem::path path = largeFile(state.range(0) != 0);
    for (auto _ : state) {
        const tw::IniFileRead read = tw::readIniFile(path);
        const tw::AppConfig config = tw::readAppConfig(read.ini);
        int checked = 0;
        for (const tw::SettingsKey& key : tw::SettingsKeys)
            checked += read.ini.readBool(tw::SettingsSection, key.key, key.defaultValue);
        benchmark::DoNotOptimize(checked);
        benchmark::DoNotOptimize(config.listener.port);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

void BM_SaveSettings(benchmark::State& state) {
    const std::filesystem::path path = largeFile(state.range(0) != 0);
    bool on = false;
    for (auto _ : state) {
        tw::IniFileRead read = tw::readIniFile(path);
        on = !on;
        for (const tw::SettingsKey& key : tw::settingsKeysInSaveOrder())
            read.ini.setValue(tw::SettingsSection, key.key, on ? "1" : "0");
        if (!tw::saveIniFile(read.ini, path))
            state.SkipWithError("the file could not be written");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

} // namespace

BENCHMARK(BM_LoadSettings)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveSettings)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
