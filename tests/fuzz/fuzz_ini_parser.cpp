// INIParser::parse on arbitrary text: never crashes, every stored key is
// trimmed and non-empty, and every line of a value is trimmed.
#include "CLI/INIParser.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const INIParser::Sections sections = INIParser::parse(text);
    for (const auto &section : sections) {
        for (auto it = section.cbegin(); it != section.cend(); ++it) {
            if (it.key().isEmpty() || it.key() != it.key().trimmed())
                __builtin_trap();
            for (const QString &line : it.value().split(u'\n')) {
                if (line != line.trimmed())
                    __builtin_trap();
            }
        }
    }
    return 0;
}
