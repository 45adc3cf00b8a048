#pragma once

#include <QString>
#include <QWidget>

// Says, when no panel shows the status item, that Corvel runs all the same and
// what to install or turn on for the desktop at hand, with a button that opens
// the popup as a normal window meanwhile. The application closes it once a
// panel shows the item.
class NoTrayHostWindow : public QWidget {
    Q_OBJECT
public:
    explicit NoTrayHostWindow(const QString &advice, QWidget *parent = nullptr);

    static QString heading() { return tr("Corvel is running, but no panel shows its icon"); }
    // What gives this desktop a tray, by XDG_CURRENT_DESKTOP (a colon-separated
    // list, the first known name deciding) and the kind of session.
    static QString advice(const QString &currentDesktop, bool wayland);

signals:
    void openPopupRequested();
};
