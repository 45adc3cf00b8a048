#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <sys/types.h>

// An interactive program in a pseudo-terminal, as a terminal emulator runs it:
// keys go in, and what it draws comes out with the terminal's escape
// sequences removed, so a test can wait for a prompt or a line of output.
class PtySession {
public:
    PtySession(const QString &program, const QStringList &arguments,
               const QProcessEnvironment &environment);
    ~PtySession();
    PtySession(const PtySession &) = delete;
    PtySession &operator=(const PtySession &) = delete;

    bool isStarted() const { return m_pid > 0; }

    // Types the keys ("\t" is Tab, "\r" Enter).
    void send(const QByteArray &keys);

    // Waits until the output that came after the last successful wait contains
    // `text`, and returns that output up to the end of the match; an empty
    // result (and a warning with what came instead) after `timeoutMs`.
    QString waitFor(const QString &text, int timeoutMs = 20000);

    // The output that has not been waited for yet, cleaned.
    QString pending() const;
    // Every byte the program wrote to the terminal so far, as it wrote them.
    const QByteArray &raw() const { return m_raw; }

    // The terminal's escape sequences and carriage returns taken out.
    static QString cleaned(const QByteArray &raw);

private:
    void readAvailable(int timeoutMs);

    int m_master = -1;
    pid_t m_pid = -1;
    QByteArray m_raw;
    qsizetype m_consumed = 0; // cleaned characters already waited past
};
