/*
 * Compares the credentials that client libraries use with gcloud's own settings and describes each
 * disagreement. findings() builds the drifts from an AuthContext, choosing the two values and,
 * where a command can help, the fix and its argument. message() and fixLabel() later turn those
 * stored fields into translated text, so which values are present or absent decides the wording.
 * kindName() and fixName() give the fixed, untranslated forms.
 */
#include "Models/ADCDrift.h"

#include <QCoreApplication>

namespace {

// E-mail addresses compare without letter case, as Google treats them.
bool sameAddress(const std::optional<QString> &a, const std::optional<QString> &b)
{
    // With either address missing there is nothing to compare as text: two missing ones count as
    // the same, one missing as a difference.
    if (!a || !b)
        return a.has_value() == b.has_value();
    return a->compare(*b, Qt::CaseInsensitive) == 0;
}

} // namespace

// The checks run in the order the list promises. Impersonation needs impersonated or user
// credentials, while the environment's file needs a key or no credentials, so those two exclude
// each other and the list holds at most two drifts.
QList<ADCDrift> ADCDrift::findings(const AuthContext &context)
{
    const ADCState &adc = context.adcState;
    // The commands that mend write gcloud's own file, which the libraries
    // read only while the environment names no other.
    const bool gcloudFileInUse = adc.source != ValueSource::environment;
    QList<ADCDrift> found;

    const std::optional<QString> cliTarget = valueOf(context.properties.impersonateServiceAccount);
    // If the ADC impersonate a@p and gcloud impersonates b@p, the drift offers impersonation of
    // b@p. If gcloud impersonates no one, sameAddress sees one missing side and the offer is a
    // plain sign-in, with no argument. Without a client e-mail the ADC side is unknown and nothing
    // is reported.
    if (adc.type == ADCType::impersonatedServiceAccount && adc.clientEmail &&
        !sameAddress(adc.clientEmail, cliTarget)) {
        ADCDrift drift{
            .kind = Kind::impersonation, .adcValue = adc.clientEmail, .cliValue = cliTarget};
        if (gcloudFileInUse) {
            drift.fix = cliTarget ? Fix::impersonateForADC : Fix::signInForADC;
            drift.fixArgument = cliTarget;
        }
        found.append(drift);
    } else if (adc.type == ADCType::userCredentials && cliTarget) {
        // gcloud acts as the service account, code run here as the user.
        ADCDrift drift{
            .kind = Kind::impersonation, .adcValue = std::nullopt, .cliValue = cliTarget};
        if (gcloudFileInUse) {
            drift.fix = Fix::impersonateForADC;
            drift.fixArgument = cliTarget;
        }
        found.append(drift);
    }

    const std::optional<QString> project = valueOf(context.properties.project);
    // Both projects must be known and are compared exactly, with letter case. A quota project of
    // acme-dev against an active project of acme-prod gives a drift; a missing quota project does
    // not.
    if (adc.quotaProject && project && *adc.quotaProject != *project) {
        ADCDrift drift{
            .kind = Kind::quotaProject, .adcValue = adc.quotaProject, .cliValue = project};
        // gcloud adds a quota project to a person's credentials only.
        if (gcloudFileInUse && adc.type == ADCType::userCredentials) {
            drift.fix = Fix::setQuotaProject;
            drift.fixArgument = project;
        }
        found.append(drift);
    }

    // The environment's file: a service-account key, against gcloud's
    // account, or a file that holds no credentials at all.
    const bool keyFile = adc.type == ADCType::serviceAccountKey;
    // The path is required because it is the value shown for an unusable file. Neither kind gets a
    // fix, so fix stays none and fixLabel() returns nothing.
    if (adc.source == ValueSource::environment && adc.path &&
        (keyFile || adc.type == ADCType::none)) {
        // For a key the ADC value is its client e-mail, which may be absent; for an unusable file
        // it is the path.
        ADCDrift drift{.kind = keyFile ? Kind::keyFileFromEnvironment
                                       : Kind::unusableFileFromEnvironment,
                       .adcValue = keyFile ? adc.clientEmail : adc.path};
        if (keyFile)
            drift.cliValue = valueOf(context.properties.account);
        found.append(drift);
    }
    return found;
}

QString ADCDrift::message(bool shortNames) const
{
    const QString none = QCoreApplication::translate("ADCDrift", "none");
    const auto name = [shortNames](const QString &email) {
        return shortNames ? email.section(u'@', 0, 0) : email;
    };
    switch (kind) {
    case Kind::impersonation:
        // findings() leaves out the ADC value only when the ADC are the user's own credentials, so
        // its absence selects this wording. This case must be tested first, or the next one would
        // print the word for none as the impersonated account.
        if (!adcValue && cliValue)
            return QCoreApplication::translate("ADCDrift", "ADC act as you, gcloud impersonates %1")
                .arg(name(*cliValue));
        return cliValue
                   ? QCoreApplication::translate("ADCDrift", "ADC impersonates %1, gcloud %2")
                         .arg(name(adcValue.value_or(none)), name(*cliValue))
                   : QCoreApplication::translate("ADCDrift", "ADC impersonates %1, gcloud no one")
                         .arg(name(adcValue.value_or(none)));
    case Kind::quotaProject:
        return QCoreApplication::translate("ADCDrift", "ADC quota project is %1, not %2")
            .arg(adcValue.value_or(none), cliValue.value_or(none));
    case Kind::keyFileFromEnvironment:
        // The placeholders are numbered, not positional: the first argument, the account, fills %1
        // at the end and the variable's name fills %2 at the front. Both go in through one arg()
        // call, so a percent sign inside a value is not taken for a placeholder.
        return QCoreApplication::translate("ADCDrift", "%2: code runs as %1")
            .arg(adcValue ? name(*adcValue)
                          : QCoreApplication::translate("ADCDrift", "a service account"),
                 ADCState::environmentVariable);
    case Kind::unusableFileFromEnvironment:
        return QCoreApplication::translate("ADCDrift", "%1 names %2: no usable credentials")
            .arg(ADCState::environmentVariable, adcValue.value_or(none));
    }
    Q_UNREACHABLE();
    return QString();
}

std::optional<QString> ADCDrift::fixLabel() const
{
    switch (fix) {
    case Fix::none:
        return std::nullopt;
    case Fix::setQuotaProject:
        return QCoreApplication::translate("ADCDrift", "Set quota to %1")
            .arg(fixArgument.value_or(QString()));
    case Fix::impersonateForADC:
        return QCoreApplication::translate("ADCDrift", "Impersonate the same for ADC");
    case Fix::signInForADC:
        return QCoreApplication::translate("ADCDrift", "Sign in ADC as yourself");
    }
    Q_UNREACHABLE();
    return std::nullopt;
}

// The literals bypass translate(), so they are the same in every interface language. The switch
// has no default, which lets the compiler warn when a new kind lacks a name.
QString ADCDrift::kindName(Kind kind)
{
    switch (kind) {
    case Kind::impersonation:
        return QStringLiteral("impersonation");
    case Kind::quotaProject:
        return QStringLiteral("quota_project");
    case Kind::keyFileFromEnvironment:
        return QStringLiteral("key_file_from_environment");
    case Kind::unusableFileFromEnvironment:
        return QStringLiteral("unusable_file_from_environment");
    }
    Q_UNREACHABLE();
    return QString();
}

QString ADCDrift::fixName(Fix fix)
{
    switch (fix) {
    case Fix::none:
        return QStringLiteral("none");
    case Fix::setQuotaProject:
        return QStringLiteral("set_quota_project");
    case Fix::impersonateForADC:
        return QStringLiteral("impersonate_for_adc");
    case Fix::signInForADC:
        return QStringLiteral("sign_in_for_adc");
    }
    Q_UNREACHABLE();
    return QString();
}
