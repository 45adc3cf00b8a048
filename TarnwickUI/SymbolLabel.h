#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// One symbol from the symbol table, drawn in a colour and centred in a box
// (the views line their symbols up in boxes of a fixed width).
class SymbolLabel : public QWidget {
    Q_OBJECT
public:
    // size: the symbol's side in pixels, usually the pixel size of the text
    // style it stands beside.
    SymbolLabel(const QString &name, const QColor &color, int size, QWidget *parent = nullptr);

    void setSymbol(const QString &name, const QColor &color);
    const QString &symbolName() const { return m_name; }
    const QColor &color() const { return m_color; }

    // A box wider than the symbol keeps rows with different symbols aligned.
    void setBoxWidth(int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    QColor m_color;
    int m_size;
    int m_boxWidth = 0;
};
