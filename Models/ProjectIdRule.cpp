#include "Models/ProjectIdRule.h"

#include <QRegularExpression>

namespace ProjectIdRule {

bool accepts(const QString &id)
{
    // gcloud's expression, except that Python's "$" also matches before a
    // final line break: a value with one would break the configuration file.
    static const QRegularExpression form(
        QStringLiteral("\\A(?:(?:[-a-z0-9]{1,63}\\.)*(?:[a-z](?:[-a-z0-9]{0,61}[a-z0-9])?):)?"
                       "(?:[a-z0-9](?:[-a-z0-9]{0,61}[a-z0-9])?)\\z"));
    return form.match(id).hasMatch();
}

QString description()
{
    return QStringLiteral(
        "a project id is 1 to 63 lowercase letters, digits and hyphens, not starting or "
        "ending with a hyphen, optionally after a domain and a colon (example.com:my-project)");
}

} // namespace ProjectIdRule
