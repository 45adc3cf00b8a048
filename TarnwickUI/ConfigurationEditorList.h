#pragma once

#include <QListView>

class ConfigurationListModel;
class ConfigurationRowDelegate;

// The rows of the manager's configurations tab, painted by
// ConfigurationRowDelegate, so that ten thousand configurations cost rows only
// where they are seen. A row's buttons take clicks where they are drawn; the
// keyboard has Enter or Space to activate the current row's configuration,
// Delete to delete it, and the context menu (menu key or right click) for
// both, as named actions.
class ConfigurationEditorList : public QListView {
    Q_OBJECT
public:
    explicit ConfigurationEditorList(ConfigurationListModel *model, QWidget *parent = nullptr);

    // The row's rectangle and its buttons', in viewport coordinates; empty
    // rectangles for buttons the row does not have.
    QRect rowRect(int row) const;
    QRect activateRect(int row) const;
    QRect deleteRect(int row) const;

signals:
    void activateRequested(const QString &name);
    void deleteRequested(const QString &name);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = {}) override;

private:
    // Which button of a row a point is on: 0 none, 1 Activate, 2 delete.
    int buttonAt(const QPoint &point, int *row) const;
    void request(int row, bool remove);

    ConfigurationListModel *m_model;
    ConfigurationRowDelegate *m_delegate;
    int m_pressedRow = -1;
    int m_pressedButton = 0;
};
