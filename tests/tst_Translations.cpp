// The popup and the manager window in German, as a user with LANGUAGE=de and
// LANG=de_DE.UTF-8 sees them: every text, tool tip and accessible name of
// every widget is compared with the same widget built in English, and none
// may be the English one, unless it is the user's own data or a word the
// translation keeps as it is (the name "Corvel", "ADC", "CLI"). The Linguist
// source itself is complete.
#include "Corvel/Translations.h"
#include "Desktop/LaunchAtLogin.h"
#include "Desktop/SecretClipboard.h"
#include "TarnwickUI/ElidedLabel.h"
#include "TarnwickUI/ManagerWindowView.h"
#include "TarnwickUI/PopupView.h"
#include "TarnwickUI/ProjectSwitcherView.h"
#include "TarnwickUI/StatusBadge.h"
#include "support/ViewFixtures.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLibraryInfo>
#include <QMenu>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QXmlStreamReader>

#include <memory>

namespace {

const QString tsFile = QStringLiteral(CORVEL_SOURCE_DIR "/translations/corvel_de.ts");

struct Entry {
    QString context, source, translation;
    bool finished = true;
};

QList<Entry> readTs()
{
    QList<Entry> entries;
    QFile file(tsFile);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    QXmlStreamReader xml(&file);
    QString context;
    Entry entry;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"name") {
            context = xml.readElementText();
        } else if (xml.name() == u"source") {
            entry = Entry{context, xml.readElementText(), {}};
        } else if (xml.name() == u"translation") {
            entry.finished = xml.attributes().value(QStringLiteral("type")).isEmpty();
            entry.translation = xml.readElementText();
            entries.append(entry);
        }
    }
    return entries;
}

// The user's own data in the fixture: ids, names, addresses, gcloud's output.
const QStringList data = {
    "shop-prod-4821",
    "Shop Production",
    "shop-staging-17",
    "Shop Staging",
    "data-lake-main",
    "Data Lake",
    "ann.developer@example.com",
    "ann@personal.example.org",
    "deployer@shop-prod-4821.iam.gserviceaccount.com",
    "reader@shop-prod-4821.iam.gserviceaccount.com",
    "Production deployer",
    "shop-billing",
    "default",
    "staging",
    "europe-west1",
    "Project 1",
    "Project 2",
    "Project 3",
    "project-1",
    "project-2",
    "project-3",
    "WARNING: Python 3.8 is deprecated.",
    "ERROR: (gcloud.auth.print-identity-token) Reauthentication failed.",
    "(gcloud.auth.print-identity-token) Reauthentication failed.",
    "https://corvel.dev",
    "corvel.dev",
    "PROD",
    "*prod*",
    // The stored label template: the names of its fields are the syntax.
    "{configuration}:{project}",
};

void fill(StateHarness &h)
{
    const QString user = QStringLiteral("ann.developer@example.com");
    const QString deployer = QStringLiteral("deployer@shop-prod-4821.iam.gserviceaccount.com");
    h.reader.configurations[QStringLiteral("default")] = {
        QStringLiteral("shop-prod-4821"), user, QStringLiteral("europe-west1"), {}, deployer};
    h.reader.configurations[QStringLiteral("staging")] = {
        QStringLiteral("shop-staging-17"), user, {}, {}, {}};
    h.reader.authenticatedAccounts = {user, QStringLiteral("ann@personal.example.org")};
    h.reader.adcState = {ADCType::impersonatedServiceAccount, QStringLiteral("shop-billing"),
                         deployer, true};
    h.favorites.pin(QStringLiteral("shop-prod-4821"));
    h.recents.recordUsage(QStringLiteral("shop-staging-17"));
    // The context card's label and the rule in the settings.
    h.settings.setContextRules({ContextRule::suggested()});
    h.serviceAccounts.add(
        {deployer, QStringLiteral("shop-prod-4821"), QStringLiteral("Production deployer")});
    h.serviceAccounts.add({QStringLiteral("reader@shop-prod-4821.iam.gserviceaccount.com"),
                           QStringLiteral("shop-prod-4821"),
                           {}});
    ViewFixtures::loadProjects(h, {{"shop-prod-4821", "Shop Production"},
                                   {"shop-staging-17", "Shop Staging"},
                                   {"data-lake-main", "Data Lake"},
                                   {"project-1", "Project 1"},
                                   {"project-2", "Project 2"},
                                   {"project-3", "Project 3"}});
    h.state.setLastError(AppError::commandFailed(
        1, QStringLiteral("WARNING: Python 3.8 is deprecated.\n"
                          "ERROR: (gcloud.auth.print-identity-token) Reauthentication failed.\n")));
}

// Texts German keeps as they are: a name, abbreviations, and words German
// uses as English does.
const QStringList keptAsTheyAre = {"Corvel",  "ADC",      "CLI",    "gcloud CLI",
                                   "Details", "Region: ", "%1, %2", "%1 %2: %3",
                                   " s",      "Region",   "Zone",   "Orange"};

struct Text {
    QString where;
    QString text;
};

void add(QList<Text> &texts, const QObject *object, const char *what, const QString &text)
{
    if (!text.isEmpty())
        texts.append({QStringLiteral("%1 %2 (%3)")
                          .arg(QLatin1String(object->metaObject()->className()),
                               object->objectName(), QLatin1String(what)),
                      text});
}

// Every text a person or a screen reader can meet below root.
QList<Text> textsOf(QWidget &root)
{
    QList<Text> texts;
    QList<QWidget *> widgets = root.findChildren<QWidget *>();
    widgets.prepend(&root);
    for (QWidget *widget : widgets) {
        for (const char *property :
             {"text", "placeholderText", "title", "prefix", "suffix", "windowTitle", "toolTip",
              "accessibleName", "accessibleDescription"}) {
            if (widget->metaObject()->indexOfProperty(property) >= 0)
                add(texts, widget, property, widget->property(property).toString());
        }
        if (auto *label = qobject_cast<ElidedLabel *>(widget))
            add(texts, widget, "elided text", label->text());
        if (auto *badge = qobject_cast<StatusBadge *>(widget))
            add(texts, widget, "badge", badge->text());
        if (auto *tabs = qobject_cast<QTabWidget *>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                add(texts, widget, "tab", tabs->tabText(i));
        }
        if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            for (int i = 0; i < combo->count(); ++i)
                add(texts, widget, "choice", combo->itemText(i));
        }
        if (auto *view = qobject_cast<QAbstractItemView *>(widget)) {
            const QAbstractItemModel *model = view->model();
            for (int row = 0; model && row < std::min(3, model->rowCount()); ++row) {
                for (int role :
                     {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(Qt::AccessibleTextRole)})
                    add(texts, widget, "row", model->index(row, 0).data(role).toString());
            }
        }
    }
    return texts;
}

// Whether a text is only the user's data and words kept as they are, with no
// other words of ours around them.
bool isDataOrKept(QString text, const QStringList &kept)
{
    static const QRegularExpression markup(QStringLiteral("<[^>]*>"));
    text.remove(markup);
    // Longest first: an id inside an address goes with the address.
    QStringList values = data + kept;
    std::sort(values.begin(), values.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &value : std::as_const(values))
        text.replace(value, QString());
    static const QRegularExpression letters(QStringLiteral("[A-Za-z]{2,}"));
    return !letters.match(text).hasMatch();
}

struct Views {
    explicit Views(StateHarness &h)
        : popup(h.state, clipboard, [] {}), manager(h.state, launchAtLogin),
          menu(popup.findChild<ProjectSwitcherView *>()->contextMenuFor(
              QStringLiteral("shop-prod-4821")))
    {
        ViewFixtures::show(popup);
        ViewFixtures::show(manager);
    }

    QList<Text> texts()
    {
        QList<Text> all = textsOf(popup) + textsOf(manager);
        for (const QAction *action : menu->actions())
            all.append({QStringLiteral("the project's menu"), action->text()});
        return all;
    }

    SecretClipboard clipboard;
    LaunchAtLogin launchAtLogin;
    PopupView popup;
    ManagerWindowView manager;
    std::unique_ptr<QMenu> menu;
};

} // namespace

class tst_Translations : public QObject {
    Q_OBJECT

private slots:
    void theLinguistSourceIsComplete()
    {
        const QList<Entry> entries = readTs();
        QVERIFY2(entries.size() > 100, qPrintable(tsFile));
        static const QRegularExpression argument(QStringLiteral("%\\d"));
        for (const Entry &entry : entries) {
            const QString where = entry.context + QStringLiteral(": ") + entry.source;
            QVERIFY2(entry.finished && !entry.translation.isEmpty(), qPrintable(where));
            // An English "translation" is a text left untranslated.
            QVERIFY2(entry.translation != entry.source || keptAsTheyAre.contains(entry.source),
                     qPrintable(where));
            // The same placeholders, and the same spaces at the ends (texts
            // are put together: "Quota: " + id).
            QStringList sourceArguments, translationArguments;
            for (const auto &match : argument.globalMatch(entry.source))
                sourceArguments.append(match.captured());
            for (const auto &match : argument.globalMatch(entry.translation))
                translationArguments.append(match.captured());
            sourceArguments.sort();
            translationArguments.sort();
            QVERIFY2(sourceArguments == translationArguments, qPrintable(where));
            QCOMPARE(entry.translation.endsWith(u' '), entry.source.endsWith(u' '));
            QCOMPARE(entry.translation.startsWith(u' '), entry.source.startsWith(u' '));
        }
    }

    void thePopupAndTheManagerWindowShowNoEnglish()
    {
        // English first, before the translations are loaded.
        QList<Text> english;
        {
            StateHarness h;
            fill(h);
            Views views(h);
            english = views.texts();
        }
        Translations::install(*qApp);
        QCOMPARE(QCoreApplication::translate("PopupView", "Quit"), QStringLiteral("Beenden"));
        // Qt's own texts too (a field's context menu), where Qt's translations are installed.
        if (QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_de.qm"))
            QCOMPARE(QCoreApplication::translate("QLineEdit", "&Undo"),
                     QStringLiteral("&Rückgängig"));

        StateHarness h;
        fill(h);
        Views views(h);
        const QList<Text> german = views.texts();
        QCOMPARE(german.size(), english.size());

        QStringList untranslated;
        for (qsizetype i = 0; i < english.size(); ++i) {
            const Text &before = english.at(i);
            const Text &after = german.at(i);
            QCOMPARE(after.where, before.where);
            if (after.text != before.text || isDataOrKept(before.text, keptAsTheyAre))
                continue;
            untranslated.append(after.where + QStringLiteral(": ") + after.text);
        }
        QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(QLatin1Char('\n'))));
        QVERIFY(english.size() > 150);
    }
};

int main(int argc, char **argv)
{
    // The user's language, as the desktop session sets it.
    qputenv("LANGUAGE", "de");
    qputenv("LANG", "de_DE.UTF-8");
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    QApplication app(argc, argv);
    tst_Translations test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_Translations.moc"
