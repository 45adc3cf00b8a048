#pragma once

#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

// Records every message logged while it exists, with debug output of the
// corvel.* categories switched on (as --verbose does), and puts the previous
// message handler and filter rules back when it goes. One at a time.
class LogCapture {
public:
    struct Message {
        QtMsgType type;
        QString category;
        QString text;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QList<Message> messages() const { return m_messages; }
    // The texts of one category's messages of one type.
    QStringList texts(const char *category, QtMsgType type) const;
    // Every message as "category: text", for failure output.
    QString all() const;
    // Whether any message, of any category, holds the text.
    bool anyContains(const QString &text) const;

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text);

    QList<Message> m_messages;
    QtMessageHandler m_previous = nullptr;
};
