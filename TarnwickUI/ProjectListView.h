#pragma once

#include <QListView>

class ProjectListModel;

// A list of project rows that never scrolls itself: it is exactly as tall as
// its rows and lives in the popup's one scrolling column, which scrolls it.
// Only the rows in sight are painted.
class ProjectListView : public QListView {
    Q_OBJECT
public:
    ProjectListView(ProjectListModel *model, const QString &accessibleName,
                    QWidget *parent = nullptr);

    // The row's rectangle in viewport coordinates, for the tests' clicks.
    QRect rowRect(int row) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void projectClicked(const QString &projectId);
    void contextMenuRequested(const QString &projectId, const QPoint &globalPosition);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void updateHeight();

    ProjectListModel *m_model;
};
