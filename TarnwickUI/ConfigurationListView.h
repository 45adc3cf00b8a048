#pragma once

#include <QListView>

class ConfigurationListModel;

// The popup's configuration rows. It is as tall as its rows up to
// visibleRowBound of them, and scrolls by itself beyond that, so the
// sections below stay in reach however many configurations there are. Only
// the rows in sight are painted. A click, or Enter or Space on the current
// row, asks for that configuration.
class ConfigurationListView : public QListView {
    Q_OBJECT
public:
    explicit ConfigurationListView(ConfigurationListModel *model, QWidget *parent = nullptr);

    static constexpr int visibleRowBound = 6;

    // The row's rectangle in viewport coordinates, for the tests' clicks.
    QRect rowRect(int row) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void configurationClicked(const QString &name);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    int shownRows() const;
    void updateHeight();

    ConfigurationListModel *m_model;
};
