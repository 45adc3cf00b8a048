#pragma once

#include <QString>
#include <QWidget>

// Text that never pushes its neighbours away: it takes the width it is given
// and shortens itself with an ellipsis (at the end, or in the middle so both
// ends of an e-mail address stay visible). With more than one line allowed,
// it wraps at word boundaries and shortens only the last line.
class ElidedLabel : public QWidget {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString &text = {}, Qt::TextElideMode mode = Qt::ElideRight,
                         QWidget *parent = nullptr);

    void setText(const QString &text);
    const QString &text() const { return m_text; }
    void setMaximumLines(int lines);
    // Whether the text as laid out at the current width had to be shortened.
    bool isElided() const;
    // The text as drawn at the current width, lines joined by "\n".
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_maximumLines > 1; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Layout {
        QStringList lines;
        bool elided = false;
    };
    Layout layoutFor(int width) const;
    void updateToolTip();

    QString m_text;
    // What is drawn: names come from gcloud's files, so control and
    // bidirectional formatting characters show as escapes (InertText::lines).
    QString m_shown;
    Qt::TextElideMode m_mode;
    int m_maximumLines = 1;
};
