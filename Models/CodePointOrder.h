#pragma once

#include <QStringList>
#include <QStringView>

// Sorting by Unicode code point. QString's own comparison orders UTF-16 code
// units, which puts characters beyond U+FFFF (stored as surrogate pairs)
// before U+E000..U+FFFF; gcloud, Python and the file system order code points.
// Every list of names the program sorts goes through here.
namespace CodePointOrder {
bool lessThan(QStringView left, QStringView right);
void sort(QStringList &list);
} // namespace CodePointOrder
