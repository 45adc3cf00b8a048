#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QToolButton;

// A filter field: magnifying glass, borderless text field and, while there is
// text, a clear control. The parent owns the text: it reads text(), follows
// textChanged and may setText(). Escape clears the text (and only when there
// is none goes on to close the window); Down asks to move to what it filters.
class SearchField : public QWidget {
    Q_OBJECT
public:
    explicit SearchField(const QString &placeholder, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    // Puts the keyboard focus in the text. (Not a focus proxy: the field would
    // then report the focus as its own to assistive technology as well.)
    void focusText(Qt::FocusReason reason);

signals:
    void textChanged(const QString &text);
    void downPressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_edit;
    QToolButton *m_clear;
};
