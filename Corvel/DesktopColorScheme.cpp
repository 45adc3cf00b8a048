/*
 * Works out whether the desktop prefers dark or light and reports changes. start() first settles
 * on what the palette says, then subscribes to the settings portal's change signal and asks for
 * the current value. The answer and later signals both end in usePortalValue(), which falls back
 * to the palette when the portal gives no preference and emits schemeChanged() when the result
 * differs from m_scheme.
 */
#include "Corvel/DesktopColorScheme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>

namespace {

// Read answers a variant that holds another variant (portals before 1.15 and
// after agree on this); a SettingChanged value is the plain one.
std::optional<uint> unwrapped(QVariant value)
{
    // A loop, because the nesting depth differs: a variant holding a variant holding 1 and a
    // variant holding 1 both end as the plain 1. What does not convert to a number gives nullopt.
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    bool ok = false;
    const uint number = value.toUInt(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

} // namespace

DesktopColorScheme::DesktopColorScheme(QObject *parent) : QObject(parent) {}

DesktopColorScheme::Scheme DesktopColorScheme::fromPortalValue(uint value)
{
    switch (value) {
    case 1:
        return Scheme::dark;
    case 2:
        return Scheme::light;
    default:
        return Scheme::unknown;
    }
}

DesktopColorScheme::Scheme DesktopColorScheme::fromPalette(const QPalette &palette)
{
    // Lightness runs from 0 to 255, so 128 is the middle: a window colour of #202020 (32) is dark,
    // while #f0f0f0 (240) gives unknown, not light.
    return palette.color(QPalette::Window).lightness() < 128 ? Scheme::dark : Scheme::unknown;
}

void DesktopColorScheme::start()
{
    // A second call would connect the slot again, and each change would then be handled twice.
    if (std::exchange(m_started, true))
        return;
    usePortalValue(std::nullopt);

    // Subscribing before reading means that a change made while the Read is under way still
    // arrives as a signal.
    QDBusConnection bus = QDBusConnection::sessionBus();
    // QtDBus connects bus signals to slots by their signature only.
    const bool ok = bus.connect(portalService(), portalPath(), settingsInterface(), QStringLiteral("SettingChanged"),
                this, SLOT(settingChanged(QString,QString,QDBusVariant)));
    qWarning() << "DBG connect" << ok;
    QDBusMessage read = QDBusMessage::createMethodCall(portalService(), portalPath(),
                                                       settingsInterface(), QStringLiteral("Read"));
    read << appearanceNamespace() << colorSchemeKey();
    auto *pending = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *call) {
                call->deleteLater();
                // No portal, or one without the setting: the palette decides.
                if (call->isError())
                    return;
                // value(0) of an empty argument list is an invalid variant, which unwraps to
                // nullopt and so leads to the palette too.
                usePortalValue(unwrapped(call->reply().arguments().value(0)));
            });
}

void DesktopColorScheme::settingChanged(const QString &group, const QString &key,
                                        const QDBusVariant &value)
{
    // The signal carries changes of other settings as well, so both the group and the key must
    // match.
    if (group == appearanceNamespace() && key == colorSchemeKey())
        usePortalValue(unwrapped(value.variant()));
}

void DesktopColorScheme::usePortalValue(std::optional<uint> value)
{
    Scheme scheme = value ? fromPortalValue(*value) : Scheme::unknown;
    if (scheme == Scheme::unknown)
        scheme = fromPalette(QGuiApplication::palette());
    if (scheme == m_scheme)
        return;
    // Stored before the emit, so a slot that leads back here with the same scheme stops at the
    // comparison above.
    m_scheme = scheme;
    emit schemeChanged(scheme);
}
