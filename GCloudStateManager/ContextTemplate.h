#pragma once

#include "Models/AppError.h"
#include "Models/AuthContext.h"
#include "Models/ContextRuleMatch.h"
#include "Models/CredentialHealth.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <expected>

// A one-line label of the gcloud context made from a template with named
// fields, as prompts and the status item show it: "{configuration}:{project}".
// "{project.source}" and the like name where a value came from (environment,
// configuration, installation). Fields with no value are dropped with their
// separators, the way prompt users expect: the text before a field belongs to
// it and goes with it, the text before the first field and after the last
// stays as long as any field has a value, and when none has, the label is
// empty. "{{" and "}}" are literal braces. The context rule that applies
// (Corvel's settings) fills {rule} (its label), {rule_color} and {rule_match}
// (the value its pattern matched). {auth} says which credentials need a new
// sign-in ("ADC: sign in"), from the tray application's last check; it is
// empty while all is well.
class ContextTemplate {
public:
    enum class Field {
        configuration,
        project,
        account,
        impersonation,
        region,
        zone,
        adcType,
        quotaProject,
        rule,
        ruleColor,
        ruleMatch,
        auth,
    };

    // Fails on an unknown field or an unclosed brace, saying which.
    static std::expected<ContextTemplate, AppError> parse(const QString &text);

    // How values are made inert: as one line of text (a terminal, the status
    // item), or for a shell prompt variable, where no character a prompt
    // expands may be left (InertText::forPrompt). The template's own text is
    // the user's and stays as written.
    enum class Escaping { oneLine, prompt };

    // The rule is the one that applies to the context, if any.
    QString render(const AuthContext &context,
                   const std::optional<ContextRuleMatch> &rule = std::nullopt,
                   Escaping escaping = Escaping::oneLine,
                   const CredentialHealth &credentials = {}) const;

    // Whether the template shows the field or its source, so a caller reads
    // only what it needs.
    bool uses(Field field) const;
    // Whether it shows anything of the context rules, which live in Corvel's settings.
    bool usesRules() const;
    // Whether it shows anything of the ADC (its type, the quota project), which
    // costs a read of the credentials file.
    bool usesADC() const;

    // The name written between the braces: "project", "quota_project".
    static QString name(Field field);
    static const QList<Field> allFields;

    // One value as a label shows it, empty when absent, and its source's name.
    static QString value(Field field, const AuthContext &context,
                         const std::optional<ContextRuleMatch> &rule = std::nullopt,
                         const CredentialHealth &credentials = {});
    // What {auth} shows: "gcloud: sign in", "ADC: sign in", "gcloud+ADC: sign
    // in", or nothing.
    static QString authText(const CredentialHealth &credentials);
    // A rule's fields come from the value it matched.
    static QString source(Field field, const AuthContext &context,
                          const std::optional<ContextRuleMatch> &rule = std::nullopt);

    // Text fit for one line (InertText::oneLine): gcloud keeps control
    // characters inside values.
    static QString oneLine(const QString &text);

private:
    struct Reference {
        Field field;
        bool source = false;
    };
    // The text before each field, and after the last: one more than fields.
    QStringList m_texts;
    QList<Reference> m_references;
};
