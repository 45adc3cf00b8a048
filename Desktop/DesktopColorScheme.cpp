/*
 * Merges two sources of the light or dark preference into one optional value and signals when it
 * changes. The portal's value comes from one asynchronous Read and from later SettingChanged
 * signals, and setPortalValue() keeps what it means in m_portal. An event filter on the
 * application notices palette changes. Both paths end in update(), where m_portal wins if it holds
 * something and the current palette decides otherwise.
 */
#include "Desktop/DesktopColorScheme.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace {

const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorScheme = QStringLiteral("color-scheme");

// The portal wraps the value in as many variants as its version likes.
QVariant unwrapped(QVariant value)
{
    // A QDBusVariant around another one around the number 1 takes two turns to come out as 1; a
    // value with no wrapper is returned as it came.
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

PortalSettings::PortalSettings(QObject *parent)
    : QDBusAbstractInterface(QStringLiteral("org.freedesktop.portal.Desktop"),
                             QStringLiteral("/org/freedesktop/portal/desktop"),
                             "org.freedesktop.portal.Settings", QDBusConnection::sessionBus(),
                             parent)
{
    // Known by name before anything connects to the signal that carries it.
    qRegisterMetaType<QDBusVariant>();
}

DesktopColorScheme::DesktopColorScheme(QObject *parent)
    : QObject(parent), m_preference(fromPalette(QGuiApplication::palette()))
{
    // m_preference already holds the palette's answer by now, without a signal, so changed() tells
    // only of departures from it.
    qApp->installEventFilter(this);
    auto *settings = new PortalSettings(this);
    connect(settings, &PortalSettings::SettingChanged, this,
            [this](const QString &space, const QString &key, const QDBusVariant &value) {
                if (space == appearance && key == colorScheme)
                    setPortalValue(value.variant());
            });
    // Asked without waiting: a portal that starts slowly must not hold up the
    // start, and where there is none the palette decides.
    auto *watcher = new QDBusPendingCallWatcher(
        settings->asyncCall(QStringLiteral("Read"), appearance, colorScheme), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *call) {
                const QDBusPendingReply<QDBusVariant> reply = *call;
                // An error leaves m_portal alone, so a value that SettingChanged brought in the
                // meantime is kept.
                if (!reply.isError())
                    setPortalValue(reply.value().variant());
                call->deleteLater();
            });
}

std::optional<DesktopColorScheme::Scheme> DesktopColorScheme::fromPortalValue(uint value)
{
    switch (value) {
    case 1:
        return Scheme::dark;
    case 2:
        return Scheme::light;
    default:
        return std::nullopt;
    }
}

std::optional<DesktopColorScheme::Scheme> DesktopColorScheme::fromPalette(const QPalette &palette)
{
    // Equal lightness is not dark: the comparison is strict.
    if (palette.color(QPalette::Window).lightness() <
        palette.color(QPalette::WindowText).lightness())
        return Scheme::dark;
    return std::nullopt;
}

bool DesktopColorScheme::eventFilter(QObject *watched, QEvent *event)
{
    // An application-wide filter is handed other objects' events too; only the application's own
    // palette event leads to update().
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        update();
    return QObject::eventFilter(watched, event);
}

void DesktopColorScheme::setPortalValue(const QVariant &value)
{
    bool isNumber = false;
    const uint number = unwrapped(value).toUInt(&isNumber);
    // A value that is no number, or one like 0, empties m_portal and hands the decision back to
    // the palette. Going from 1 to 0 under a light palette thus turns dark into no preference.
    m_portal = isNumber ? fromPortalValue(number) : std::nullopt;
    update();
}

void DesktopColorScheme::update()
{
    const std::optional<Scheme> preference =
        m_portal ? m_portal : fromPalette(QGuiApplication::palette());
    if (preference == m_preference)
        return;
    // Stored before the signal, so that a slot calling preference() reads the new value.
    m_preference = preference;
    emit changed(preference);
}
