#pragma once

#include "Models/AuthContext.h"

#include <QList>
#include <QString>

#include <optional>

// A way in which the Application Default Credentials that client libraries
// use disagree with the context gcloud shows, in a way people do not expect:
// code run from the same terminal acts as someone else, or bills another
// project. Found from the context alone (findings() runs nothing and reads
// nothing), together with the gcloud command that mends it where one does.
struct ADCDrift {
    enum class Kind {
        // The ADC impersonate a service account other than the one gcloud
        // impersonates, or one while gcloud impersonates none, or none (the
        // user's own credentials) while gcloud impersonates one.
        impersonation,
        // The ADC quota project is not gcloud's active project.
        quotaProject,
        // GOOGLE_APPLICATION_CREDENTIALS names a service-account key: the
        // libraries use it instead of anything gcloud signed in.
        keyFileFromEnvironment,
        // GOOGLE_APPLICATION_CREDENTIALS names a file that is not usable
        // credentials: the libraries fail.
        unusableFileFromEnvironment,
    };
    // The one gcloud command that mends the drift, when there is one. Those
    // that write gcloud's own ADC file are offered only while that file is
    // the one in use (no GOOGLE_APPLICATION_CREDENTIALS).
    enum class Fix {
        none,
        // gcloud auth application-default set-quota-project <argument>
        setQuotaProject,
        // gcloud auth application-default login --impersonate-service-account=<argument>
        impersonateForADC,
        // gcloud auth application-default login
        signInForADC,
    };

    Kind kind = Kind::quotaProject;
    Fix fix = Fix::none;
    // The project id or service-account e-mail the fix uses.
    std::optional<QString> fixArgument = std::nullopt;
    // The two values that disagree, ADC's first (for the environment's file,
    // its path and gcloud's account); absent when one side has none.
    std::optional<QString> adcValue = std::nullopt;
    std::optional<QString> cliValue = std::nullopt;

    bool operator==(const ADCDrift &) const = default;

    // One line for `corvel status --json` and the popup's tooltip. Short,
    // for the popup's line: service accounts by the name before their "@".
    QString message(bool shortNames = false) const;
    // The fix's button: "Set quota to acme-prod"; none without a fix.
    std::optional<QString> fixLabel() const;

    // In a fixed order: impersonation, quota project, the environment's file.
    static QList<ADCDrift> findings(const AuthContext &context);

    // The stored and printed forms: "impersonation", "quota_project", ...
    static QString kindName(Kind kind);
    static QString fixName(Fix fix);
};
