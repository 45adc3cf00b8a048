#pragma once

#include <QByteArray>

// What a run keeps of an output stream it only shows (gcloud's standard
// error): the first and the last bytes, with how much was left out between
// them. gcloud with core/verbosity debug or core/log_http writes megabytes
// there, and the text ends up in an error banner and a log line; the start
// (the command's own ERROR line is usually near it) and the end (a traceback's
// last lines) are what a reader needs. Memory stays within the two bounds
// whatever the child writes.
class OutputTail {
public:
    static constexpr qsizetype headBytes = 16 * 1024;
    static constexpr qsizetype tailBytes = 16 * 1024;

    void append(const QByteArray &chunk);

    // All of it when it fits, else the head, a line "[... N bytes left out
    // ...]" and the tail, each cut at a UTF-8 character boundary so that valid
    // text stays valid.
    QByteArray text() const;
    qint64 totalBytes() const { return m_total; }

private:
    QByteArray m_head;
    // Grows to twice the bound before it is cut back, so each byte is moved
    // once at most on average.
    QByteArray m_tail;
    qint64 m_total = 0;
};
