/*
 * Turns a gcloud context, the display format and the applying rule into the texts and icon name of
 * the status item, without keeping any state. title() chooses the pieces and shortens them,
 * label() puts the rule's own label before that, and toolTip() reuses the label or names the
 * context where the label does not. toolTipDescription() gathers the reasons and problems shown
 * below. Titles start with a space, which callers inside this code cut off again with mid(1).
 */
#include "Corvel/MenubarTitle.h"

#include "Corvel/ErrorText.h"
#include "Desktop/StatusItem.h"

#include <QCoreApplication>
#include <QTextBoundaryFinder>

namespace MenubarTitle {

namespace {

// The pieces that have text, shortened, after one space and between " | ".
QString joined(const QStringList &pieces, int maxLength)
{
    // Empty pieces are dropped before joining, so no separator is left dangling: an empty
    // configuration with the project "acme-prod" gives " acme-prod". The limit holds for each
    // piece, not for the whole.
    QStringList shown;
    for (const QString &piece : pieces) {
        if (!piece.isEmpty())
            shown.append(shortened(piece, maxLength));
    }
    return shown.isEmpty() ? QString() : u' ' + shown.join(QStringLiteral(" | "));
}

} // namespace

QString iconName(const AuthContext &context)
{
    return context.impersonatedServiceAccount ? QStringLiteral("corvel-impersonating")
                                              : QStringLiteral("corvel");
}

// Cases that return have their own text, even when it is empty; those that break fall through to
// the project alone at the end.
QString title(const AuthContext &context, MenubarDisplayFormat format,
              const ContextTemplate *custom, const std::optional<ContextRuleMatch> &rule)
{
    const QString projectId = context.activeProject ? context.activeProject->id : QString();
    const QString email = context.activeAccount ? context.activeAccount->email : QString();
    // The name gcloud uses, also when CLOUDSDK_ACTIVE_CONFIG_NAME chose it.
    const QString configuration = ContextTemplate::oneLine(
        context.activeConfigurationName ? context.activeConfigurationName->value : QString());

    switch (format) {
    case MenubarDisplayFormat::iconOnly:
        return QString();
    case MenubarDisplayFormat::iconAndProject:
        break;
    case MenubarDisplayFormat::iconAndProjectAndAccount:
        // Without a project this format shows nothing, even if an account is known; toolTip() can
        // still name the account.
        if (projectId.isEmpty())
            return QString();
        return u' ' + shortened(projectId, projectAndAccountMaxLength) + QStringLiteral(" | ") +
               shortened(email, projectAndAccountMaxLength);
    case MenubarDisplayFormat::iconAndConfiguration:
        return joined({configuration}, projectOnlyMaxLength);
    case MenubarDisplayFormat::iconAndConfigurationAndProject:
        return joined({configuration, projectId}, projectAndAccountMaxLength);
    case MenubarDisplayFormat::custom:
        // Null when the caller has no usable template; the break then shows the project.
        if (custom)
            return joined({custom->render(context, rule)}, customMaxLength);
        break;
    }
    return projectId.isEmpty() ? QString() : u' ' + shortened(projectId, projectOnlyMaxLength);
}

QString label(const AuthContext &context, MenubarDisplayFormat format,
              const ContextTemplate *custom, const std::optional<ContextRuleMatch> &rule)
{
    // mid(1) drops the leading space and leaves an empty title empty.
    const QString text = title(context, format, custom, rule).mid(1);
    // A template that uses rule fields has already placed the rule, so a prefix would show it
    // twice. Otherwise the rule label "PROD" and the text "acme-prod" give "PROD acme-prod", and
    // "PROD" alone when the text is empty.
    const bool placesRule = format == MenubarDisplayFormat::custom && custom && custom->usesRules();
    if (!rule || rule->rule.label.isEmpty() || placesRule)
        return text;
    const QString prefix = ContextTemplate::oneLine(rule->rule.label);
    return text.isEmpty() ? prefix : prefix + u' ' + text;
}

QString toolTip(const AuthContext &context, const QString &label, MenubarDisplayFormat format)
{
    // Outside the icon-only format a label that is not empty is used as it stands. With icon only,
    // the label is at most the rule's prefix, so the context still has to be named below.
    if (format != MenubarDisplayFormat::iconOnly && !label.isEmpty())
        return label;
    // With the label "PROD", the project "acme-prod" and no account, this gives "acme-prod" and
    // the function returns "PROD acme-prod".
    QString named = joined({context.activeProject ? context.activeProject->id : QString(),
                            context.activeAccount ? context.activeAccount->email : QString()},
                           projectAndAccountMaxLength)
                        .mid(1);
    if (named.isEmpty())
        named = title(context, MenubarDisplayFormat::iconAndConfiguration).mid(1);
    // Neither project, account nor configuration is known: the rule's label stands alone, or else
    // the item's own title.
    if (named.isEmpty())
        return label.isEmpty() ? StatusItem::title() : label;
    return label.isEmpty() ? named : label + u' ' + named;
}

std::optional<QString> signInLine(const CredentialHealth &credentials)
{
    const bool cli = credentials.cli.state == CredentialState::needsSignIn;
    const bool adc = credentials.adc.state == CredentialState::needsSignIn;
    // Both must be tested first, or the single cases would hide that the other needs a sign-in
    // too.
    if (cli && adc)
        return QCoreApplication::translate("MenubarTitle", "gcloud and ADC need a new sign-in");
    if (cli)
        return QCoreApplication::translate("MenubarTitle", "gcloud needs a new sign-in");
    if (adc)
        return QCoreApplication::translate("MenubarTitle", "ADC needs a new sign-in");
    return std::nullopt;
}

bool needsAttention(const std::optional<AppError> &refreshError,
                    const CredentialHealth &credentials)
{
    return refreshError.has_value() || credentials.needsSignIn();
}

std::optional<QString> toolTipDescription(const std::optional<ContextRuleMatch> &rule,
                                          const std::optional<AppError> &refreshError,
                                          const CredentialHealth &credentials)
{
    QStringList lines;
    if (rule) {
        // The three texts go into one arg() call, which replaces the markers in a single pass: a
        // "%2" inside a matched value or a pattern stays as it is.
        lines.append(QCoreApplication::translate("MenubarTitle", "%1 %2 matches the rule %3")
                         .arg(ContextRule::targetLabel(rule->rule.target),
                              ContextTemplate::oneLine(rule->value), rule->rule.pattern));
    }
    if (const auto signIn = signInLine(credentials))
        lines.append(*signIn);
    if (refreshError) {
        // Cut to 160 characters, as an error line can be of any length and the tooltip should stay
        // readable.
        lines.append(QCoreApplication::translate("MenubarTitle", "The last refresh failed: %1")
                         .arg(shortened(ErrorText::firstLine(*refreshError), 160)));
    }
    // nullopt rather than an empty string, so the caller can tell that there is nothing to
    // describe.
    if (lines.isEmpty())
        return std::nullopt;
    return lines.join(u'\n');
}

// Finds the cut while counting, in one pass over the text. With maxLength 15, keptEnd is the end
// of the 14th character; a text of 15 comes back whole, and one of 20 becomes those 14 and an
// ellipsis, 15 in all. With maxLength 1 a longer text becomes the ellipsis alone.
QString shortened(const QString &text, int maxLength)
{
    // Count graphemes, so "é" written as e + combining accent is one character
    // and the cut never separates a letter from its marks.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    qsizetype keptEnd = 0;
    while (finder.toNextBoundary() != -1) {
        ++count;
        if (count == maxLength - 1)
            keptEnd = finder.position();
    }
    if (count <= maxLength)
        return text;
    // keptEnd is a position in UTF-16 units, not a count of characters, which is what left()
    // needs.
    return text.left(keptEnd) + QChar(0x2026);
}

} // namespace MenubarTitle
