#pragma once

#include <QObject>

#include <functional>

// Tells when the user turns away from the popup: a press of a button in the
// mask anywhere but on one of our windows (while the popup grabs the pointer,
// presses on other programs' windows come to us too), and, where the popup cannot
// grab (Wayland), the program losing the focus it had. Nothing is watched
// until start().
class EventMonitor : public QObject {
    Q_OBJECT
public:
    EventMonitor(Qt::MouseButtons mask, bool watchFocusLoss, std::function<void()> handler,
                 QObject *parent = nullptr);
    ~EventMonitor() override;

    // Installs the monitor, replacing one still installed.
    void start();
    // Removes the monitor, if one is installed.
    void stop();
    bool isInstalled() const { return m_installed; }
    Qt::MouseButtons mask() const { return m_mask; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applicationStateChanged(Qt::ApplicationState state);

    Qt::MouseButtons m_mask;
    bool m_watchFocusLoss;
    std::function<void()> m_handler;
    bool m_installed = false;
    // Focus arrives a moment after the popup opens; only losing it counts.
    bool m_hadFocus = false;
    QMetaObject::Connection m_stateConnection;
};
