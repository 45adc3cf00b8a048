#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>

// A fresh gcloud configuration directory for one test, with helpers to write
// files into it the way gcloud lays them out and to run the real gcloud on it
// (CLOUDSDK_CONFIG always points here, never at the user's own directory).
class TempGCloudDir {
public:
    TempGCloudDir();

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &relative) const { return m_dir.filePath(relative); }

    // Writes (creating parent directories) a file relative to the directory.
    void write(const QString &relative, const QByteArray &content) const;
    // "configurations/config_<name>" with the given INI text.
    void writeConfiguration(const QString &name, const QByteArray &ini) const;
    void writeActiveConfig(const QByteArray &name) const;

    // The real gcloud, or an empty string when it is not installed.
    static QString gcloudPath();

    struct Run {
        int exitCode = -1;
        QString stdOut;
        QString stdErr;
    };
    // Runs the real gcloud with CLOUDSDK_CONFIG set to this directory.
    Run gcloud(const QStringList &arguments,
               std::chrono::milliseconds timeout = std::chrono::minutes(1)) const;

    // The environment a child should get: the test's own, with CLOUDSDK_CONFIG here.
    QProcessEnvironment environment() const;

private:
    QTemporaryDir m_dir;
};

// Skips the current test function with a clear message when gcloud is absent.
#define SKIP_WITHOUT_GCLOUD()                                                                      \
    do {                                                                                           \
        if (TempGCloudDir::gcloudPath().isEmpty())                                                 \
            QSKIP("gcloud is not installed: this test needs the real Google Cloud CLI");           \
    } while (false)
