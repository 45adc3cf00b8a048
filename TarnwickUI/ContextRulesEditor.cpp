/*
 * Edits the ordered context rules through a list, a form for the selected rule and a field that
 * tries a name against them. An edit copies m_rules, changes the copy and hands it to store, which
 * writes it to the settings; syncFromStore then reads the rules back and refreshes list, form,
 * buttons and try result. So m_rules follows the settings and is not changed by the edits
 * directly, and row i of the list stands for m_rules[i]. Values the code puts into the form must
 * not come back as edits, which the choice of signals and the signal blockers ensure.
 */
#include "TarnwickUI/ContextRulesEditor.h"

#include "GCloudStateManager/SettingsStoring.h"
#include "Models/ContextRuleMatch.h"
#include "TarnwickUI/Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// A round swatch of the rule's colour, for the list and the colour picker.
QIcon swatch(RuleColor color)
{
    QPixmap pixmap(14, 14);
    // A new pixmap's content is undefined, so the area around the circle has to be cleared first.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::ruleColor(color));
    painter.drawEllipse(QRectF(1, 1, 12, 12));
    return QIcon(pixmap);
}

// The accessible name says what the button acts on: the manager's other tabs
// have their own "Add" and "Remove".
QPushButton *button(const QString &text, const QString &accessibleName, const char *objectName,
                    QWidget *parent)
{
    auto *result = new QPushButton(text, parent);
    result->setObjectName(QLatin1String(objectName));
    result->setAccessibleName(accessibleName);
    result->setFont(Theme::font(Theme::TextStyle::body));
    return result;
}

} // namespace

// The form's fields take m_form as their parent, so the class has to declare m_form before them.
// m_try and m_tryResult belong to the editor itself and stay visible when the form is hidden.
ContextRulesEditor::ContextRulesEditor(SettingsStoring &settings, QWidget *parent)
    : QWidget(parent), m_settings(settings), m_list(new QListWidget(this)),
      m_add(button(tr("Add"), tr("Add a rule"), "addRuleButton", this)),
      m_remove(button(tr("Remove"), tr("Remove the rule"), "removeRuleButton", this)),
      m_up(button(tr("Move Up"), tr("Move the rule up"), "moveRuleUpButton", this)),
      m_down(button(tr("Move Down"), tr("Move the rule down"), "moveRuleDownButton", this)),
      m_suggested(button(tr("Add the Suggested Rule"), tr("Add the suggested rule"),
                         "suggestedRuleButton", this)),
      m_form(new QWidget(this)), m_target(new QComboBox(m_form)), m_pattern(new QLineEdit(m_form)),
      m_color(new QComboBox(m_form)), m_label(new QLineEdit(m_form)),
      m_confirm(new QCheckBox(tr("Ask before switching into it, in the popup and in a terminal"),
                              m_form)),
      m_timeLimit(new QSpinBox(m_form)), m_try(new QLineEdit(this)), m_tryResult(new QLabel(this))
{
    m_list->setObjectName(QStringLiteral("contextRuleList"));
    m_target->setObjectName(QStringLiteral("ruleTargetPicker"));
    m_pattern->setObjectName(QStringLiteral("rulePatternField"));
    m_color->setObjectName(QStringLiteral("ruleColorPicker"));
    m_label->setObjectName(QStringLiteral("ruleLabelField"));
    m_confirm->setObjectName(QStringLiteral("ruleConfirmToggle"));
    m_timeLimit->setObjectName(QStringLiteral("ruleTimeLimitField"));
    m_try->setObjectName(QStringLiteral("ruleTryField"));
    m_tryResult->setObjectName(QStringLiteral("ruleTryResult"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layOutList(layout);
    layOutForm(layout);
    layOutTry(layout);

    // Tab goes as the controls lie on screen: the suggested rule's button,
    // made last, sits first in its row.
    const QList<QWidget *> order{m_list,      m_suggested, m_add,     m_remove, m_up,
                                 m_down,      m_target,    m_pattern, m_color,  m_label,
                                 m_timeLimit, m_confirm,   m_try};
    // A call puts one widget right after another, so the chain has to be built from front to back.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));

    // Connected after the widgets are filled and given their ranges, so that setting them up
    // cannot store a rule.
    connectList();
    connectForm();
    connect(m_try, &QLineEdit::textChanged, this, &ContextRulesEditor::updateTry);
    connect(&m_settings, &SettingsStoring::contextRulesChanged, this,
            &ContextRulesEditor::syncFromStore);
    syncFromStore();
}

void ContextRulesEditor::layOutList(QVBoxLayout *layout)
{
    m_list->setAccessibleName(tr("Context rules"));
    m_list->setFont(Theme::font(Theme::TextStyle::body));
    m_list->setMaximumHeight(110);
    auto *note = new QLabel(
        tr("The first rule whose pattern matches gives the status item and the popup its colour "
           "and label. Patterns are shell globs, letter case ignored: * any text, ? one "
           "character, [abc] one of a set."),
        this);
    Theme::style(note, Theme::TextStyle::caption, Theme::Weight::regular, Theme::Color::secondary);
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addWidget(m_list);
    // The tooltip describes the rule this button would add, in the same words the list would use
    // for it.
    m_suggested->setToolTip(summary(ContextRule::suggested()));

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    for (QPushButton *each : {m_suggested, m_add, m_remove, m_up, m_down})
        buttons->addWidget(each);
    buttons->addStretch(1);
    layout->addLayout(buttons);
}

void ContextRulesEditor::layOutForm(QVBoxLayout *layout)
{
    auto *form = new QFormLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // The position in the box is the position in allTargets. connectForm and showSelected convert
    // between index and target by that order, so the items must not be sorted or filtered; the
    // same goes for the colours and allCases below.
    for (ContextRule::Target target : ContextRule::allTargets)
        m_target->addItem(ContextRule::targetLabel(target));
    for (RuleColor color : RuleColors::allCases())
        m_color->addItem(swatch(color), RuleColors::label(color));
    m_pattern->setPlaceholderText(QStringLiteral("*prod*"));
    // Short: it goes before the project in the panel.
    m_label->setMaxLength(12);
    m_label->setPlaceholderText(QStringLiteral("PROD"));
    // Gives a field its accessible name, font and label in one step, with the label as buddy so
    // that the two belong together. The check box further down carries its own text and is added
    // without this.
    const auto row = [&](const QString &text, QWidget *field) {
        field->setAccessibleName(text);
        field->setFont(Theme::font(Theme::TextStyle::body));
        auto *label = new QLabel(text, m_form);
        label->setFont(Theme::font(Theme::TextStyle::body));
        label->setBuddy(field);
        form->addRow(label, field);
    };
    row(tr("Match"), m_target);
    row(tr("Pattern"), m_pattern);
    row(tr("Colour"), m_color);
    row(tr("Label"), m_label);
    // The box counts minutes while the rule holds seconds, so a maximum of 3600 seconds would
    // become 60 here.
    m_timeLimit->setRange(0, int(ContextRule::maxTimeLimitSeconds / 60));
    // Shown in place of the lowest value, so 0 reads as "None", which is how a rule without a
    // limit appears.
    m_timeLimit->setSpecialValueText(tr("None"));
    m_timeLimit->setSuffix(tr(" min"));
    m_timeLimit->setToolTip(tr("A terminal switched into this context with corvel goes back to "
                               "the context it used before once this time has passed"));
    row(tr("Time limit in a terminal"), m_timeLimit);
    m_confirm->setAccessibleName(m_confirm->text());
    m_confirm->setFont(Theme::font(Theme::TextStyle::body));
    form->addRow(m_confirm);
    layout->addWidget(m_form);
}

void ContextRulesEditor::layOutTry(QVBoxLayout *layout)
{
    m_try->setPlaceholderText(tr("Try a configuration, project or account"));
    m_try->setAccessibleName(tr("Try a name against the rules"));
    m_try->setFont(Theme::font(Theme::TextStyle::body));
    layout->addWidget(m_try);
    Theme::style(m_tryResult, Theme::TextStyle::caption, Theme::Weight::regular,
                 Theme::Color::secondary);
    m_tryResult->setWordWrap(true);
    layout->addWidget(m_tryResult);
}

void ContextRulesEditor::connectList()
{
    // Reacts to the user choosing another row and to store selecting one. syncFromStore blocks
    // this signal and calls the same two functions itself.
    connect(m_list, &QListWidget::currentRowChanged, this, [this] {
        showSelected();
        updateButtons();
    });
    connect(m_add, &QPushButton::clicked, this, [this] {
        QList<ContextRule> rules = m_rules;
        // A new rule goes to the end, where it cannot take a match from the rules above it, since
        // the first match wins.
        rules.append(ContextRule{});
        store(rules, int(rules.size() - 1));
        // Comes after store, which has by then selected the new rule and so made the form visible
        // and enabled; a disabled field would not take the focus.
        m_pattern->setFocus();
    });
    connect(m_suggested, &QPushButton::clicked, this, [this] {
        QList<ContextRule> rules = m_rules;
        rules.append(ContextRule::suggested());
        store(rules, int(rules.size() - 1));
    });
    connect(m_remove, &QPushButton::clicked, this, [this] {
        const int row = m_list->currentRow();
        if (row < 0)
            return;
        QList<ContextRule> rules = m_rules;
        rules.removeAt(row);
        // The rule that moves up into the gap is selected, or the new last one: removing row 2 of
        // three selects row 1, and removing the sole rule gives -1, no selection.
        store(rules, std::min(row, int(rules.size()) - 1));
    });
    connect(m_up, &QPushButton::clicked, this, [this] { moveSelectedRule(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { moveSelectedRule(1); });
}

void ContextRulesEditor::connectForm()
{
    // Emitted when the user picks an entry, not when code sets the index, so showing a rule does
    // not store it again. The colour box relies on the same.
    connect(m_target, &QComboBox::activated, this, [this](int index) {
        editSelected([index](ContextRule &rule) {
            // The second argument is the fallback for an index outside the table.
            rule.target = ContextRule::allTargets.value(index, ContextRule::Target::project);
        });
    });
    // Sent for typing but not for setText, which showSelected uses to fill the field. With
    // textChanged, showing another rule would count as an edit.
    connect(m_pattern, &QLineEdit::textEdited, this, [this](const QString &text) {
        editSelected([&text](ContextRule &rule) { rule.pattern = text; });
    });
    connect(m_color, &QComboBox::activated, this, [this](int index) {
        editSelected([index](ContextRule &rule) {
            rule.color = RuleColors::allCases().value(index, RuleColor::red);
        });
    });
    connect(m_label, &QLineEdit::textEdited, this, [this](const QString &text) {
        editSelected([&text](ContextRule &rule) { rule.label = text; });
    });
    // This signal and the spin box's valueChanged are also emitted when code sets the value, so
    // here the blockers in showSelected are what keeps display and edit apart.
    connect(m_confirm, &QCheckBox::toggled, this, [this](bool checked) {
        editSelected([checked](ContextRule &rule) { rule.confirmSwitch = checked; });
    });
    connect(m_timeLimit, &QSpinBox::valueChanged, this, [this](int minutes) {
        editSelected(
            [minutes](ContextRule &rule) { rule.timeLimitSeconds = qint64(minutes) * 60; });
    });
}

QString ContextRulesEditor::summary(const ContextRule &rule)
{
    const QString pattern = rule.pattern.isEmpty() ? tr("(no pattern)") : rule.pattern;
    QStringList parts;
    if (!rule.label.isEmpty())
        parts.append(rule.label);
    parts.append(RuleColors::label(rule.color));
    if (rule.confirmSwitch)
        parts.append(tr("asks first"));
    // Rounded up to whole minutes: 30 seconds read as 1, 90 as 2 and 3600 as 60. showSelected uses
    // the same formula, so list and form show the same number.
    if (rule.timeLimitSeconds > 0)
        parts.append(tr("back after %1 min").arg((rule.timeLimitSeconds + 59) / 60));
    // The three texts are filled in by one call, so a pattern that itself contains something like
    // %3 is left as typed and not replaced in a second pass.
    return tr("%1 %2: %3")
        .arg(ContextRule::targetLabel(rule.target), pattern, parts.join(QStringLiteral(", ")));
}

void ContextRulesEditor::syncFromStore()
{
    m_rules = m_settings.contextRules();
    // Read before items are removed, because taking the current item out moves the current row.
    const int selected = m_list->currentRow();
    {
        const QSignalBlocker blocker(m_list);
        // Items are kept and relabelled, so an edit in the form keeps its row.
        while (m_list->count() > m_rules.size())
            delete m_list->takeItem(m_list->count() - 1);
        for (qsizetype i = 0; i < m_rules.size(); ++i) {
            QListWidgetItem *item = m_list->item(int(i));
            // Creating an item with the list as parent also appends it, so the new row lands at
            // index i.
            if (!item)
                item = new QListWidgetItem(m_list);
            item->setText(QStringLiteral("%1. %2").arg(i + 1).arg(summary(m_rules[i])));
            item->setIcon(swatch(m_rules[i].color));
        }
        // Keeps the selected row where it can: row 3 becomes 2 when three rules are left, no
        // selection becomes row 0, and an empty list gives -1.
        m_list->setCurrentRow(std::min(selected < 0 ? 0 : selected, int(m_rules.size()) - 1));
    }
    // With no rule, the row offers the two ways to make one, and nothing else.
    m_suggested->setVisible(m_rules.isEmpty());
    for (QPushButton *each : {m_remove, m_up, m_down})
        each->setVisible(!m_rules.isEmpty());
    // The blocked list has reported nothing, so the parts that depend on the row are refreshed by
    // hand. The try result follows because the rules it was worked out from may have changed.
    showSelected();
    updateButtons();
    updateTry();
}

void ContextRulesEditor::showSelected()
{
    const int row = m_list->currentRow();
    // With no rule selected there is nothing to edit: a form of placeholders
    // would read as a rule that is there.
    m_form->setEnabled(row >= 0);
    m_form->setVisible(row >= 0);
    // Without a selection the fields are reset to a default rule, so no values of a removed rule
    // stay behind in the hidden form.
    const ContextRule rule = row >= 0 ? m_rules.value(row) : ContextRule{};
    // Held until the function returns, so they cover the setters below. Without the one on the
    // spin box, showing a limit of 90 seconds as 2 minutes would write 120 seconds back to the
    // rule.
    const QSignalBlocker target(m_target);
    const QSignalBlocker color(m_color);
    const QSignalBlocker confirm(m_confirm);
    const QSignalBlocker timeLimit(m_timeLimit);
    m_target->setCurrentIndex(int(ContextRule::allTargets.indexOf(rule.target)));
    m_color->setCurrentIndex(int(RuleColors::allCases().indexOf(rule.color)));
    m_confirm->setChecked(rule.confirmSwitch);
    // A limit below a minute (set outside this editor) shows as one and stays
    // as it is until changed here.
    m_timeLimit->setValue(int((rule.timeLimitSeconds + 59) / 60));
    // Set only when different, so that typing keeps its cursor.
    if (m_pattern->text() != rule.pattern)
        m_pattern->setText(rule.pattern);
    if (m_label->text() != rule.label)
        m_label->setText(rule.label);
}

// Decides what is enabled, while syncFromStore decides what is visible. The first rule cannot move
// up, nor the last down: for row 2 of three, 2 + 1 < 3 fails.
void ContextRulesEditor::updateButtons()
{
    const int row = m_list->currentRow();
    m_remove->setEnabled(row >= 0);
    m_up->setEnabled(row > 0);
    m_down->setEnabled(row >= 0 && row + 1 < m_rules.size());
}

void ContextRulesEditor::updateTry()
{
    // Surrounding spaces are dropped before matching, so a field with nothing but spaces counts as
    // empty and hides the result.
    const QString name = m_try->text().trimmed();
    m_tryResult->setVisible(!name.isEmpty());
    if (name.isEmpty())
        return;
    const std::optional<ContextRuleMatch> match = ContextRuleMatch::firstForName(m_rules, name);
    if (!match) {
        m_tryResult->setText(tr("No rule matches \"%1\".").arg(name));
        return;
    }
    // The index counts from 0 and the list's labels from 1, hence the + 1. The number goes in
    // first; name and summary follow in one call, so a % sequence in the name cannot swallow the
    // summary.
    m_tryResult->setText(
        tryResultText(match->rule.target).arg(match->index + 1).arg(name, summary(match->rule)));
}

QString ContextRulesEditor::tryResultText(ContextRule::Target target)
{
    // Whole sentences: a language may decline the name of the target.
    switch (target) {
    case ContextRule::Target::configuration:
        return tr("Rule %1 matches \"%2\" as a configuration name: %3");
    case ContextRule::Target::project:
        return tr("Rule %1 matches \"%2\" as a project id: %3");
    case ContextRule::Target::account:
        return tr("Rule %1 matches \"%2\" as an account: %3");
    }
    // Reached just for a value outside the enumeration. With no default branch in the switch, a
    // compiler can warn when a new target has no sentence.
    return QString();
}

// Runs the edit on a copy of the selected rule and stores the whole list. The edit is called
// before this returns, which is why the lambdas may capture the signal's text by reference.
// Without a selected rule nothing is changed or stored.
template <typename Edit> void ContextRulesEditor::editSelected(Edit edit)
{
    const int row = m_list->currentRow();
    if (row < 0 || row >= m_rules.size())
        return;
    QList<ContextRule> rules = m_rules;
    edit(rules[row]);
    store(rules, row);
}

void ContextRulesEditor::store(const QList<ContextRule> &rules, int selected)
{
    {
        const QSignalBlocker blocker(m_list);
        m_list->setCurrentRow(-1);
    }
    // A real change comes back through contextRulesChanged, which syncs the
    // list; the store signals nothing else, and then the list syncs here.
    const bool changes = m_settings.contextRules() != rules;
    m_settings.setContextRules(rules);
    if (!changes)
        syncFromStore();
    // The row counts in the new list, so callers pass where the rule ends up, not where it was.
    // After the last remaining rule is removed it is -1 and nothing is selected.
    m_list->setCurrentRow(selected);
}

// Swaps the selected rule with its neighbour, -1 for up and 1 for down, which changes which of the
// two is tried first. The selection goes along, so repeated clicks move the same rule further.
void ContextRulesEditor::moveSelectedRule(int by)
{
    const int row = m_list->currentRow();
    const int to = row + by;
    // Row 0 moved up gives -1 and stops here, as does the last row moved down. The check on row
    // itself is needed too: without a selection, -1 + 1 would be a valid target.
    if (row < 0 || to < 0 || to >= m_rules.size())
        return;
    QList<ContextRule> rules = m_rules;
    rules.swapItemsAt(row, to);
    store(rules, to);
}
