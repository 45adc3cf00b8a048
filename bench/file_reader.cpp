// The least a prompt segment that forks can do, for bench_prompt to compare
// with: open and read gcloud's active_config and the active configuration's
// file, print the project. POSIX calls only, so it loads no C++ runtime.
//
//   file_reader CONFIG_DIRECTORY

#include "FloorFile.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    char path[4096];
    char name[256];
    char text[65536];
    snprintf(path, sizeof path, "%s/active_config", argv[1]);
    long length = FloorFile::read(path, name, sizeof name - 1);
    if (length < 0)
        length = long(strlen(strcpy(name, "default")));
    while (length > 0 && (name[length - 1] == '\n' || name[length - 1] == ' '))
        --length;
    name[length] = 0;
    snprintf(path, sizeof path, "%s/configurations/config_%s", argv[1], name);
    length = FloorFile::read(path, text, sizeof text - 1);
    if (length < 0)
        return 1;
    text[length] = 0;
    const char *project = strstr(text, "\nproject = ");
    if (!project)
        return 0;
    project += strlen("\nproject = ");
    const size_t end = strcspn(project, "\n");
    if (write(1, project, end) < 0 || write(1, "\n", 1) < 0)
        return 1;
    return 0;
}
