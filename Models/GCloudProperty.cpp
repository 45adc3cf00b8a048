/*
 * Maps a property to its section and key in gcloud's files and builds the environment variable
 * name from those two, so a new property needs a case in both switches.
 */
#include "Models/GCloudProperty.h"

namespace GCloudProperties {

QString section(GCloudProperty property)
{
    switch (property) {
    case GCloudProperty::project:
    case GCloudProperty::account:
        return QStringLiteral("core");
    case GCloudProperty::region:
    case GCloudProperty::zone:
        return QStringLiteral("compute");
    case GCloudProperty::impersonateServiceAccount:
        return QStringLiteral("auth");
    }
    // Only a value outside the enumeration gets here, and that is undefined behaviour in a release
    // build.
    Q_UNREACHABLE();
    return QString();
}

QString key(GCloudProperty property)
{
    switch (property) {
    case GCloudProperty::project:
        return QStringLiteral("project");
    case GCloudProperty::account:
        return QStringLiteral("account");
    case GCloudProperty::region:
        return QStringLiteral("region");
    case GCloudProperty::zone:
        return QStringLiteral("zone");
    case GCloudProperty::impersonateServiceAccount:
        return QStringLiteral("impersonate_service_account");
    }
    Q_UNREACHABLE();
    return QString();
}

QString environmentVariable(GCloudProperty property)
{
    // For impersonateServiceAccount the parts join to CLOUDSDK_AUTH_IMPERSONATE_SERVICE_ACCOUNT.
    return QStringLiteral("CLOUDSDK_") + section(property).toUpper() + u'_' +
           key(property).toUpper();
}

} // namespace GCloudProperties
