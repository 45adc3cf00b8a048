#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QToolButton;

// A filter field: magnifying glass, borderless text field and, while there is
// text, a clear control. The parent owns the text: it reads text(), follows
// textChanged and may setText().
class SearchField : public QWidget {
    Q_OBJECT
public:
    explicit SearchField(const QString &placeholder, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);

signals:
    void textChanged(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLineEdit *m_edit;
    QToolButton *m_clear;
};
