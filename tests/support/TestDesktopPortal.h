#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QString>

// The XDG desktop portal's Settings interface, as far as the colour scheme
// goes, on a bus connection of its own, as xdg-desktop-portal serves it.
class TestDesktopPortal : public QObject {
    Q_OBJECT
public:
    explicit TestDesktopPortal(uint colorScheme, QObject *parent = nullptr);
    ~TestDesktopPortal() override;

    // Connects to the session bus and takes the portal's name.
    bool start();
    uint colorScheme() const { return m_colorScheme; }
    // Changes the preference and signals it, as the desktop's settings do.
    void setColorScheme(uint colorScheme);

private:
    QString m_connectionName;
    uint m_colorScheme;
};

class TestDesktopPortalAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    explicit TestDesktopPortalAdaptor(TestDesktopPortal *portal);

public slots:
    // A variant that holds the value's variant, as the portal answers Read.
    QDBusVariant Read(const QString &group, const QString &key);

signals:
    void SettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    TestDesktopPortal *m_portal;
};
