#pragma once

#include <QString>

#include <array>

// The gcloud properties the program shows: each is a (section, key) pair of
// gcloud's property files, and gcloud takes an environment variable
// CLOUDSDK_<SECTION>_<KEY> before any file.
enum class GCloudProperty { project, account, region, zone, impersonateServiceAccount };

namespace GCloudProperties {

inline constexpr std::array all{GCloudProperty::project, GCloudProperty::account,
                                GCloudProperty::region, GCloudProperty::zone,
                                GCloudProperty::impersonateServiceAccount};

QString section(GCloudProperty property);
QString key(GCloudProperty property);
// "CLOUDSDK_CORE_PROJECT" and so on.
QString environmentVariable(GCloudProperty property);

// The member for `property` of a record with one member per property, named
// after it (ConfigProperties, ResolvedProperties); const when the record is.
template <typename Record> auto &member(Record &record, GCloudProperty property)
{
    switch (property) {
    case GCloudProperty::project:
        return record.project;
    case GCloudProperty::account:
        return record.account;
    case GCloudProperty::region:
        return record.region;
    case GCloudProperty::zone:
        return record.zone;
    case GCloudProperty::impersonateServiceAccount:
        return record.impersonateServiceAccount;
    }
    Q_UNREACHABLE();
    return record.project;
}

} // namespace GCloudProperties
