#pragma once

#include <QDBusVariant>
#include <QObject>
#include <QPalette>
#include <QString>

#include <optional>

// Whether the desktop prefers dark or light, for drawing the status icon where
// the panel does not recolour it (a StatusNotifierItem never learns the
// panel's colours). The XDG desktop portal's org.freedesktop.appearance
// color-scheme tells it, live; without a portal, a dark platform palette says
// dark. Anything else is unknown, and the icon is then drawn to show on both.
class DesktopColorScheme : public QObject {
    Q_OBJECT
public:
    enum class Scheme { unknown, dark, light };

    explicit DesktopColorScheme(QObject *parent = nullptr);

    // Asks the portal (without waiting for it) and follows its changes.
    void start();
    Scheme scheme() const { return m_scheme; }

    // The portal's values: 1 prefers dark, 2 prefers light, 0 no preference.
    static Scheme fromPortalValue(uint value);
    // Dark when the window colour is dark; a light palette may well be Qt's
    // own default, which tells nothing.
    static Scheme fromPalette(const QPalette &palette);

    static QString portalService() { return QStringLiteral("org.freedesktop.portal.Desktop"); }
    static QString portalPath() { return QStringLiteral("/org/freedesktop/portal/desktop"); }
    static QString settingsInterface() { return QStringLiteral("org.freedesktop.portal.Settings"); }
    static QString appearanceNamespace() { return QStringLiteral("org.freedesktop.appearance"); }
    static QString colorSchemeKey() { return QStringLiteral("color-scheme"); }

signals:
    void schemeChanged(DesktopColorScheme::Scheme scheme);

public slots:
    void settingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void usePortalValue(std::optional<uint> value);

    Scheme m_scheme = Scheme::unknown;
    bool m_started = false;
};
