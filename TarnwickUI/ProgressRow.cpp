/*
 * Puts a spinner beside a label that takes the remaining width and wraps; callers set its words
 * through text().
 */
#include "TarnwickUI/ProgressRow.h"

#include "TarnwickUI/Spinner.h"
#include "TarnwickUI/Theme.h"

#include <QHBoxLayout>
#include <QLabel>

ProgressRow::ProgressRow(const QMargins &margins, QWidget *parent)
    : QWidget(parent), m_text(new QLabel(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(margins);
    layout->setSpacing(8);
    layout->addWidget(new Spinner(14, this));
    Theme::style(m_text, Theme::TextStyle::callout, Theme::Weight::regular,
                 Theme::Color::secondary);
    m_text->setWordWrap(true);
    layout->addWidget(m_text, 1);
    // Hidden explicitly, so showing the parent does not reveal the row.
    hide();
}
