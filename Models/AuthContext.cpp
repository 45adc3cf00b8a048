/*
 * Collects the names of the environment variables behind a context from the source that each
 * loaded value carries, so it reads no environment itself; values that came from elsewhere add
 * nothing.
 */
#include "Models/AuthContext.h"

const AuthContext AuthContext::empty{};

QStringList AuthContext::environmentOverrides() const
{
    QStringList names;
    if (activeConfigurationName && activeConfigurationName->isFromEnvironment())
        names.append(activeConfigurationVariable);
    for (GCloudProperty property : GCloudProperties::all) {
        const auto &value = properties.value(property);
        if (value && value->isFromEnvironment())
            names.append(GCloudProperties::environmentVariable(property));
    }
    if (adcState.source == ValueSource::environment)
        names.append(ADCState::environmentVariable);
    return names;
}
