/*
 * Packs configurations into one text buffer plus a small record for each. Appending writes the
 * name and then the present properties, each behind its length, and the record keeps the start
 * offset and a bit for each property present. Reading goes the other way: fieldAt walks the
 * lengths from the row's offset, and the other accessors turn the bytes it finds into strings.
 * Both sides depend on the order of GCloudProperties::all, and rows must stay in the order of
 * their text, since a row ends where the next begins.
 */
#include "Models/ConfigurationList.h"

#include <algorithm>

namespace {

// The position in GCloudProperties::all serves as the bit number in Entry::present, and one more
// than it as the field number.
int propertyIndex(GCloudProperty property)
{
    return int(std::find(GCloudProperties::all.cbegin(), GCloudProperties::all.cend(), property) -
               GCloudProperties::all.cbegin());
}

// The length prefix at `at`; moves `at` past it.
qsizetype readLength(const char *text, qsizetype &at)
{
    // The reverse of appendLength: the high bit of a byte says that another follows. The bytes AC
    // 02 give 0x2C + (2 << 7) = 44 + 256 = 300.
    qsizetype length = 0;
    int shift = 0;
    for (;;) {
        const auto byte = static_cast<unsigned char>(text[at++]);
        length |= qsizetype(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            return length;
        shift += 7;
    }
}

QString textOf(QByteArrayView utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

ConfigurationList::ConfigurationList(const QList<Configuration> &configurations)
{
    reserve(configurations.size());
    for (const Configuration &configuration : configurations)
        append(configuration);
}

ConfigurationList::ConfigurationList(std::initializer_list<Configuration> configurations)
{
    reserve(qsizetype(configurations.size()));
    for (const Configuration &configuration : configurations)
        append(configuration);
}

void ConfigurationList::reserve(qsizetype count, qsizetype textBytes)
{
    m_entries.reserve(count);
    if (textBytes > 0)
        m_text.reserve(textBytes);
}

void ConfigurationList::squeeze()
{
    m_text.squeeze();
    m_entries.squeeze();
}

void ConfigurationList::appendLength(qsizetype length)
{
    auto left = quint64(length);
    // The body runs at least once, so an empty value still gets a length byte of 0 and the reader
    // finds a field there.
    do {
        const auto low = char(left & 0x7f);
        left >>= 7;
        m_text.append(left ? char(low | 0x80) : low);
    } while (left);
}

void ConfigurationList::appendField(QStringView text)
{
    // Names and values are nearly always ASCII: copied unit by unit, with no
    // QByteArray made on the way.
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (!ascii) {
        // The length stored counts UTF-8 bytes, not UTF-16 units, so it is known only after the
        // conversion.
        const QByteArray utf8 = text.toUtf8();
        appendLength(utf8.size());
        m_text.append(utf8);
        return;
    }
    appendLength(text.size());
    const qsizetype at = m_text.size();
    m_text.resize(at + text.size());
    char *out = m_text.data() + at;
    for (QChar c : text)
        *out++ = char(c.unicode());
}

void ConfigurationList::append(QStringView name, bool isActive, const ConfigProperties &properties)
{
    // The offset is taken before the name is written, as it must point at the name's length. The
    // name needs no bit because it is always there.
    Entry entry{m_text.size(), 0, isActive};
    appendField(name);
    for (int n = 0; n < int(GCloudProperties::all.size()); ++n) {
        if (const auto &value = properties.value(GCloudProperties::all[size_t(n)])) {
            entry.present |= quint8(1u << n);
            appendField(*value);
        }
    }
    m_entries.append(entry);
}

void ConfigurationList::append(const ConfigurationList &other, qsizetype row)
{
    // Lengths are relative to the text, so the bytes can be copied unchanged; only the offset has
    // to be set for this buffer.
    Entry entry = other.m_entries.at(row);
    entry.offset = m_text.size();
    m_text.append(other.spanAt(row));
    m_entries.append(entry);
}

QByteArrayView ConfigurationList::spanAt(qsizetype row) const
{
    // Each row's fields follow the previous row's: appends only ever add at the end.
    const qsizetype begin = m_entries.at(row).offset;
    const qsizetype end = row + 1 < m_entries.size() ? m_entries.at(row + 1).offset : m_text.size();
    return QByteArrayView(m_text.constData() + begin, end - begin);
}

QByteArrayView ConfigurationList::fieldAt(qsizetype row, int field) const
{
    const Entry &entry = m_entries.at(row);
    // An absent property has no bytes to find. This check also guarantees that the walk below
    // reaches its field and ends.
    if (field > 0 && !(entry.present & (1u << (field - 1))))
        return {};
    const char *text = m_text.constData();
    qsizetype at = entry.offset;
    // Steps over the fields before the wanted one, without reading a length for absent ones. With
    // present = 0b101, field 3 is reached by skipping the bytes of the name and field 1, and
    // passing over field 2.
    for (int n = 0;; ++n) {
        if (n > 0 && !(entry.present & (1u << (n - 1))))
            continue;
        const qsizetype length = readLength(text, at);
        if (n == field)
            return QByteArrayView(text + at, length);
        at += length;
    }
}

Configuration ConfigurationList::at(qsizetype row) const
{
    return Configuration{nameAt(row), isActiveAt(row), propertiesAt(row)};
}

QString ConfigurationList::nameAt(qsizetype row) const
{
    return textOf(fieldAt(row, 0));
}

QByteArrayView ConfigurationList::nameUtf8At(qsizetype row) const
{
    return fieldAt(row, 0);
}

QByteArrayView ConfigurationList::valueUtf8At(qsizetype row, GCloudProperty property) const
{
    return fieldAt(row, 1 + propertyIndex(property));
}

std::optional<QString> ConfigurationList::valueAt(qsizetype row, GCloudProperty property) const
{
    const QByteArrayView utf8 = valueUtf8At(row, property);
    // A present empty value has a non-null view into the buffer.
    return utf8.data() ? std::optional(textOf(utf8)) : std::nullopt;
}

ConfigProperties ConfigurationList::propertiesAt(qsizetype row) const
{
    ConfigProperties properties;
    for (GCloudProperty which : GCloudProperties::all)
        properties.value(which) = valueAt(row, which);
    return properties;
}

qsizetype ConfigurationList::indexOf(QStringView name, qsizetype hint) const
{
    // Compares in the stored encoding, so no QString is made per row. If a name occurs twice, the
    // hinted row wins over an earlier one.
    const QByteArray utf8 = name.toUtf8();
    if (hint >= 0 && hint < size() && nameUtf8At(hint) == QByteArrayView(utf8))
        return hint;
    for (qsizetype row = 0; row < size(); ++row) {
        if (nameUtf8At(row) == QByteArrayView(utf8))
            return row;
    }
    return -1;
}

void ConfigurationList::setActive(QStringView name)
{
    // Settled once before the loop, so at most one row ends up active even when names repeat; -1
    // equals no row and clears them all.
    const qsizetype activeRow = indexOf(name);
    for (qsizetype row = 0; row < size(); ++row) {
        // Read before writing: only a change makes the records a copy of their own.
        if (m_entries.at(row).isActive != (row == activeRow))
            m_entries[row].isActive = row == activeRow;
    }
}

std::optional<Configuration> ConfigurationList::active() const
{
    for (qsizetype row = 0; row < size(); ++row) {
        if (isActiveAt(row))
            return at(row);
    }
    return std::nullopt;
}

bool ConfigurationList::sameAt(qsizetype row, const ConfigurationList &other,
                               qsizetype otherRow) const
{
    const Entry &a = m_entries.at(row);
    const Entry &b = other.m_entries.at(otherRow);
    // Offsets are left out, since they depend on the rows before. With equal present bits, equal
    // bytes mean equal fields.
    return a.isActive == b.isActive && a.present == b.present &&
           spanAt(row) == other.spanAt(otherRow);
}

QList<Configuration> ConfigurationList::toList() const
{
    QList<Configuration> configurations;
    configurations.reserve(size());
    for (qsizetype row = 0; row < size(); ++row)
        configurations.append(at(row));
    return configurations;
}

bool operator==(const ConfigurationList &a, const ConfigurationList &b)
{
    if (a.size() != b.size())
        return false;
    // Both buffers must be shared: after setActive a copy may still share the text while its
    // records differ.
    if (a.m_text.isSharedWith(b.m_text) && a.m_entries.isSharedWith(b.m_entries))
        return true;
    for (qsizetype row = 0; row < a.size(); ++row) {
        if (!a.sameAt(row, b, row))
            return false;
    }
    return true;
}
