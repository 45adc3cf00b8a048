/*
 * Turns a page path, a project and an account into one console address. forContext takes the
 * project and account from a loaded context and hands them to build, which encodes each part,
 * joins them and parses the result. No state is kept between calls, and a refused path comes back
 * as an AppError.
 */
#include "GCloudStateManager/ConsoleLink.h"

#include "GCloudStateManager/ContextLoader.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>

namespace ConsoleLink {

namespace {

bool hasControl(const QString &text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}

// Characters a path segment keeps as they are (RFC 3986 pchar); everything
// else, "/", "?" and "#" among it, is percent-encoded.
const QByteArray segmentSafe = QByteArrayLiteral("-._~!$&'()*+,;=:@");
// In a query value "&", "=", "+" and "#" would end it or change it.
const QByteArray valueSafe = QByteArrayLiteral("-._~@");

} // namespace

std::expected<QUrl, AppError> build(const std::optional<QString> &path,
                                    const std::optional<QString> &project,
                                    const std::optional<QString> &account)
{
    QByteArray encoded = "https://" + host.toLatin1() + '/';
    if (path) {
        if (hasControl(*path))
            return std::unexpected(AppError::unknown(QCoreApplication::translate(
                "ConsoleLink", "A console page must not contain a control character")));
        // Empty parts are skipped, so "/iam-admin//iam/" becomes "iam-admin/iam".
        QStringList segments;
        for (const QString &segment : path->split(u'/', Qt::SkipEmptyParts)) {
            // "." and ".." would take the address elsewhere on the host.
            if (segment == u"." || segment == u"..")
                return std::unexpected(AppError::unknown(
                    QCoreApplication::translate("ConsoleLink", "Invalid console page \"%1\"")
                        .arg(*path)));
            // The percent sign is encoded too: "%2e%2e" becomes "%252e%252e" and cannot turn into
            // ".." after the check above.
            segments.append(QString::fromLatin1(QUrl::toPercentEncoding(segment, segmentSafe)));
        }
        encoded += segments.join(u'/').toLatin1();
    }
    // An absent value adds no parameter; a present but empty one still adds its name, as in
    // "project=".
    QByteArrayList query;
    if (project)
        query.append("project=" + QUrl::toPercentEncoding(*project, valueSafe));
    if (account)
        query.append("authuser=" + QUrl::toPercentEncoding(*account, valueSafe));
    if (!query.isEmpty())
        encoded += '?' + query.join('&');
    // Strict mode makes malformed input an invalid URL instead of repairing it, which the next
    // check relies on.
    const QUrl url = QUrl::fromEncoded(encoded, QUrl::StrictMode);
    if (!url.isValid() || url.host() != host)
        return std::unexpected(AppError::unknown(
            QCoreApplication::translate("ConsoleLink", "Could not build the console address")));
    return url;
}

std::expected<QUrl, AppError> forContext(const AuthContext &context,
                                         const std::optional<QString> &path,
                                         const std::optional<QString> &project)
{
    // This is the resolved property, not activeAccount, so it counts even when the authenticated
    // accounts lack it.
    std::optional<QString> account = valueOf(context.properties.account);
    if (account && account->endsWith(ContextLoader::serviceAccountEmailSuffix))
        account.reset();
    return build(path, project ? project : valueOf(context.properties.project), account);
}

} // namespace ConsoleLink
