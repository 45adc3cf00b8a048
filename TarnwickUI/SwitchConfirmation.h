#pragma once

#include <QWidget>

class ElidedLabel;
class QHBoxLayout;
class QLabel;
class QPushButton;
class StatusBadge;
class SwitchGuard;

// The question the popup asks before a switch into a context whose rule
// wants confirmation: what the switch leads to and which rule marks it,
// "Switch" and "Cancel". It shows only while the guard has a switch waiting.
// The focus goes to "Cancel", so that a second Enter changes nothing; Enter
// presses the focused button, Escape cancels (before the popup would close).
class SwitchConfirmation : public QWidget {
    Q_OBJECT
public:
    explicit SwitchConfirmation(SwitchGuard &guard, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showPending();

    SwitchGuard &m_guard;
    StatusBadge *m_badge = nullptr;
    QHBoxLayout *m_questionRow;
    QLabel *m_question;
    ElidedLabel *m_reason;
    QPushButton *m_switch;
    QPushButton *m_cancel;
};
