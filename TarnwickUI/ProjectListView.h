#pragma once

#include <QListView>

class ProjectListModel;

// A list of project rows that never scrolls itself: it is exactly as tall as
// its rows and lives in the popup's scrolling column, which scrolls it. Only the rows in sight are
// painted. Up on the first row and Down on the last leave it, so the arrows run through every group
// of the section. A row pins or unpins from the star button at its end, or with pinShortcut on the
// current row, without the context menu.
class ProjectListView : public QListView {
    Q_OBJECT
public:
    ProjectListView(ProjectListModel *model, const QString &accessibleName,
                    QWidget *parent = nullptr);

    static constexpr QKeyCombination pinShortcut{Qt::ControlModifier, Qt::Key_P};
    // The pin button's tooltip and accessible text for a pinned or unpinned row.
    static QString pinActionText(bool pinned);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void projectClicked(const QString &projectId);
    void contextMenuRequested(const QString &projectId, const QPoint &globalPosition);
    // The row's star button or the pin shortcut.
    void pinToggleRequested(const QString &projectId);
    // Up on the first row (-1) or Down on the last (+1).
    void leaveRequested(int direction);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void updateHeight();
    // The row whose pin button is at the point, else -1.
    int pinButtonRowAt(QPoint position) const;

    ProjectListModel *m_model;
    // The row whose pin button the pointer went down on, so the release there pins it.
    int m_pressedPinRow = -1;
};
