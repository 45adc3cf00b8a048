#include "Models/CodePointOrder.h"

#include <algorithm>

namespace CodePointOrder {

namespace {

// Moves the surrogates above the rest of the basic plane, so that comparing
// the adjusted units at the first difference compares code points.
char32_t rank(char16_t unit)
{
    if (unit >= 0xD800 && unit <= 0xDFFF)
        return char32_t(unit) + 0x2000;
    if (unit >= 0xE000)
        return char32_t(unit) - 0x800;
    return unit;
}

} // namespace

bool lessThan(QStringView left, QStringView right)
{
    const qsizetype common = std::min(left.size(), right.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t a = left[i].unicode();
        const char16_t b = right[i].unicode();
        if (a != b)
            return rank(a) < rank(b);
    }
    return left.size() < right.size();
}

void sort(QStringList &list)
{
    // Below the surrogates, code units are in code point order: names of
    // such characters alone (gcloud's rules allow no others) sort by QString's
    // own comparison, which is many times faster.
    const bool basic = std::all_of(list.cbegin(), list.cend(), [](const QString &text) {
        return std::all_of(text.cbegin(), text.cend(),
                           [](QChar c) { return c.unicode() < 0xD800; });
    });
    if (basic)
        std::sort(list.begin(), list.end());
    else
        std::sort(list.begin(), list.end(),
                  [](const QString &a, const QString &b) { return lessThan(a, b); });
}

} // namespace CodePointOrder
