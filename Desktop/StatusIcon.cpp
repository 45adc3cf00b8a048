/*
 * Decides how the tray icon looks and draws it. choose() and attention() settle a Look, which
 * pairs the icon name for the host with the drawing for the pixmaps; render() turns a base name
 * and drawing into an image, finding its SVG through iconName() and source().
 */
#include "Desktop/StatusIcon.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace StatusIcon {

Look choose(const QString &baseName, bool hostRecolours,
            std::optional<DesktopColorScheme::Scheme> preference, std::optional<RuleColor> tint)
{
    // A rule's colour must reach the panel as it is, whatever the host does
    // with symbolic icons or the scheme.
    if (tint)
        return Look{.iconName = iconName(baseName, Drawing::twoTone, tint),
                    .pixmaps = Drawing::twoTone,
                    .tint = tint};
    Drawing drawing = Drawing::twoTone;
    if (preference == DesktopColorScheme::Scheme::dark)
        drawing = Drawing::light;
    else if (preference == DesktopColorScheme::Scheme::light)
        drawing = Drawing::dark;

    // Only the named icon is left to the host's recolouring; the pixmaps still follow the scheme.
    // With "corvel" and a dark preference that is "corvel-symbolic" and the light drawing.
    if (hostRecolours)
        return Look{.iconName = baseName + QStringLiteral("-symbolic"), .pixmaps = drawing};
    return Look{.iconName = iconName(baseName, drawing), .pixmaps = drawing};
}

Look attention(bool hostRecolours)
{
    return Look{.iconName = hostRecolours ? attentionBaseName + QStringLiteral("-symbolic")
                                          : attentionBaseName,
                .pixmaps = Drawing::twoTone};
}

QString iconName(const QString &baseName, Drawing drawing, std::optional<RuleColor> tint)
{
    // A tint overrides the drawing, so light and dark give the same name here.
    if (tint)
        return baseName + u'-' + RuleColors::stringValue(*tint);
    switch (drawing) {
    case Drawing::twoTone:
        break;
    case Drawing::light:
        return baseName + QStringLiteral("-light");
    case Drawing::dark:
        return baseName + QStringLiteral("-dark");
    }
    return baseName;
}

QByteArray source(const QString &iconName)
{
    QFile file(QStringLiteral(":/corvel/icons/hicolor/scalable/status/%1.svg").arg(iconName));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QImage render(const QString &baseName, Drawing drawing, int size, std::optional<RuleColor> tint)
{
    // An unknown name gives an empty source, which draws nothing: the image stays fully
    // transparent.
    QSvgRenderer renderer(source(iconName(baseName, drawing, tint)));
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, size, size));
    painter.end();
    // Painted premultiplied, handed out with straight alpha: half-transparent white goes from
    // (128, 128, 128, 128) to alpha 128 with 255 in each colour.
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace StatusIcon
