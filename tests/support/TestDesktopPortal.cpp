/*
 * Serves the colour scheme over D-Bus: the portal object holds the value and the connection, and
 * its adaptor answers Read calls from it. start() has to succeed before clients can reach the
 * object; after that setColorScheme() changes the value and broadcasts it.
 */
#include "TestDesktopPortal.h"

#include <QDBusMessage>

namespace {

// connectToBus returns the existing connection when a name is already in use, so each start() here
// takes a new number.
int nextConnectionNumber = 1;
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

} // namespace

TestDesktopPortal::TestDesktopPortal(uint colorScheme, QObject *parent)
    : QObject(parent), m_colorScheme(colorScheme)
{
    // The portal owns the adaptor as its child, which is also how ExportAdaptors finds it.
    new TestDesktopPortalAdaptor(this);
}

TestDesktopPortal::~TestDesktopPortal()
{
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
}

bool TestDesktopPortal::start()
{
    const QString name = QStringLiteral("test-portal-%1").arg(nextConnectionNumber++);
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    // Stops at the first step that fails. The object is registered before the service name, so a
    // client that sees the name appear can already call it.
    if (!bus.isConnected() ||
        !bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), this,
                            QDBusConnection::ExportAdaptors) ||
        !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        QDBusConnection::disconnectFromBus(name);
        return false;
    }
    // Kept only on success, so the destructor disconnects only what start() left open.
    m_connectionName = name;
    return true;
}

void TestDesktopPortal::setColorScheme(uint colorScheme)
{
    // Stored before the signal goes out, so a client that answers the signal with a Read gets the
    // new value.
    m_colorScheme = colorScheme;
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"));
    // The QDBusVariant wrapper makes the third argument a D-Bus variant; a bare uint would change
    // the signal's signature.
    signal << appearance << colorSchemeKey << QVariant::fromValue(QDBusVariant(colorScheme));
    QDBusConnection(m_connectionName).send(signal);
}

TestDesktopPortalAdaptor::TestDesktopPortalAdaptor(TestDesktopPortal *portal)
    : QDBusAbstractAdaptor(portal), m_portal(portal)
{
}

QDBusVariant TestDesktopPortalAdaptor::Read(const QString &group, const QString &key)
{
    // Other settings get an empty string in the same double wrapping, not a D-Bus error.
    if (group != appearance || key != colorSchemeKey)
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QString())));
    return QDBusVariant(QVariant::fromValue(QDBusVariant(m_portal->colorScheme())));
}
