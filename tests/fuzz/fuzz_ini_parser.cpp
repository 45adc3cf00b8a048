// INIParser::parse on arbitrary text: never crashes, and every stored key is
// trimmed and non-empty.
#include "CLI/INIParser.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const INIParser::Sections sections = INIParser::parse(text);
    for (const auto &section : sections) {
        for (auto it = section.cbegin(); it != section.cend(); ++it) {
            if (it.key().isEmpty() || it.key() != it.key().trimmed() ||
                it.value() != it.value().trimmed())
                __builtin_trap();
        }
    }
    return 0;
}
