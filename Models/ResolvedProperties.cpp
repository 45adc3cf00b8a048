/*
 * Selects the field that belongs to a property, so callers can loop over properties instead of
 * naming fields.
 */
#include "Models/ResolvedProperties.h"

std::optional<SourcedValue> &ResolvedProperties::value(GCloudProperty property)
{
    switch (property) {
    case GCloudProperty::project:
        return project;
    case GCloudProperty::account:
        return account;
    case GCloudProperty::region:
        return region;
    case GCloudProperty::zone:
        return zone;
    case GCloudProperty::impersonateServiceAccount:
        return impersonateServiceAccount;
    }
    Q_UNREACHABLE();
    return project;
}

const std::optional<SourcedValue> &ResolvedProperties::value(GCloudProperty property) const
{
    // Casting const away only reuses the switch above, which modifies nothing; the result goes
    // back out as const.
    return const_cast<ResolvedProperties *>(this)->value(property);
}
