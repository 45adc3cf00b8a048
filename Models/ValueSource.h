#pragma once

#include <QString>

// Where a value of the active context comes from, in the order gcloud looks:
// an environment variable of the process, gcloud's configuration directory
// (active_config, the active configuration's file, the ADC file there), or the
// properties file of the gcloud installation. The string values are what
// `corvel status --json` prints.
enum class ValueSource { environment, configuration, installation };

namespace ValueSources {
QString stringValue(ValueSource source);
} // namespace ValueSources
