/*
 * Builds the window that tells the user why no icon is visible and what would help on their
 * desktop. The static advice() picks the text from the desktop names and the session type, and the
 * constructor lays out whatever advice it is given, so the caller has to join the two. The window
 * opens nothing itself: its main button becomes the openPopupRequested() signal, which the owner
 * must connect.
 */
#include "Corvel/NoTrayHostWindow.h"

#include "TarnwickUI/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

NoTrayHostWindow::NoTrayHostWindow(const QString &advice, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("noTrayHostWindow"));
    setWindowTitle(tr("Corvel"));

    // The widgets here get this window as parent, which deletes them with it, so no pointers are
    // kept.
    auto *headingLabel = new QLabel(heading(), this);
    Theme::style(headingLabel, Theme::TextStyle::body, Theme::Weight::semibold,
                 Theme::Color::primary);
    auto *adviceLabel = new QLabel(advice, this);
    adviceLabel->setObjectName(QStringLiteral("advice"));
    // The advice is a long sentence or two; unwrapped, it would not fit the fixed width set below.
    adviceLabel->setWordWrap(true);
    // Some advice holds a command to run, such as an apt install line, so the text can be selected
    // and copied.
    adviceLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *waitingLabel = new QLabel(
        tr("Corvel keeps running and its icon appears as soon as a panel with a tray starts."),
        this);
    waitingLabel->setWordWrap(true);
    Theme::style(waitingLabel, Theme::TextStyle::callout, Theme::Weight::regular,
                 Theme::Color::secondary);

    auto *open = new QPushButton(tr("Open Corvel"), this);
    open->setObjectName(QStringLiteral("openPopup"));
    open->setDefault(true);
    auto *closeButton = new QPushButton(tr("Close"), this);
    // Signal to signal: a click is passed on and leaves this window open, so closing it stays with
    // the owner or the user.
    connect(open, &QPushButton::clicked, this, &NoTrayHostWindow::openPopupRequested);
    // close() hides the window without deleting it, as WA_DeleteOnClose is not set here; the owner
    // can show it again.
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);

    auto *buttons = new QHBoxLayout;
    // The stretch comes first and takes the spare width, which pushes both buttons to the end of
    // the row.
    buttons->addStretch();
    buttons->addWidget(closeButton);
    buttons->addWidget(open);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(10);
    layout->addWidget(headingLabel);
    layout->addWidget(adviceLabel);
    layout->addWidget(waitingLabel);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // Only the width is fixed: the height follows from how many lines the wrapped labels take,
    // which differs between desktops and translations.
    setFixedWidth(460);
    Theme::applyAppearance(this);
}

// Goes through the names in their order and returns at the first one it knows, skipping the
// others: "Budgie:GNOME" passes over "budgie" and gets the GNOME advice. An empty string has no
// parts and goes straight to the general advice at the end.
QString NoTrayHostWindow::advice(const QString &currentDesktop, bool wayland)
{
    for (const QString &desktop : currentDesktop.split(u':', Qt::SkipEmptyParts)) {
        // Lowercased because desktops spell their names differently, as in "KDE", "sway" or
        // "X-Cinnamon"; the names compared below must therefore be in lower case.
        const QString name = desktop.toLower();
        // "ubuntu:GNOME" matches at its first name already. All three share the GNOME advice about
        // the extension.
        if (name == u"gnome" || name == u"ubuntu" || name == u"unity")
            return tr("GNOME shows tray icons only with the AppIndicator extension. Install it (on "
                      "Debian and Ubuntu: sudo apt install gnome-shell-extension-appindicator), "
                      "log out and back in, and turn it on in the Extensions app.");
        if (name == u"kde")
            return tr("Add the System Tray widget to a panel: right-click the panel, choose Add "
                      "Widgets and pick System Tray.");
        if (name == u"xfce")
            return tr("Add the Status Tray plugin to a panel: Panel Preferences, Items, the + "
                      "button, Status Tray Plugin.");
        if (name == u"lxqt")
            return tr("Add the Status Notifier widget to the panel: right-click the panel, Manage "
                      "Widgets, the + button, Status Notifier.");
        if (name == u"mate")
            return tr("Add the Notification Area to a panel: right-click the panel, Add to Panel, "
                      "Notification Area.");
        if (name == u"x-cinnamon" || name == u"cinnamon")
            return tr("Add the XApp Status applet to a panel: right-click the panel, Applets, "
                      "XApp Status Applet.");
        // "wlroots" is a general name, so a compositor not listed here still gets this advice if
        // it adds that name to its list.
        if (name == u"sway" || name == u"hyprland" || name == u"river" || name == u"wayfire" ||
            name == u"wlroots")
            return tr("Run a bar with a tray, such as waybar with its \"tray\" module (on Debian "
                      "and Ubuntu: sudo apt install waybar).");
        // i3 comes with a bar that has a tray, so the advice is about the output it appears on
        // rather than about something to install.
        if (name == u"i3")
            return tr("i3bar shows tray icons on the primary output only: make one output primary "
                      "(xrandr --output NAME --primary), or set tray_output in the bar block.");
    }
    // No name was known, so the session type decides: the panels suggested for the other case
    // include trayer, which is an X11 program.
    if (wayland)
        return tr("Run a panel or bar with a tray that shows StatusNotifierItems, such as waybar "
                  "with its \"tray\" module.");
    return tr(
        "Run a panel with a system tray, such as xfce4-panel, lxqt-panel or trayer (on Debian "
        "and Ubuntu: sudo apt install trayer, then start trayer).");
}
