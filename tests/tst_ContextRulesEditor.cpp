// The settings' rules editor, on the real SettingsStore over a temporary
// preferences file: the suggested rule, adding, editing, reordering and
// removing rules, each stored at once, and trying a name against them.
#include "support/TempPreferences.h"
#include "support/ViewFixtures.h"

#include "GCloudStateManager/SettingsStore.h"
#include "TarnwickUI/ContextRulesEditor.h"
#include "TarnwickUI/Theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using ViewFixtures::child;

class tst_ContextRulesEditor : public QObject {
    Q_OBJECT
private slots:
    void noRulesOffersTheSuggestedOne();
    void editsAreStoredAtOnce();
    void rulesReorderAndRemove();
    void aNameIsTriedAgainstTheRulesInOrder();
    void tabFollowsTheScreenWithNamedStops();
};

namespace {

// The order of the members matters. Each is built from the one before it, and they are destroyed
// in reverse, so the editor goes before the settings it works on, and the preferences before their
// temporary file.
struct Editor {
    TempPreferences file;
    std::unique_ptr<Preferences> preferences = file.open();
    SettingsStore settings{*preferences};
    // Empty until open(), so that a test can put rules into the settings first. widget() and
    // rows() need an opened editor.
    std::unique_ptr<ContextRulesEditor> editor;

    void open()
    {
        editor = std::make_unique<ContextRulesEditor>(settings);
        Theme::applyAppearance(editor.get());
        editor->resize(520, editor->sizeHint().height());
        ViewFixtures::show(*editor);
    }
    // Reads through a second Preferences on the same file, so a rule that was changed in memory
    // and not written would be noticed. Comparing with settings.contextRules() alone could not
    // show that.
    QList<ContextRule> storedRules() const
    {
        auto fresh = file.open();
        return SettingsStore(*fresh).contextRules();
    }
    // Finds the widget by its object name. The names used in these tests therefore have to stay
    // the same in the editor.
    template <typename T> T *widget(const char *name) const
    {
        return child<T>(editor.get(), QString::fromLatin1(name));
    }
    QStringList rows() const
    {
        QStringList texts;
        auto *list = widget<QListWidget>("contextRuleList");
        for (int i = 0; i < list->count(); ++i)
            texts.append(list->item(i)->text());
        return texts;
    }
};

// Blue and without confirmation, so the row text of such a rule ends after its colour.
ContextRule rule(const QString &pattern, const QString &label,
                 ContextRule::Target target = ContextRule::Target::project)
{
    return ContextRule{.target = target,
                       .pattern = pattern,
                       .color = RuleColor::blue,
                       .label = label,
                       .confirmSwitch = false};
}

} // namespace

void tst_ContextRulesEditor::noRulesOffersTheSuggestedOne()
{
    Editor e;
    e.open();
    auto *suggested = e.widget<QPushButton>("suggestedRuleButton");
    QVERIFY(suggested->isVisible());
    // No form of placeholders that would read as a rule.
    QVERIFY(!e.widget<QLineEdit>("rulePatternField")->isVisible());
    QVERIFY(!e.widget<QPushButton>("removeRuleButton")->isEnabled());
    // Nothing is stored until the user asks.
    QVERIFY(!e.file.contains(SettingsStore::contextRulesKey));

    QTest::mouseClick(suggested, Qt::LeftButton);
    QCOMPARE(e.storedRules(), QList{ContextRule::suggested()});
    // The row puts together the number counted from 1, target, pattern, label and colour, and adds
    // "asks first" because the suggested rule confirms a switch.
    QCOMPARE(e.rows(), QStringList{"1. Project *prod*: PROD, Red, asks first"});
    QVERIFY(!suggested->isVisible());
    QVERIFY(e.widget<QLineEdit>("rulePatternField")->isVisible());
    QCOMPARE(e.widget<QLineEdit>("rulePatternField")->text(), "*prod*");
    QVERIFY(e.widget<QCheckBox>("ruleConfirmToggle")->isChecked());

    const QString directory = QStringLiteral(CORVEL_BUILD_DIR "/screenshots");
    // Saving an image does not create its directory, so without this the grab below would fail in
    // a fresh build directory.
    QDir().mkpath(directory);
    QVERIFY(e.editor->grab().save(directory + QStringLiteral("/context-rules.png")));
}

void tst_ContextRulesEditor::editsAreStoredAtOnce()
{
    Editor e;
    e.open();
    QTest::mouseClick(e.widget<QPushButton>("addRuleButton"), Qt::LeftButton);
    // The new rule is stored at once with default values, before anything is typed. Its pattern is
    // empty, so it matches nothing yet.
    QCOMPARE(e.storedRules(), QList{ContextRule{}});
    auto *pattern = e.widget<QLineEdit>("rulePatternField");
    // Focus moves to the pattern by itself, so the user can type straight after pressing the
    // button.
    QVERIFY(pattern->hasFocus());

    QTest::keyClicks(pattern, "staging*");
    QCOMPARE(pattern->text(), "staging*"); // each keystroke stored, the cursor kept
    QTest::keyClicks(e.widget<QLineEdit>("ruleLabelField"), "STG");
    auto *target = e.widget<QComboBox>("ruleTargetPicker");
    target->setCurrentIndex(0);
    // QComboBox sends activated() for a choice by the user and not for setCurrentIndex(), so the
    // test sends it by hand. The same goes for the colour below.
    emit target->activated(0);
    auto *color = e.widget<QComboBox>("ruleColorPicker");
    // The position is looked up, so the test does not depend on where yellow stands among the
    // colours. The cast is needed because indexOf() gives a qsizetype and the combo box takes an
    // int.
    const int yellow = int(RuleColors::allCases().indexOf(RuleColor::yellow));
    color->setCurrentIndex(yellow);
    emit color->activated(yellow);
    // A check box signals its change also when set from code, so nothing has to be sent by hand
    // here.
    e.widget<QCheckBox>("ruleConfirmToggle")->setChecked(true);

    const ContextRule expected{.target = ContextRule::Target::configuration,
                               .pattern = "staging*",
                               .color = RuleColor::yellow,
                               .label = "STG",
                               .confirmSwitch = true};
    // The store in use and the file are compared separately: the first shows that the edits
    // arrived, the second that they were written.
    QCOMPARE(e.settings.contextRules(), QList{expected});
    QCOMPARE(e.storedRules(), QList{expected});
    QCOMPARE(e.rows(), QStringList{"1. Configuration staging*: STG, Yellow, asks first"});
    // The time limit is typed in minutes and kept in seconds; 0 is none.
    auto *limit = e.widget<QSpinBox>("ruleTimeLimitField");
    QCOMPARE(limit->text(), "None");
    limit->setValue(30);
    // 30 minutes become 1800 seconds in the stored rule, while the row below shows minutes again.
    QCOMPARE(e.storedRules().first().timeLimitSeconds, 30 * 60);
    QCOMPARE(e.rows(),
             QStringList{"1. Configuration staging*: STG, Yellow, asks first, back after 30 min"});
    limit->setValue(0);
    QCOMPARE(e.storedRules().first().timeLimitSeconds, 0);
    // A label is short: it goes before the project in the panel.
    QTest::keyClicks(e.widget<QLineEdit>("ruleLabelField"), "-VERY-LONG-LABEL");
    // STG and the 16 characters typed after it would make 19; the label is cut off at 12.
    QCOMPARE(e.settings.contextRules().first().label.size(), 12);
}

void tst_ContextRulesEditor::rulesReorderAndRemove()
{
    Editor e;
    // Set before open(), so the editor starts with three rules and selects the first of them.
    e.settings.setContextRules({rule("a*", "A"), rule("b*", "B"), rule("c*", "C")});
    e.open();
    auto *list = e.widget<QListWidget>("contextRuleList");
    auto *up = e.widget<QPushButton>("moveRuleUpButton");
    auto *down = e.widget<QPushButton>("moveRuleDownButton");
    QCOMPARE(list->currentRow(), 0);
    QVERIFY(!up->isEnabled());

    QTest::mouseClick(down, Qt::LeftButton);
    // The rule a* is followed through the list: b a c after the first press, b c a after the
    // second, where down is disabled, and after two presses of up it is back at a b c. Each press
    // acts on the selected rule, so the selection has to move with it.
    QCOMPARE(e.storedRules(), (QList{rule("b*", "B"), rule("a*", "A"), rule("c*", "C")}));
    QCOMPARE(list->currentRow(), 1); // the moved rule stays selected
    QTest::mouseClick(down, Qt::LeftButton);
    QVERIFY(!down->isEnabled());
    QTest::mouseClick(up, Qt::LeftButton);
    QTest::mouseClick(up, Qt::LeftButton);
    QCOMPARE(e.storedRules(), (QList{rule("a*", "A"), rule("b*", "B"), rule("c*", "C")}));

    list->setCurrentRow(1);
    QCOMPARE(e.widget<QLineEdit>("rulePatternField")->text(), "b*");
    QTest::mouseClick(e.widget<QPushButton>("removeRuleButton"), Qt::LeftButton);
    QCOMPARE(e.storedRules(), (QList{rule("a*", "A"), rule("c*", "C")}));
    // Removing the middle rule keeps the selection at row 1, which now holds c*, and the form has
    // to show that rule and not the one removed.
    QCOMPARE(list->currentRow(), 1);
    QCOMPARE(e.widget<QLineEdit>("rulePatternField")->text(), "c*");
    QTest::mouseClick(e.widget<QPushButton>("removeRuleButton"), Qt::LeftButton);
    // The press before removed the last row. This one removes a*, so the selection must have
    // passed to the row that was left.
    QTest::mouseClick(e.widget<QPushButton>("removeRuleButton"), Qt::LeftButton);
    QCOMPARE(e.storedRules(), QList<ContextRule>{});
    QVERIFY(e.widget<QPushButton>("suggestedRuleButton")->isVisible());

    // A change made elsewhere (another window) shows here.
    e.settings.setContextRules({rule("x*", "X")});
    QCOMPARE(e.rows(), QStringList{"1. Project x*: X, Blue"});
}

void tst_ContextRulesEditor::aNameIsTriedAgainstTheRulesInOrder()
{
    Editor e;
    e.settings.setContextRules(
        {rule("prod", "CFG", ContextRule::Target::configuration), rule("*prod*", "PROD")});
    e.open();
    auto *field = e.widget<QLineEdit>("ruleTryField");
    auto *result = e.widget<QLabel>("ruleTryResult");
    // With nothing typed there is no answer to show, and the label stays hidden.
    QVERIFY(!result->isVisible());
    QTest::keyClicks(field, "acme-prod");
    // "acme-prod" is not the whole of the pattern prod, so the first rule fails and the second
    // answers. Rules are numbered from 1 here, as in the list.
    QCOMPARE(result->text(),
             "Rule 2 matches \"acme-prod\" as a project id: Project *prod*: PROD, Blue");
    // Both patterns fit "prod" and the first rule wins. What the name is taken for comes from the
    // target of that rule, not from the field.
    field->setText("prod");
    QCOMPARE(result->text(),
             "Rule 1 matches \"prod\" as a configuration name: Configuration prod: CFG, Blue");
    field->setText("staging");
    QCOMPARE(result->text(), "No rule matches \"staging\".");
    // The result follows the rules as they change.
    e.settings.setContextRules({rule("stag*", "S")});
    // The field still holds "staging" and is not touched; the new rules alone change the text from
    // no match to a match.
    QCOMPARE(result->text(), "Rule 1 matches \"staging\" as a project id: Project stag*: S, Blue");
}

// Tab runs through the editor as it lies on screen, row by row, each stop
// with a name of its own; with no rule, through the suggested rule's button
// first in its row.
void tst_ContextRulesEditor::tabFollowsTheScreenWithNamedStops()
{
    for (const QList<ContextRule> &rules :
         {QList<ContextRule>{}, QList{rule("a*", "A"), rule("b*", "B")}}) {
        Editor e;
        e.settings.setContextRules(rules);
        e.open();
        // Key presses go to the focus widget, and there is one just while a window of the
        // application is active.
        e.editor->activateWindow();
        auto *list = e.widget<QListWidget>("contextRuleList");
        // Selects the last rule, so the button for moving down is disabled and drops out of the
        // Tab order while the one for moving up stays in. Without rules the row is -1, which is no
        // selection.
        list->setCurrentRow(int(rules.size()) - 1);
        list->setFocus(Qt::TabFocusReason);
        QList<QWidget *> stops{list};
        // The walk ends when Tab comes back to the list. The bound stops it if that does not
        // happen; the longest expected round has 11 stops.
        for (int press = 0; press < 20; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (QApplication::focusWidget() == list)
                break;
            stops.append(QApplication::focusWidget());
        }
        QStringList names;
        for (qsizetype i = 0; i < stops.size(); ++i) {
            const QString name = stops.at(i)->accessibleName();
            // A stop without a name fails with its class name, as it has nothing else to be told
            // by.
            QVERIFY2(!name.isEmpty(), stops.at(i)->metaObject()->className());
            // Two stops with the same name could not be told apart by someone who hears the names
            // and does not see the screen.
            QVERIFY2(!names.contains(name), qPrintable(name));
            names.append(name);
            if (i == 0)
                continue;
            // The stops may have different parents, so their corners are mapped to the editor
            // before they are compared.
            const QPoint before = stops.at(i - 1)->mapTo(e.editor.get(), QPoint());
            const QPoint here = stops.at(i)->mapTo(e.editor.get(), QPoint());
            // The pairs compare height first and then the distance from the left: the next stop
            // has to lie lower, or at the same height further right.
            QVERIFY2(std::pair(before.y(), before.x()) < std::pair(here.y(), here.x()),
                     qPrintable(names.at(i - 1) + " before " + name));
        }
        const QStringList expected =
            rules.isEmpty() ? QStringList{"Context rules", "Add the suggested rule", "Add a rule",
                                          "Try a name against the rules"}
                            : QStringList{"Context rules",
                                          "Add a rule",
                                          "Remove the rule",
                                          "Move the rule up",
                                          "Match",
                                          "Pattern",
                                          "Colour",
                                          "Label",
                                          "Time limit in a terminal",
                                          "Ask before switching into it, in the popup and in a "
                                          "terminal",
                                          "Try a name against the rules"};
        QCOMPARE(names, expected);
    }
}

QTEST_MAIN(tst_ContextRulesEditor)
#include "tst_ContextRulesEditor.moc"
