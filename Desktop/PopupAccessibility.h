#pragma once

// Qt leaves popup windows out of the application's accessible children, so a
// screen reader walking the application never finds the popup. This lists our
// popup window and the menus opened over it there while they are shown. Call
// once after QApplication exists.
namespace PopupAccessibility {
void install();
}
