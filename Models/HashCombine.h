#pragma once

#include <QHashFunctions>
#include <QString>

#include <optional>

// Small helpers so that every record hashes its fields the same way: in order,
// optionals as a presence flag followed, when present, by the value.
namespace HashCombine {

inline size_t add(size_t seed, const QString &text)
{
    return qHashMulti(seed, text);
}

inline size_t add(size_t seed, bool flag)
{
    return qHashMulti(seed, flag);
}

inline size_t add(size_t seed, const std::optional<QString> &text)
{
    seed = qHashMulti(seed, text.has_value());
    return text ? qHashMulti(seed, *text) : seed;
}

} // namespace HashCombine
