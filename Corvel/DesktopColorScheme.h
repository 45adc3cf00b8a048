#pragma once

#include "TarnwickUI/Theme.h"

#include <QDBusAbstractInterface>
#include <QDBusVariant>
#include <QObject>

#include <optional>

class QPalette;

// The desktop's light or dark preference: the freedesktop settings portal's
// org.freedesktop.appearance color-scheme where a portal answers, else the
// lightness of the platform palette. Both are followed while it lives.
class DesktopColorScheme : public QObject {
    Q_OBJECT
public:
    explicit DesktopColorScheme(QObject *parent = nullptr);

    Theme::Scheme scheme() const;

    // The portal's value: 1 prefers dark, 2 prefers light, 0 (or anything
    // else) says nothing.
    static std::optional<Theme::Scheme> fromPortalValue(uint value);
    static Theme::Scheme fromPalette(const QPalette &palette);

signals:
    void changed(Theme::Scheme scheme);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setPortalValue(const QVariant &value);
    void update();

    std::optional<Theme::Scheme> m_portal;
    Theme::Scheme m_scheme;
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
