/*
 * Decides how the status icon appears and paints it. choose() turns the host's ability and the
 * desktop's preference into a name and a Drawing, and render() paints a Drawing from the SVG text
 * that source() reads out of the resources.
 */
#include "Corvel/StatusIcon.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace StatusIcon {

namespace {

QString symbolicName(const QString &baseName)
{
    return baseName + QStringLiteral("-symbolic");
}

} // namespace

Look choose(const QString &baseName, bool hostRecolours,
            std::optional<DesktopColorScheme::Scheme> preference)
{
    // An empty preference equals neither scheme, so twoTone survives both tests.
    Drawing drawing = Drawing::twoTone;
    if (preference == DesktopColorScheme::Scheme::dark)
        drawing = Drawing::light;
    else if (preference == DesktopColorScheme::Scheme::light)
        drawing = Drawing::dark;

    // Tested first, so the name wins while the pixmaps still follow the preference: "corvel" on a
    // dark desktop gives "corvel-symbolic" with light pixmaps.
    if (hostRecolours)
        return Look{.iconName = symbolicName(baseName), .pixmaps = drawing};
    if (drawing == Drawing::twoTone)
        return Look{.iconName = baseName, .pixmaps = drawing};
    return Look{.iconName = QString(), .pixmaps = drawing};
}

QByteArray source(const QString &iconName)
{
    QFile file(QStringLiteral(":/corvel/icons/hicolor/scalable/status/%1.svg").arg(iconName));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QImage render(const QString &baseName, Drawing drawing, int size)
{
    const QString name = drawing == Drawing::twoTone ? baseName : symbolicName(baseName);
    QSvgRenderer renderer(source(name));
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, size, size));
    // SourceIn scales the fill by the alpha already painted, so the transparent background stays
    // clear and soft edges stay soft.
    if (drawing != Drawing::twoTone) {
        // The symbolic drawing's shape, filled with the colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), drawing == Drawing::light ? lightColor : darkColor);
    }
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace StatusIcon
