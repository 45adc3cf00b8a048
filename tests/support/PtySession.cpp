/*
 * Runs a child on the far side of a pseudo-terminal and keeps every byte it prints in m_raw.
 * waitFor() alternates between searching the cleaned text and reading more, and moves m_consumed
 * past each match, so successive waits walk forward through the output. The offset counts
 * characters of the cleaned text, not bytes of m_raw.
 */
#include "PtySession.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

PtySession::PtySession(const QString &program, const QStringList &arguments,
                       const QProcessEnvironment &environment)
{
    // Everything the child needs is built before the fork: after it, the
    // child of a threaded process may only exec.
    std::vector<QByteArray> argumentStorage{QFile::encodeName(program)};
    for (const QString &argument : arguments)
        argumentStorage.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    // These pointers lead into the buffers of argumentStorage, which therefore has to stay alive
    // and unchanged until execve; the same holds for envp and environmentStorage.
    for (QByteArray &argument : argumentStorage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> environmentStorage;
    for (const QString &entry : environment.toStringList())
        environmentStorage.push_back(entry.toLocal8Bit());
    std::vector<char *> envp;
    for (QByteArray &entry : environmentStorage)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    // Wide enough that no line of a test wraps.
    winsize size{};
    size.ws_col = 250;
    size.ws_row = 50;
    // Returns in both processes: 0 in the child, whose standard streams are now the terminal, and
    // the child's id in the parent. A failed execve ends the child with _exit, which skips the
    // exit handlers and stream buffers copied from the parent.
    m_pid = ::forkpty(&m_master, nullptr, nullptr, &size);
    if (m_pid == 0) {
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    if (m_pid < 0) {
        qWarning() << "forkpty failed";
        return;
    }
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
}

PtySession::~PtySession()
{
    // SIGKILL cannot be caught or ignored, so the waitpid that reaps the child does not depend on
    // its cooperation.
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (m_master >= 0)
        ::close(m_master);
}

void PtySession::send(const QByteArray &keys)
{
    // The master is non-blocking, so one write may take only part of the keys, or none when the
    // terminal's buffer is full. The loop goes on from `written` and waits up to 100 ms for room
    // before it tries again.
    qsizetype written = 0;
    while (written < keys.size()) {
        const ssize_t n =
            ::write(m_master, keys.constData() + written, size_t(keys.size() - written));
        if (n > 0) {
            written += n;
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            qWarning() << "cannot write to the terminal";
            return;
        } else {
            pollfd descriptor{m_master, POLLOUT, 0};
            ::poll(&descriptor, 1, 100);
        }
    }
}

void PtySession::readAvailable(int timeoutMs)
{
    pollfd descriptor{m_master, POLLIN, 0};
    if (::poll(&descriptor, 1, timeoutMs) <= 0)
        return;
    char buffer[4096];
    // Drains everything that is there: once nothing is left, the non-blocking read returns -1 and
    // ends the loop.
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            return;
        m_raw.append(buffer, n);
    }
}

QString PtySession::cleaned(const QByteArray &raw)
{
    // For example, "\x1b[1;32mok\x1b[0m\r\n" becomes "ok\n". Cursor moves and backspaces are only
    // dropped, not carried out, so text that the program overwrites on screen stays in the result.
    static const QRegularExpression sequences(
        QStringLiteral("\x1b\\[[0-9;?<=>]*[ -/]*[@-~]" // control sequences: colours, cursor moves
                       "|\x1b\\][^\x07\x1b]*(\x07|\x1b\\\\)" // operating system commands: titles
                       "|\x1b[()][0-9A-Za-z]"                // character sets
                       "|\x1b[=>78DEHM]"                     // keypad modes, cursor save, index
                       "|[\r\x07\x08\x0f]"));
    return QString::fromUtf8(raw).remove(sequences);
}

QString PtySession::pending() const
{
    return cleaned(m_raw).mid(m_consumed);
}

QString PtySession::waitFor(const QString &text, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        // Cleaned from the start each time, because a read can end in the middle of an escape
        // sequence or a UTF-8 character, which is only recognised once the rest has arrived.
        const QString output = cleaned(m_raw);
        const qsizetype found = output.indexOf(text, m_consumed);
        if (found >= 0) {
            // With m_consumed at 10 and a two-character text found at 25, this returns the 17
            // characters from 10 to 26, and the next search starts at 27.
            const QString seen = output.mid(m_consumed, found + text.size() - m_consumed);
            m_consumed = found + text.size();
            return seen;
        }
        // Checked after the search, so text that has already arrived is found even with a timeout
        // of 0.
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0) {
            qWarning().noquote() << "waited" << timeoutMs << "ms for" << text
                                 << "in the terminal, which showed:\n"
                                 << output.mid(m_consumed);
            return QString();
        }
        readAvailable(int(qMin<qint64>(left, 200)));
    }
}
