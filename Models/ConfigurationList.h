#pragma once

#include "Models/Configuration.h"
#include "Models/GCloudProperty.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringView>

#include <initializer_list>
#include <iterator>
#include <optional>

// Configurations kept compactly, for directories with thousands of them:
// every name and value sits in one UTF-8 buffer and each configuration is a
// small record pointing into it, so a list costs little more than the files
// hold. QStrings are made only for what is asked for: a row being painted, the
// configuration being switched to. Copies share both buffers until one of them
// changes (marking another configuration active copies only the records).
// Text that is not Unicode (a lone surrogate) is kept as U+FFFD.
class ConfigurationList {
public:
    // Yields each configuration as a value, so a range-for over the list reads
    // like one over QList<Configuration>.
    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = Configuration;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = Configuration;

        const_iterator() = default;
        Configuration operator*() const { return m_list->at(m_row); }
        const_iterator &operator++()
        {
            ++m_row;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_row;
            return before;
        }
        bool operator==(const const_iterator &) const = default;

    private:
        friend class ConfigurationList;
        const_iterator(const ConfigurationList *list, qsizetype row) : m_list(list), m_row(row) {}
        const ConfigurationList *m_list = nullptr;
        qsizetype m_row = 0;
    };

    ConfigurationList() = default;
    // Implicit, so that a QList (or a braced list) of configurations can stand
    // wherever a ConfigurationList is taken.
    ConfigurationList(const QList<Configuration> &configurations);
    ConfigurationList(std::initializer_list<Configuration> configurations);

    void reserve(qsizetype count, qsizetype textBytes = 0);
    // Gives back what the buffers hold beyond the list, once it is complete.
    void squeeze();
    void append(QStringView name, bool isActive, const ConfigProperties &properties);
    void append(const Configuration &configuration)
    {
        append(configuration.name, configuration.isActive, configuration.properties);
    }
    // Row `row` of `other` as it is there, without making strings.
    void append(const ConfigurationList &other, qsizetype row);

    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    // The bytes the names and values take.
    qsizetype textSize() const { return m_text.size(); }

    Configuration at(qsizetype row) const;
    QString nameAt(qsizetype row) const;
    bool isActiveAt(qsizetype row) const { return m_entries.at(row).isActive; }
    ConfigProperties propertiesAt(qsizetype row) const;
    std::optional<QString> valueAt(qsizetype row, GCloudProperty property) const;
    // The UTF-8 of the name and of a value, for writers that need no QString;
    // a value's view is null when the property is absent.
    QByteArrayView nameUtf8At(qsizetype row) const;
    QByteArrayView valueUtf8At(qsizetype row, GCloudProperty property) const;

    // The row of the configuration so named, else -1. `hint` is tried first:
    // lists read from the same directory are mostly in step.
    qsizetype indexOf(QStringView name, qsizetype hint = 0) const;
    bool contains(QStringView name) const { return indexOf(name) >= 0; }
    // Makes the configuration named `name` the only active one (none when no
    // configuration has that name).
    void setActive(QStringView name);
    // The first active configuration.
    std::optional<Configuration> active() const;

    // Whether row `row` here and row `otherRow` of `other` hold the same
    // configuration, field by field.
    bool sameAt(qsizetype row, const ConfigurationList &other, qsizetype otherRow) const;
    QList<Configuration> toList() const;

    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    friend bool operator==(const ConfigurationList &a, const ConfigurationList &b);

private:
    struct Entry {
        // Where the configuration's fields start in m_text: the name, then
        // each present property in GCloudProperties::all's order, each as a
        // length (7 bits a byte, low bits first) and its bytes.
        qsizetype offset = 0;
        // One bit per property, in GCloudProperties::all's order.
        quint8 present = 0;
        bool isActive = false;
    };

    // Field 0 is the name, field 1 + n the n-th property (present or not).
    QByteArrayView fieldAt(qsizetype row, int field) const;
    QByteArrayView spanAt(qsizetype row) const;
    void appendLength(qsizetype length);
    void appendField(QStringView text);

    QByteArray m_text;
    QList<Entry> m_entries;
};
