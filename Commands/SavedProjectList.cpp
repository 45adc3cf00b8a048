/*
 * Finds the account of this terminal's active gcloud context and returns the projects cached for
 * it. A context that cannot be loaded, an unset account and an absent cache each give their own
 * reason.
 */
#include "Commands/SavedProjectList.h"

#include "CLI/GCloudConfigReader.h"
#include "GCloudStateManager/ContextLoader.h"
#include "GCloudStateManager/ProjectCache.h"

namespace SavedProjectList {

std::expected<QList<Project>, QString> forThisTerminal()
{
    const GCloudConfigReader reader;
    const LoadedContext loaded = ContextLoader::loadActive(reader, false);
    if (loaded.error)
        return std::unexpected(loaded.error->errorDescription());
    const auto account = ProjectCaching::accountOf(*loaded.context);
    if (!account)
        return std::unexpected(QStringLiteral("no account is set, so no project list applies"));
    // The cache is looked up by account, so another account's list is not used instead.
    const auto saved = ProjectCache().load(*account);
    if (!saved)
        return std::unexpected(QStringLiteral("no project list for %1 yet: the tray application "
                                              "saves one when it has fetched the projects")
                                   .arg(*account));
    return saved->projects;
}

} // namespace SavedProjectList
