#pragma once

class QWidget;

// Brings the part of a widget that has the keyboard focus into view in every
// scroll area around it, innermost first: the current row of a list, the
// cursor of a field, else the whole widget.
namespace ScrollReveal {
void revealFocus(QWidget *widget);
}
