#pragma once

#include <QWidget>

class QScrollArea;

// The frameless window the popup's view lives in. On X11 it is a Qt::Popup,
// which grabs the pointer and keyboard while shown, so a press anywhere else
// reaches us and closes it. Wayland lets no window grab or place itself;
// there it is a plain frameless window that focus loss closes. Escape closes
// it everywhere.
class PopupWindow : public QWidget {
    Q_OBJECT
public:
    explicit PopupWindow(bool grabsPointer, QWidget *parent = nullptr);

    // Takes ownership of the view. If the window ends up smaller than the view
    // (a small screen), the view scrolls.
    void setView(QWidget *view);
    QWidget *view() const;

signals:
    void hidden();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QScrollArea *m_scrollArea;
};
