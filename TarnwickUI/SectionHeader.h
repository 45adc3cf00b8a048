#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class SymbolLabel;

// The title row that opens each popup section: an optional symbol and the
// title in capitals, dimmed, at the leading edge.
class SectionHeader : public QWidget {
    Q_OBJECT
public:
    explicit SectionHeader(const QString &title, const std::optional<QString> &icon = std::nullopt,
                           QWidget *parent = nullptr);

    // The title as given; only its rendering (the label "title") is in capitals.
    const QString &title() const { return m_title; }

private:
    QString m_title;
    QLabel *m_label;
    SymbolLabel *m_symbol = nullptr;
};
