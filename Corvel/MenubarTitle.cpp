/*
 * Turns a context and a display format into an icon name and a short label. title() picks the
 * pieces and shortened() limits each one separately, so a long project id cannot push the account
 * out.
 */
#include "Corvel/MenubarTitle.h"

#include <QTextBoundaryFinder>

namespace MenubarTitle {

QString iconName(const AuthContext &context)
{
    return context.impersonatedServiceAccount ? QStringLiteral("corvel-impersonating")
                                              : QStringLiteral("corvel");
}

QString title(const AuthContext &context, MenubarDisplayFormat format)
{
    const QString projectId = context.activeProject ? context.activeProject->id : QString();
    const QString email = context.activeAccount ? context.activeAccount->email : QString();
    // Without a project there is no text in any format, even when an account is active.
    if (projectId.isEmpty())
        return QString();

    switch (format) {
    case MenubarDisplayFormat::iconOnly:
        return QString();
    case MenubarDisplayFormat::iconAndProject:
        return u' ' + shortened(projectId, projectOnlyMaxLength);
    case MenubarDisplayFormat::iconAndProjectAndAccount:
        return u' ' + shortened(projectId, projectAndAccountMaxLength) + QStringLiteral(" | ") +
               shortened(email, projectAndAccountMaxLength);
    }
    return QString();
}

QString shortened(const QString &text, int maxLength)
{
    // Count graphemes, so "é" written as e + combining accent is one character
    // and the cut never separates a letter from its marks.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    qsizetype keptEnd = 0;
    while (finder.toNextBoundary() != -1) {
        ++count;
        // With maxLength 20, a text of 25 characters is cut after the 19th and the ellipsis makes
        // 20. A text of exactly 20 comes back whole.
        if (count == maxLength - 1)
            keptEnd = finder.position();
    }
    if (count <= maxLength)
        return text;
    return text.left(keptEnd) + QChar(0x2026);
}

} // namespace MenubarTitle
