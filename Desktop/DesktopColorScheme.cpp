#include "Desktop/DesktopColorScheme.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QPalette>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorScheme = QStringLiteral("color-scheme");

// The portal wraps the value in as many variants as its version likes.
QVariant unwrapped(QVariant value)
{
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
    qApp->installEventFilter(this);
    auto *settings = new PortalSettings(this);
    connect(settings, &PortalSettings::SettingChanged, this,
            [this](const QString &space, const QString &key, const QDBusVariant &value) {
                if (space == appearance && key == colorScheme)
                    setPortalValue(value.variant());
            });
    // Asked without waiting: a portal that starts slowly must not hold up the
    // start, and where there is none the palette decides.
    watchDesktopSetting();
    auto *watcher = new QDBusPendingCallWatcher(
        settings->asyncCall(QStringLiteral("Read"), appearance, colorScheme), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *call) {
                const QDBusPendingReply<QDBusVariant> reply = *call;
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
    if (palette.color(QPalette::Window).lightness() <
        palette.color(QPalette::WindowText).lightness())
        return Scheme::dark;
    return std::nullopt;
}

std::optional<DesktopColorScheme::Scheme> DesktopColorScheme::fromGnomeValue(const QString &value)
{
    const QString name = value.trimmed().remove(u'\'');
    if (name == u"prefer-dark")
        return Scheme::dark;
    if (name == u"prefer-light")
        return Scheme::light;
    return std::nullopt;
}

std::optional<DesktopColorScheme::Scheme>
DesktopColorScheme::fromKdeGlobals(const QByteArray &contents)
{
    QString group;
    std::optional<QColor> background, foreground;
    QString schemeName;
    static const QRegularExpression rgb(QStringLiteral("^(\\d+),(\\d+),(\\d+)"));
    for (const QByteArray &raw : contents.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'[')) {
            group = line;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (group == u"[General]" && key == u"ColorScheme")
            schemeName = value;
        if (group == u"[Colors:Window]" &&
            (key == u"BackgroundNormal" || key == u"ForegroundNormal")) {
            const QRegularExpressionMatch match = rgb.match(value);
            if (!match.hasMatch())
                continue;
            const QColor color(match.captured(1).toInt(), match.captured(2).toInt(),
                               match.captured(3).toInt());
            (key == u"BackgroundNormal" ? background : foreground) = color;
        }
    }
    if (background && foreground)
        return background->lightness() < foreground->lightness() ? Scheme::dark : Scheme::light;
    if (schemeName.isEmpty())
        return std::nullopt;
    return schemeName.contains(u"dark", Qt::CaseInsensitive) ? Scheme::dark : Scheme::light;
}

void DesktopColorScheme::watchDesktopSetting()
{
    const QStringList desktops =
        qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts);
    if (desktops.contains(u"GNOME", Qt::CaseInsensitive)) {
        const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
        if (gsettings.isEmpty())
            return;
        const QStringList key{QStringLiteral("org.gnome.desktop.interface"), colorScheme};
        // The value now, then each change for as long as we live.
        auto *get = new QProcess(this);
        connect(get, &QProcess::finished, this, [this, get] {
            m_desktopSetting = fromGnomeValue(QString::fromUtf8(get->readAllStandardOutput()));
            get->deleteLater();
            update();
        });
        get->start(gsettings, QStringList{QStringLiteral("get")} + key);
        auto *monitor = new QProcess(this);
        connect(monitor, &QProcess::readyReadStandardOutput, this, [this, monitor] {
            while (monitor->canReadLine()) {
                const QString line = QString::fromUtf8(monitor->readLine());
                m_desktopSetting = fromGnomeValue(line.section(u':', 1));
            }
            update();
        });
        monitor->start(gsettings, QStringList{QStringLiteral("monitor")} + key);
        connect(this, &QObject::destroyed, monitor, [monitor] {
            monitor->kill();
            monitor->waitForFinished(500);
        });
    } else if (desktops.contains(u"KDE", Qt::CaseInsensitive)) {
        m_kdeGlobals = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                       QStringLiteral("/kdeglobals");
        auto *watcher = new QFileSystemWatcher(this);
        // KDE replaces the file when it saves it: its directory tells.
        watcher->addPath(QFileInfo(m_kdeGlobals).absolutePath());
        if (QFile::exists(m_kdeGlobals))
            watcher->addPath(m_kdeGlobals);
        const auto reread = [this, watcher] {
            if (QFile::exists(m_kdeGlobals) && !watcher->files().contains(m_kdeGlobals))
                watcher->addPath(m_kdeGlobals);
            readKdeGlobals();
        };
        connect(watcher, &QFileSystemWatcher::fileChanged, this, reread);
        connect(watcher, &QFileSystemWatcher::directoryChanged, this, reread);
        readKdeGlobals();
    }
}

void DesktopColorScheme::readKdeGlobals()
{
    QFile file(m_kdeGlobals);
    m_desktopSetting =
        file.open(QIODevice::ReadOnly) ? fromKdeGlobals(file.readAll()) : std::nullopt;
    update();
}

bool DesktopColorScheme::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        update();
    return QObject::eventFilter(watched, event);
}

void DesktopColorScheme::setPortalValue(const QVariant &value)
{
    bool isNumber = false;
    const uint number = unwrapped(value).toUInt(&isNumber);
    m_portal = isNumber ? fromPortalValue(number) : std::nullopt;
    update();
}

void DesktopColorScheme::update()
{
    const std::optional<Scheme> preference =
        m_portal ? m_portal
                 : (m_desktopSetting ? m_desktopSetting : fromPalette(QGuiApplication::palette()));
    if (preference == m_preference)
        return;
    m_preference = preference;
    emit changed(preference);
}
