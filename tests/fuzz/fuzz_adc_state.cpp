// readADCState on a file the fuzzer writes: a state or a clear error, never a crash.
#include "CLI/GCloudConfigReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    {
        QFile file(dir.filePath("application_default_credentials.json"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            __builtin_trap();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const auto state = GCloudConfigReader(dir.path()).readADCState();
    if (state) {
        // Anything that parsed as an object is valid; nothing else is.
        if (!state->isValid && *state != ADCState::empty)
            __builtin_trap();
    } else if (!state.error().is<AppError::ConfigFileUnreadable>()) {
        __builtin_trap();
    }
    return 0;
}
