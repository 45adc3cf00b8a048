#include "GCloudStateManager/FileChanges.h"

void FileChanges::merge(const FileChanges &other)
{
    everything = everything || other.everything;
    // Once everything changed, the single paths add nothing.
    if (everything)
        paths.clear();
    else
        paths.unite(other.paths);
}
