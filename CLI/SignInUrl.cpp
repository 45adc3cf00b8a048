/*
 * Finds a sign-in link in raw bytes by decoding, matching, then strictly parsing them.
 */
#include "CLI/SignInUrl.h"

#include <QRegularExpression>

std::optional<QUrl> signInUrlInChunk(const QByteArray &chunk)
{
    if (!chunk.isValidUtf8())
        return std::nullopt;
    static const QRegularExpression pattern(
        QStringLiteral(R"(https://accounts\.google\.com/o/oauth2/auth[^\s]*)"),
        QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(chunk));
    if (!match.hasMatch())
        return std::nullopt;
    // StrictMode rejects malformed text instead of repairing it, as the default tolerant mode
    // would.
    const QUrl url(match.captured(), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}
