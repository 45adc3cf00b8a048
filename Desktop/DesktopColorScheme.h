#pragma once

#include <QDBusAbstractInterface>
#include <QDBusVariant>
#include <QObject>

#include <optional>

class QPalette;

// The desktop's light or dark preference: the freedesktop settings portal's
// org.freedesktop.appearance color-scheme where a portal answers, else a dark
// platform palette. Both are followed while it lives. The status icon is drawn
// by it where the panel does not recolour it (a StatusNotifierItem never
// learns the panel's colours). It needs nothing of the application but QtDBus
// and QtGui, so that views could share it.
class DesktopColorScheme : public QObject {
    Q_OBJECT
public:
    enum class Scheme { light, dark };

    explicit DesktopColorScheme(QObject *parent = nullptr);

    // What the desktop says it prefers; empty while it says nothing.
    std::optional<Scheme> preference() const { return m_preference; }

    // The portal's value: 1 prefers dark, 2 prefers light, 0 (or anything
    // else) says nothing.
    static std::optional<Scheme> fromPortalValue(uint value);
    // Dark when windows are darker than their text. A light palette says
    // nothing: it may well be Qt's own default, whatever the desktop's theme.
    static std::optional<Scheme> fromPalette(const QPalette &palette);

signals:
    void changed(std::optional<DesktopColorScheme::Scheme> preference);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setPortalValue(const QVariant &value);
    void update();

    std::optional<Scheme> m_portal;
    std::optional<Scheme> m_preference;
};

// The portal's Settings interface, so that its SettingChanged signal can be
// connected like any other Qt signal.
class PortalSettings : public QDBusAbstractInterface {
    Q_OBJECT
public:
    explicit PortalSettings(QObject *parent = nullptr);

signals:
    void SettingChanged(const QString &space, const QString &key, const QDBusVariant &value);
};
