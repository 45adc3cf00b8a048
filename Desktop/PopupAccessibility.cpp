/*
 * Extends Qt's accessible application object with the visible popup windows, numbered after the
 * children Qt itself reports. A factory supplies that object for the QApplication, and each query
 * lists the popups afresh, so nothing needs updating as they open and close.
 */
#include "Desktop/PopupAccessibility.h"

#include <QAccessibleObject>
#include <QApplication>
#include <QWidget>

namespace {

// The popup and the menus opened over it (a project row's "Pin").
QList<QWidget *> shownPopups()
{
    QList<QWidget *> popups;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->windowType() == Qt::Popup && widget->isVisible())
            popups.append(widget);
    }
    return popups;
}

class ApplicationAccessible : public QAccessibleApplication {
public:
    int childCount() const override
    {
        return QAccessibleApplication::childCount() + int(shownPopups().size());
    }

    QAccessibleInterface *child(int index) const override
    {
        const int windows = QAccessibleApplication::childCount();
        if (index < windows)
            return QAccessibleApplication::child(index);
        // A popup may have closed since the caller read childCount(), so its old index gives null
        // here.
        const QList<QWidget *> popups = shownPopups();
        if (index - windows >= popups.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(popups.at(index - windows));
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const int index = QAccessibleApplication::indexOfChild(child);
        if (index >= 0 || !child)
            return index;
        // Must mirror child(): with 2 ordinary windows the first popup is index 2. An object that
        // is no widget casts to null and yields -1.
        const int popup = int(shownPopups().indexOf(qobject_cast<QWidget *>(child->object())));
        return popup < 0 ? -1 : QAccessibleApplication::childCount() + popup;
    }
};

QAccessibleInterface *applicationFactory(const QString &className, QObject *object)
{
    // Qt asks with each class name up the inheritance chain, so a QApplication subclass matches
    // too.
    if (object == qApp && className == u"QApplication")
        return new ApplicationAccessible;
    return nullptr;
}

} // namespace

namespace PopupAccessibility {

void install()
{
    QAccessible::installFactory(applicationFactory);
}

} // namespace PopupAccessibility
