#pragma once

#include <QColor>
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QString>

// The symbol names the views and the status item use ("cloud.fill",
// "xmark", ...) mapped to the monochrome SVGs shipped under
// resources/symbols/, drawn in whatever colour a view asks for.
namespace Symbols {

struct Entry {
    QString name;
    // Qt resource path of the SVG, ":/symbols/<file>".
    QString resourcePath;
};

// Every known symbol, in a stable order.
const QList<Entry> &table();

bool contains(const QString &name);
// Empty for an unknown name.
QString resourcePath(const QString &name);

// The symbol drawn in color on a transparent square of size x size
// device-independent pixels. Null for an unknown name or an unreadable file.
QPixmap pixmap(const QString &name, const QColor &color, int size, qreal devicePixelRatio = 1.0);

// An icon that draws the symbol in color at whatever size is asked for,
// dimmed in the disabled mode. Null for an unknown name.
QIcon icon(const QString &name, const QColor &color);

} // namespace Symbols
