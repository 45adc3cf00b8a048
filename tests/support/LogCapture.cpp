/*
 * Installs a message handler that records into the one live capture, then passes the message on to
 * the handler it displaced. Qt takes a plain function pointer, so the static handle() finds its
 * object through current, which is set before the handler goes in and cleared after it comes out.
 */
#include "LogCapture.h"

#include "Models/Logging.h"

namespace {

LogCapture *current = nullptr;

} // namespace

LogCapture::LogCapture()
{
    Q_ASSERT(!current);
    current = this;
    Logging::setVerbose();
    m_previous = qInstallMessageHandler(&LogCapture::handle);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
    QLoggingCategory::setFilterRules(QString());
    current = nullptr;
}

void LogCapture::handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (!current)
        return;
    // The category is copied because the context's pointer need not outlive this call; a null one
    // is kept as empty text.
    current->m_messages.append(
        Message{type, QString::fromUtf8(context.category ? context.category : ""), text});
    if (current->m_previous)
        current->m_previous(type, context, text);
}

QStringList LogCapture::texts(const char *category, QtMsgType type) const
{
    QStringList result;
    for (const Message &message : m_messages) {
        if (message.category == QLatin1String(category) && message.type == type)
            result.append(message.text);
    }
    return result;
}

QString LogCapture::all() const
{
    QStringList lines;
    for (const Message &message : m_messages)
        lines.append(message.category + QStringLiteral(": ") + message.text);
    return lines.join(u'\n');
}

bool LogCapture::anyContains(const QString &text) const
{
    for (const Message &message : m_messages) {
        if (message.text.contains(text))
            return true;
    }
    return false;
}
