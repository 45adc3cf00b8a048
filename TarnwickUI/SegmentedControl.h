#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;

// A row of mutually exclusive segments (the impersonation mode pickers).
// Each segment is a real button, so it can be pressed, tabbed to and read out.
class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    // label names the whole control for assistive technology ("Mode").
    SegmentedControl(const QString &label, const QStringList &segments, QWidget *parent = nullptr);

    int currentIndex() const;
    void setCurrentIndex(int index);
    QAbstractButton *segment(int index) const;
    int count() const { return int(m_segments.size()); }

signals:
    void currentIndexChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QButtonGroup *m_group;
    QList<QAbstractButton *> m_segments;
};
