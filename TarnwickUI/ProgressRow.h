#pragma once

#include <QMargins>
#include <QWidget>

class QLabel;

// A spinner and one line of text saying what is being waited for (a browser
// sign-in, a quota change). Hidden until there is something to wait for.
class ProgressRow : public QWidget {
    Q_OBJECT
public:
    explicit ProgressRow(const QMargins &margins, QWidget *parent = nullptr);

    QLabel *text() const { return m_text; }

private:
    QLabel *m_text;
};
