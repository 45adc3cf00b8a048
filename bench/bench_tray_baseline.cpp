// The baseline for bench_tray: the plainest Qt Widgets tray program, one
// QSystemTrayIcon and nothing else. Where a StatusNotifierWatcher runs, Qt
// publishes it over D-Bus, as corvel does with its own item.
#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0xbe, 0xbe, 0xbe));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(3, 3, 16, 16);
    painter.end();

    QSystemTrayIcon icon{QIcon(pixmap)};
    icon.setToolTip(QStringLiteral("baseline"));
    icon.show();
    return QApplication::exec();
}
