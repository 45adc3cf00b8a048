/*
 * Writes a small set of fixture files and a SQLite database below a given root. makeDirectory
 * creates the folders first, then sends the text files through writeFile and fills the database
 * directly. Start from an empty root: with an existing credentials table, CREATE TABLE fails and
 * the insert after it is skipped.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <sqlite3.h>

// gcloud configuration directories for the benchmarks, laid out the way gcloud
// writes them: `configurations` named configurations (conf0 active), an ADC
// file and a credential database with two accounts.
namespace BenchDirectories {

// Replaces existing content. A file that cannot be opened ends the program, so no benchmark runs
// without it.
inline void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(content);
}

// Pass at least 1, since conf0 is named as active whatever the count.
inline void makeDirectory(const QString &root, int configurations)
{
    // Also creates root if needed; QFile would not create missing folders.
    QDir(root).mkpath("configurations");
    for (int i = 0; i < configurations; ++i) {
        const QByteArray n = QByteArray::number(i);
        writeFile(root + "/configurations/config_conf" + n,
                  "[core]\nproject = project-" + n + "\naccount = user" + n +
                      "@example.com\n"
                      "[compute]\nregion = europe-west1\nzone = europe-west1-b\n");
    }
    writeFile(root + "/active_config", "conf0");
    writeFile(root + "/application_default_credentials.json",
              R"({"type":"authorized_user","quota_project_id":"q","client_id":"x"})");
    sqlite3 *db = nullptr;
    sqlite3_open((root + "/credentials.db").toUtf8().constData(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE credentials (account_id TEXT PRIMARY KEY, value BLOB);"
                 "INSERT INTO credentials VALUES ('user0@example.com', x'00'), "
                 "('ci@p.iam.gserviceaccount.com', x'00');",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

} // namespace BenchDirectories
