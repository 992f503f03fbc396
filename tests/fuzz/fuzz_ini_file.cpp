// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes: a document reads back as the same text, and a value written
// with plain names reads back as written without disturbing other lines.
// The same bytes as a file on disk: loaded, one option changed, saved and
// loaded again, everything else in the file survives byte for byte.

#include "IniFile.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// One folder for the whole run, removed at exit.
const std::filesystem::path& workFolder() {
    static const struct Folder {
        std::filesystem::path path;
        Folder() {
            // In memory where there is a tmpfs: a flush to a real disk per input is slow.
            std::error_code ec;
            const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                                   ? std::filesystem::path("/dev/shm")
                                                   : std::filesystem::temp_directory_path();
            std::string name = base / "tw-fuzz-ini-XXXXXX";
            if (!::mkdtemp(name.data()))
                std::abort();
            path = name;
        }
        ~Folder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } folder;
    return folder.path;
}

void roundTripOnDisk(std::string_view bytes, const std::string& expected) {
    const std::filesystem::path path = workFolder() / "whales.ini";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    tw::IniFileRead read = tw::readIniFile(path);
    if (read.status != tw::FileRead::Status::Read || read.ini.text() != bytes)
        std::abort();
    read.ini.setValue("default", "StayOnTop", "1");
    if (!tw::saveIniFile(read.ini, path))
        std::abort();
    const tw::IniFileRead again = tw::readIniFile(path);
    if (again.status != tw::FileRead::Status::Read || again.ini.text() != expected ||
        again.ini.value("default", "StayOnTop") != std::optional<std::string>("1"))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    tw::IniFile ini = tw::IniFile::parse(std::string(bytes));
    if (ini.text() != bytes)
        std::abort();
    (void)ini.readInteger("default", "autoconnect", 1);

    ini.setValue("default", "StayOnTop", "1");
    if (ini.value("DEFAULT", "stayontop") != std::optional<std::string>("1"))
        std::abort();
    const std::string once = ini.text();
    ini.setValue("default", "StayOnTop", "1");
    if (ini.text() != once) // writing the same value again changes nothing
        std::abort();

    roundTripOnDisk(bytes, once);
    return 0;
}
