#include "TarnwickUI/ProminentButton.h"

#include "TarnwickUI/Theme.h"

ProminentButton::ProminentButton(const QString &text, QWidget *parent) : QPushButton(text, parent)
{
    setAccessibleName(text);
    setDefault(true);
    QPalette palette = this->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Button, Theme::color(Theme::Color::accentFill));
        palette.setColor(group, QPalette::ButtonText, Qt::white);
    }
    setPalette(palette);
}
