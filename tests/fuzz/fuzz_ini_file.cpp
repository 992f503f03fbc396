// Any bytes: a document reads back as the same text, and a value written
// with plain names reads back as written without disturbing other lines.

#include "IniFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    tw::IniFile ini = tw::IniFile::parse(bytes);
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
    return 0;
}
