// UTF-8 <-> UTF-16 for texts crossing to Java, over any bytes: never a
// crash, and one conversion makes a text the round trip keeps.

#include "FuzzSupport.h"
#include "game/bridge/TextCodec.h"

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The bytes as UTF-8.
    const std::string utf8(reinterpret_cast<const char*>(data), size);
    const std::u16string wide = utf8ToUtf16(utf8);
    const std::string narrow = utf16ToUtf8(wide);
    FUZZ_CHECK(utf8ToUtf16(narrow) == wide);
    FUZZ_CHECK(utf16ToUtf8(utf8ToUtf16(narrow)) == narrow);

    // The same bytes as UTF-16 code units (lone surrogates included).
    std::u16string units(size / 2, u'\0');
    if (!units.empty()) std::memcpy(units.data(), data, units.size() * 2);
    const std::string fromUnits = utf16ToUtf8(units);
    const std::u16string clean = utf8ToUtf16(fromUnits);
    FUZZ_CHECK(utf16ToUtf8(clean) == fromUnits);
    return 0;
}
