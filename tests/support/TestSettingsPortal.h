#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusVariant>
#include <QObject>

// The part of xdg-desktop-portal a theme follows: org.freedesktop.portal.Settings
// with one setting, org.freedesktop.appearance color-scheme (0 no
// preference, 1 dark, 2 light), on a bus connection of its own.
class TestSettingsPortal : public QObject {
    Q_OBJECT
public:
    explicit TestSettingsPortal(uint colorScheme, QObject *parent = nullptr);
    ~TestSettingsPortal() override;

    // Takes the portal's name on the session bus.
    bool start();
    // Changes the setting and tells the bus, as the desktop does when the
    // user switches its theme.
    void setColorScheme(uint colorScheme);
    uint colorScheme() const { return m_colorScheme; }

signals:
    void settingChanged(const QString &space, const QString &key, const QDBusVariant &value);

private:
    QString m_connectionName;
    uint m_colorScheme;
};

class TestSettingsPortalAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    explicit TestSettingsPortalAdaptor(TestSettingsPortal *portal);

public slots:
    // As portal version 1 answers: the value in a variant in a variant.
    QDBusVariant Read(const QString &space, const QString &key);

signals:
    void SettingChanged(const QString &space, const QString &key, const QDBusVariant &value);

private:
    TestSettingsPortal *m_portal;
};
