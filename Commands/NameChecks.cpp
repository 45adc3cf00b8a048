#include "Commands/NameChecks.h"

#include "CLI/GCloudConfigReader.h"
#include "Commands/CommandLine.h"
#include "Commands/ConfigDirectoryCheck.h"
#include "Commands/SavedProjectList.h"
#include "GCloudStateManager/ContextTemplate.h"
#include "Models/ProjectIdRule.h"

#include <QRegularExpression>

#include <algorithm>

namespace NameChecks {

namespace {

// At most this many names in a refusal: it stays one readable line.
constexpr qsizetype namesShown = 20;

QString listed(const QStringList &names)
{
    QStringList shown;
    for (const QString &name : names.mid(0, namesShown))
        shown.append(ContextTemplate::oneLine(name));
    QString text = shown.join(QStringLiteral(", "));
    if (names.size() > namesShown)
        text += QStringLiteral(" and %1 more").arg(names.size() - namesShown);
    return text;
}

} // namespace

std::optional<QString> configuration(const QString &name)
{
    const GCloudConfigReader reader;
    if (const auto problem = ConfigDirectoryCheck::problem(reader.configDirectory()))
        return problem;
    const auto names = reader.readAllConfigNames();
    if (!names)
        return names.error().errorDescription();
    if (names->contains(name))
        return std::nullopt;
    return QStringLiteral("no configuration named '%1'; the configurations are: %2")
        .arg(ContextTemplate::oneLine(name), listed(*names));
}

std::optional<QString> account(const QString &name)
{
    const GCloudConfigReader reader;
    if (const auto problem = ConfigDirectoryCheck::problem(reader.configDirectory()))
        return problem;
    auto accounts = reader.readAuthenticatedAccounts();
    if (!accounts)
        return accounts.error().errorDescription();
    if (accounts->contains(name))
        return std::nullopt;
    if (accounts->isEmpty())
        return QStringLiteral("'%1' has not signed in to gcloud, nor has any account "
                              "(gcloud auth login)")
            .arg(ContextTemplate::oneLine(name));
    accounts->removeDuplicates();
    return QStringLiteral("'%1' has not signed in to gcloud; the accounts are: %2")
        .arg(ContextTemplate::oneLine(name), listed(*accounts));
}

// Whether a project exists cannot be known without gcloud: the id is held to
// gcloud's own rule, and one missing from the list the tray application saved
// is pointed out.
std::optional<QString> project(const QString &id, const QString &commandName)
{
    if (!ProjectIdRule::accepts(id))
        return QStringLiteral("'%1' is not a project id gcloud accepts: %2")
            .arg(ContextTemplate::oneLine(id), ProjectIdRule::description());
    const auto saved = SavedProjectList::forThisTerminal();
    if (saved && !saved->isEmpty() &&
        std::none_of(saved->begin(), saved->end(),
                     [&](const Project &project) { return project.id == id; })) {
        CommandLine::printError(
            QStringLiteral("%1: note: '%2' is not among the %3 projects the tray "
                           "application fetched last\n")
                .arg(commandName, ContextTemplate::oneLine(id))
                .arg(saved->size()));
    }
    return std::nullopt;
}

// gcloud takes one service account, or a delegation chain of them joined by
// commas, and checks nothing until it asks for a token.
std::optional<QString> serviceAccount(const QString &chain)
{
    static const QRegularExpression email(QStringLiteral("\\A[^@\\s,]+@[^@\\s,]+\\z"));
    for (const QString &account : chain.split(u',')) {
        if (!email.match(account).hasMatch())
            return QStringLiteral("'%1' is not a service account's email "
                                  "(NAME@PROJECT.iam.gserviceaccount.com, or several joined "
                                  "by commas for a delegation chain)")
                .arg(ContextTemplate::oneLine(chain));
    }
    return std::nullopt;
}

} // namespace NameChecks
