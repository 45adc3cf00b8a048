// The least `corvel status --json` can do, for bench_reader to compare with:
// read active_config, every configuration's file, the ADC file and the
// accounts in the credential database, and print each configuration's name
// and key-value lines and the accounts as JSON, configurations in name order.
// POSIX calls, stdio and SQLite's C API only, so it loads no C++ runtime; no
// escaping beyond quotes and backslashes, no sections, no property rules.
//
//   status_json_floor CONFIG_DIRECTORY

#include "FloorFile.h"

#include <dirent.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void printString(const char *text, long length)
{
    putchar('"');
    for (long i = 0; i < length; ++i) {
        if (text[i] == '"' || text[i] == '\\')
            putchar('\\');
        putchar(text[i]);
    }
    putchar('"');
}

int byName(const void *a, const void *b)
{
    return strcmp(*static_cast<char *const *>(a), *static_cast<char *const *>(b));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    char path[4096];
    char buffer[65536];
    snprintf(path, sizeof path, "%s/active_config", argv[1]);
    const long activeLength = FloorFile::read(path, buffer, sizeof buffer);
    printf("{\n    \"activeConfiguration\": ");
    printString(buffer, activeLength > 0 ? activeLength : 0);
    printf(",\n    \"configurations\": [\n");

    snprintf(path, sizeof path, "%s/configurations", argv[1]);
    DIR *directory = opendir(path);
    if (!directory)
        return 1;
    long count = 0, capacity = 1024;
    char **names = static_cast<char **>(malloc(size_t(capacity) * sizeof(char *)));
    while (const dirent *entry = readdir(directory)) {
        if (strncmp(entry->d_name, "config_", 7) != 0)
            continue;
        if (count == capacity)
            names = static_cast<char **>(realloc(names, size_t(capacity *= 2) * sizeof(char *)));
        names[count++] = strdup(entry->d_name + 7);
    }
    closedir(directory);
    qsort(names, size_t(count), sizeof(char *), byName);

    for (long i = 0; i < count; ++i) {
        snprintf(path, sizeof path, "%s/configurations/config_%s", argv[1], names[i]);
        const long length = FloorFile::read(path, buffer, sizeof buffer);
        printf("        {\n            \"name\": ");
        printString(names[i], long(strlen(names[i])));
        for (long at = 0; at < length;) {
            const char *line = buffer + at;
            const char *end = static_cast<const char *>(memchr(line, '\n', size_t(length - at)));
            const long lineLength = end ? end - line : length - at;
            const char *equals = static_cast<const char *>(memchr(line, '=', size_t(lineLength)));
            if (equals && line[0] != '[') {
                printf(",\n            ");
                printString(line, equals - line);
                printf(": ");
                printString(equals + 1, lineLength - (equals + 1 - line));
            }
            at += lineLength + 1;
        }
        printf(i + 1 < count ? "\n        },\n" : "\n        }\n");
    }
    printf("    ],\n    \"adcBytes\": ");
    snprintf(path, sizeof path, "%s/application_default_credentials.json", argv[1]);
    printf("%ld,\n    \"accounts\": [", FloorFile::read(path, buffer, sizeof buffer));
    snprintf(path, sizeof path, "%s/credentials.db", argv[1]);
    sqlite3 *db = nullptr;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT account_id FROM credentials", -1, &statement, nullptr) ==
            SQLITE_OK) {
        for (int row = 0; sqlite3_step(statement) == SQLITE_ROW; ++row) {
            const char *account = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
            printf(row ? ",\n        " : "\n        ");
            printString(account, long(strlen(account)));
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    printf("\n    ]\n}\n");
    return 0;
}
