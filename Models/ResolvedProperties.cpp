/*
 * Both overloads delegate to one template, which returns a const reference for a const record.
 */
#include "Models/ResolvedProperties.h"

std::optional<SourcedValue> &ResolvedProperties::value(GCloudProperty property)
{
    return GCloudProperties::member(*this, property);
}

const std::optional<SourcedValue> &ResolvedProperties::value(GCloudProperty property) const
{
    return GCloudProperties::member(*this, property);
}
