/*
 * Offers a colour scheme on the session bus as the desktop portal's Settings interface. A change
 * travels from setColorScheme() through the object's own signal to the adaptor's signal, which
 * QtDBus puts on the bus; reads come in through the adaptor and take the value from the portal
 * object.
 */
#include "TestSettingsPortal.h"

#include <QDBusConnection>

namespace {
// Counted up by each start(), because connectToBus reuses the connection of a name it already
// knows.
int nextConnectionNumber = 1;
}

TestSettingsPortal::TestSettingsPortal(uint colorScheme, QObject *parent)
    : QObject(parent), m_colorScheme(colorScheme)
{
    auto *adaptor = new TestSettingsPortalAdaptor(this);
    // Signal to signal: without this link the change would stay inside the process, as only the
    // adaptor is exported.
    connect(this, &TestSettingsPortal::settingChanged, adaptor,
            &TestSettingsPortalAdaptor::SettingChanged);
}

TestSettingsPortal::~TestSettingsPortal()
{
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
}

bool TestSettingsPortal::start()
{
    const QString name = QStringLiteral("test-portal-%1").arg(nextConnectionNumber++);
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    // The service name comes last, so the object can answer as soon as clients see the name.
    if (!bus.isConnected() ||
        !bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), this,
                            QDBusConnection::ExportAdaptors) ||
        !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        QDBusConnection::disconnectFromBus(name);
        return false;
    }
    m_connectionName = name;
    return true;
}

void TestSettingsPortal::setColorScheme(uint colorScheme)
{
    // The value is updated first, so a Read prompted by the signal returns the new one.
    m_colorScheme = colorScheme;
    emit settingChanged(QStringLiteral("org.freedesktop.appearance"),
                        QStringLiteral("color-scheme"), QDBusVariant(colorScheme));
}

TestSettingsPortalAdaptor::TestSettingsPortalAdaptor(TestSettingsPortal *portal)
    : QDBusAbstractAdaptor(portal), m_portal(portal)
{
}

QDBusVariant TestSettingsPortalAdaptor::Read(const QString &space, const QString &key)
{
    // A scheme of 1 is sent as a variant holding a variant holding the uint 1, so a client has to
    // unwrap twice; an unknown key gets an empty string wrapped the same way.
    if (space == u"org.freedesktop.appearance" && key == u"color-scheme")
        return QDBusVariant(QVariant::fromValue(QDBusVariant(m_portal->colorScheme())));
    return QDBusVariant(QVariant::fromValue(QDBusVariant(QString())));
}
