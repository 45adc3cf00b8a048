/*
 * Turns symbol names into tinted pixmaps and icons. A name is looked up in the fixed table, its
 * SVG is rendered at the device pixel size, recoloured and kept in Qt's pixmap cache. Icons hold
 * just a name and a colour, and come back through the same pixmap function whenever they are
 * drawn, so both share the cache. An unknown name ends in a null result at the lookup, before a
 * file is opened.
 */
#include "TarnwickUI/Symbols.h"

#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <algorithm>

// Q_INIT_RESOURCE must be used outside any namespace; the resources live in a
// static library, so nothing registers them unless we do.
static void registerSymbolResources()
{
    // The initialiser of a local static runs once, so later calls cost next to nothing.
    static const bool registered = [] {
        Q_INIT_RESOURCE(symbols);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace Symbols {

namespace {

// How strongly a disabled control's symbol is drawn.
constexpr qreal disabledOpacity = 0.35;

Entry entry(const char *name)
{
    // The path is derived from the name: "xmark" becomes ":/symbols/xmark.svg". Whether that file
    // exists shows itself at rendering.
    const QString text = QString::fromLatin1(name);
    return {text, QStringLiteral(":/symbols/") + text + QStringLiteral(".svg")};
}

QImage render(const QString &path, const QColor &color, int pixels)
{
    QSvgRenderer renderer(path);
    if (!renderer.isValid() || pixels <= 0)
        return {};
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds arbitrary bytes. Without clearing them, the recolouring below would take
    // leftovers for coverage.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    // The SVGs are monochrome: keep their coverage, replace their colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // SourceIn multiplies the fill by the alpha already drawn, so soft edges stay soft and a
    // translucent colour gives a translucent symbol.
    painter.fillRect(image.rect(), color);
    return image;
}

class SymbolIconEngine : public QIconEngine {
public:
    SymbolIconEngine(QString name, QColor color) : m_name(std::move(name)), m_color(color) {}

    // QIcon needs an engine of its own when a shared icon is detached; name and colour are the
    // whole state to copy.
    QIconEngine *clone() const override { return new SymbolIconEngine(m_name, m_color); }
    QString key() const override { return QStringLiteral("CorvelSymbol"); }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // Drawn at the resolution of the device being painted on, so that the symbol stays sharp
        // on scaled screens.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const int side = std::min(rect.width(), rect.height());
        const QPixmap drawn = scaledPixmap(QSize(side, side), mode, state, ratio);
        // Centres the square symbol in a box of another shape: in a 24 by 16 rect the side is 16
        // and the symbol starts 4 pixels in.
        const QPoint topLeft(rect.x() + (rect.width() - side) / 2,
                             rect.y() + (rect.height() - side) / 2);
        painter->drawPixmap(topLeft, drawn);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        QColor color = m_color;
        // Scales the colour's own alpha instead of setting it, so an already translucent symbol
        // gets fainter still. The changed alpha also gives the dimmed symbol its own cache entry.
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * disabledOpacity);
        return Symbols::pixmap(m_name, color, std::min(size.width(), size.height()), scale);
    }

private:
    QString m_name;
    QColor m_color;
};

} // namespace

const QList<Entry> &table()
{
    static const QList<Entry> entries = {
        // Status item.
        entry("cloud.fill"),
        entry("cloud.bolt.fill"),
        // Shared components.
        entry("exclamationmark.triangle.fill"),
        entry("xmark"),
        entry("magnifyingglass"),
        entry("xmark.circle.fill"),
        entry("checkmark"),
        // Popup sections.
        entry("folder"),
        entry("folder.fill"),
        entry("person.fill"),
        entry("person.2"),
        entry("gearshape.fill"),
        entry("slider.horizontal.3"),
        entry("bolt"),
        entry("bolt.fill"),
        entry("bolt.badge.a"),
        entry("terminal.fill"),
        entry("key"),
        entry("key.fill"),
        entry("person.badge.key"),
        entry("doc.on.clipboard"),
        entry("star"),
        entry("star.fill"),
        entry("arrow.up.forward.square"),
        entry("power"),
        entry("arrow.clockwise"),
        entry("globe"),
        entry("mappin"),
        // Manager window.
        entry("gear"),
        entry("info.circle"),
        entry("trash"),
    };
    return entries;
}

bool contains(const QString &name)
{
    return !resourcePath(name).isEmpty();
}

QString resourcePath(const QString &name)
{
    const QList<Entry> &entries = table();
    // A linear search will do for a table this short. The names must match exactly, case included.
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const Entry &candidate) { return candidate.name == name; });
    return found == entries.end() ? QString() : found->resourcePath;
}

QPixmap pixmap(const QString &name, const QColor &color, int size, qreal devicePixelRatio)
{
    const QString path = resourcePath(name);
    if (path.isEmpty() || size <= 0)
        return {};
    registerSymbolResources();

    // The cache is keyed by real pixels: size 16 at ratio 1.5 and size 24 at ratio 1.0 both ask
    // for 24 and share one entry.
    const int pixels = qRound(size * devicePixelRatio);
    const QString cacheKey =
        QStringLiteral("corvel-symbol/%1/%2/%3")
            .arg(name, QString::number(color.rgba(), 16), QString::number(pixels));
    QPixmap result;
    if (!QPixmapCache::find(cacheKey, &result)) {
        const QImage image = render(path, color, pixels);
        // A failed rendering is not cached, so the next call tries the file again.
        if (image.isNull())
            return {};
        result = QPixmap::fromImage(image);
        QPixmapCache::insert(cacheKey, result);
    }
    // Set on this copy after the lookup, since a shared entry may have been stored for another
    // ratio. QPixmap detaches here, which leaves the cached one as it was.
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

QIcon icon(const QString &name, const QColor &color)
{
    // Checked here so that callers get a null icon, not one that has an engine but draws nothing.
    // QIcon takes ownership of the engine.
    if (!contains(name))
        return {};
    return QIcon(new SymbolIconEngine(name, color));
}

} // namespace Symbols
