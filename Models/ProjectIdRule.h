#pragma once

#include <QString>

// Which strings gcloud takes as a project id: it refuses any other value of
// the project property (set, or from CLOUDSDK_CORE_PROJECT) and every command
// then fails, so a shell is never switched to one. The rule is gcloud's own: an
// optional domain ("example.com:") and an id of 1 to 63 lowercase letters,
// digits and hyphens that neither starts nor ends with a hyphen.
namespace ProjectIdRule {

bool accepts(const QString &id);

// The rule in one clause, for a refusal: "a project id is ...".
QString description();

} // namespace ProjectIdRule
