#pragma once

#include "Models/ContextRule.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QVBoxLayout;
class SettingsStoring;

// The settings' list of context rules: add, remove and reorder them, edit
// the selected one, and try a name against them all. Every edit is stored at
// once; the first rule that matches a context is the one that applies.
class ContextRulesEditor : public QWidget {
    Q_OBJECT
public:
    // The store must outlive the editor.
    explicit ContextRulesEditor(SettingsStoring &settings, QWidget *parent = nullptr);

    // "Project *prod*: PROD, Red, asks first", as the list shows a rule.
    static QString summary(const ContextRule &rule);

private:
    // The note, the list and the row of buttons under it.
    void layOutList(QVBoxLayout *layout);
    // The selected rule's fields.
    void layOutForm(QVBoxLayout *layout);
    // The field that tries a name against the rules, and its answer.
    void layOutTry(QVBoxLayout *layout);
    // The list's buttons add, remove and reorder rules.
    void connectList();
    // Every edit in the form is stored at once.
    void connectForm();
    void syncFromStore();
    void showSelected();
    void updateButtons();
    void updateTry();
    // "Rule %1 matches "%2" as a project id: %3", for the target matched.
    static QString tryResultText(ContextRule::Target target);
    // Stores the rules with the selected one changed by edit.
    template <typename Edit> void editSelected(Edit edit);
    void store(const QList<ContextRule> &rules, int selected);
    // Moves the selected rule `by` places up (negative) or down.
    void moveSelectedRule(int by);

    SettingsStoring &m_settings;
    QList<ContextRule> m_rules;
    QListWidget *m_list;
    QPushButton *m_add;
    QPushButton *m_remove;
    QPushButton *m_up;
    QPushButton *m_down;
    QPushButton *m_suggested;
    QWidget *m_form;
    QComboBox *m_target;
    QLineEdit *m_pattern;
    QComboBox *m_color;
    QLineEdit *m_label;
    QCheckBox *m_confirm;
    // Minutes, 0 for none.
    QSpinBox *m_timeLimit;
    QLineEdit *m_try;
    QLabel *m_tryResult;
};
