#pragma once

#include <QListView>

class ProjectListModel;

// A list of project rows that never scrolls itself: it is exactly as tall as
// its rows and lives in the project section's bounded scrolling region, which
// scrolls it. Only the rows in sight are painted. Up on the first row and Down
// on the last leave it, so the arrows run through every group of the section.
class ProjectListView : public QListView {
    Q_OBJECT
public:
    ProjectListView(ProjectListModel *model, const QString &accessibleName,
                    QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void projectClicked(const QString &projectId);
    void contextMenuRequested(const QString &projectId, const QPoint &globalPosition);
    // Up on the first row (-1) or Down on the last (+1).
    void leaveRequested(int direction);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void updateHeight();

    ProjectListModel *m_model;
};
