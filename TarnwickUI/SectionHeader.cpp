/*
 * Lays out a section's title row: the symbol if one is given, then the title in capitals, with
 * both in the secondary colour.
 */
#include "TarnwickUI/SectionHeader.h"

#include "TarnwickUI/SymbolLabel.h"
#include "TarnwickUI/Theme.h"

#include <QHBoxLayout>
#include <QLabel>

SectionHeader::SectionHeader(const QString &title, const std::optional<QString> &icon,
                             QWidget *parent)
    : QWidget(parent), m_title(title), m_label(new QLabel(title.toUpper(), this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 8, 4, 2);
    layout->setSpacing(4);
    const QColor secondary = Theme::color(Theme::Color::secondary);
    // Without an icon no placeholder is added, so the title starts at the left margin and m_symbol
    // stays null.
    if (icon) {
        m_symbol =
            new SymbolLabel(*icon, secondary, Theme::symbolSize(Theme::TextStyle::callout), this);
        m_symbol->setObjectName(QStringLiteral("symbol"));
        layout->addWidget(m_symbol);
    }
    Theme::style(m_label, Theme::TextStyle::callout, Theme::Weight::semibold,
                 Theme::Color::secondary);
    m_label->setObjectName(QStringLiteral("title"));
    // Assistive technology gets the title as written, not the capitals.
    m_label->setAccessibleName(title);
    layout->addWidget(m_label);
    // Takes up the spare width, keeping symbol and title together at the leading edge.
    layout->addStretch(1);
}
