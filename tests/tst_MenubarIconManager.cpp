// The status item follows the gcloud context as it changes, whoever changes
// it: a project set from a terminal, impersonation, the display format.
#include "Corvel/DependencyContainer.h"
#include "Corvel/MenubarIconManager.h"
#include "Corvel/StatusItem.h"
#include "support/PrivateSessionBus.h"
#include "support/TempGCloudDir.h"
#include "support/TempPreferences.h"
#include "support/TestStatusNotifierWatcher.h"

#include <QApplication>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QtTest>

#include <memory>

// Fixture that runs the real objects together: each test changes the gcloud configuration or the
// settings store, then checks what reaches the status item. init() builds a new set of objects per
// test and waits until the label reads "first-project", so test bodies can rely on that starting
// state.
class tst_MenubarIconManager : public QObject {
    Q_OBJECT
private:
    // cleanup() leaves this and m_preferences alive. The next init() assigns over them, so the new
    // object exists before the old one is destroyed.
    std::unique_ptr<TempGCloudDir> m_gcloud;
    std::unique_ptr<TempPreferences> m_preferences;
    std::unique_ptr<TestStatusNotifierWatcher> m_panel;
    std::unique_ptr<DependencyContainer> m_container;
    std::unique_ptr<StatusItem> m_item;
    std::unique_ptr<MenubarIconManager> m_manager;

    // QVERIFY2 returns from this helper only: a failing gcloud run is recorded against the current
    // test, but the caller goes on to its next line.
    void setProject(const QString &projectId)
    {
        const TempGCloudDir::Run run = m_gcloud->gcloud({"config", "set", "project", projectId});
        QVERIFY2(run.exitCode == 0, qPrintable(run.stdErr));
    }

    // The label as the panel reads it over the bus.
    QString panelLabel()
    {
        QDBusMessage call = QDBusMessage::createMethodCall(
            m_item->serviceName(), StatusItem::itemObjectPath(),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        call.setArguments(
            {QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("XAyatanaLabel")});
        // The item that must answer lives in this same process. BlockWithGui keeps the event loop
        // running during the wait, whereas a plain blocking call would stop the item from
        // replying.
        const QDBusMessage reply = m_panel->connection().call(call, QDBus::BlockWithGui);
        // An error reply or an empty one holds no QDBusVariant, so the conversions end in an empty
        // string, which a QTRY_COMPARE caller simply polls again.
        return reply.arguments().value(0).value<QDBusVariant>().variant().toString();
    }

private slots:
    void initTestCase()
    {
        // A skip raised in initTestCase() skips every test function of the class.
        if (!PrivateSessionBus::isActive())
            QSKIP(qPrintable(PrivateSessionBus::unavailableReason()));
    }

    void init()
    {
        SKIP_WITHOUT_GCLOUD();
        m_gcloud = std::make_unique<TempGCloudDir>();
        m_preferences = std::make_unique<TempPreferences>();
        // Both variables are set before the container is built, so code and child processes
        // started from here on can see the temporary paths.
        qputenv("CLOUDSDK_CONFIG", m_gcloud->path().toUtf8());
        qputenv("CORVEL_PREFERENCES_FILE", m_preferences->filePath().toUtf8());
        setProject("first-project");

        // The watcher is running before the item starts, because the wait below expects the item
        // to settle on the statusNotifierItem backend.
        m_panel = std::make_unique<TestStatusNotifierWatcher>();
        QVERIFY(m_panel->start());
        m_container = std::make_unique<DependencyContainer>();
        m_item = std::make_unique<StatusItem>();
        m_manager = std::make_unique<MenubarIconManager>(*m_item, m_container->stateManager(),
                                                         m_container->settingsStore());
        m_item->start();
        m_container->start();
        m_manager->update();
        // These waits run the event loop until startup has settled. Without them a test could
        // change the project while the first load was still pending.
        QTRY_COMPARE(m_item->backend(), StatusItem::Backend::statusNotifierItem);
        QTRY_COMPARE(m_item->label(), QStringLiteral("first-project"));
    }

    void cleanup()
    {
        if (m_container)
            m_container->stop();
        // Teardown reverses construction: the manager was handed the item and two objects reached
        // through the container, so it goes before them, and the panel goes last.
        m_manager.reset();
        m_item.reset();
        m_container.reset();
        m_panel.reset();
    }

    void followsAProjectSetFromATerminal()
    {
        QElapsedTimer sinceWrite;
        setProject("second-project");
        // The clock starts once gcloud has exited, so the logged time leaves out gcloud's own run.
        sinceWrite.start();
        QTRY_COMPARE(m_item->label(), QStringLiteral("second-project"));
        qInfo("label followed %lld ms after gcloud exited", sinceWrite.elapsed());
        // No retry here: the tooltip must already match when the label does. The panel's view
        // crosses the bus, so that one is polled.
        QCOMPARE(m_item->toolTip(), QStringLiteral("second-project"));
        QTRY_COMPARE(panelLabel(), QStringLiteral("second-project"));
    }

    void followsImpersonation()
    {
        QCOMPARE(m_item->iconName(), QStringLiteral("corvel"));
        const TempGCloudDir::Run run =
            m_gcloud->gcloud({"config", "set", "auth/impersonate_service_account",
                              "deployer@first-project.iam.gserviceaccount.com"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.stdErr));
        QTRY_COMPARE(m_item->iconName(), QStringLiteral("corvel-impersonating"));

        const TempGCloudDir::Run unset =
            m_gcloud->gcloud({"config", "unset", "auth/impersonate_service_account"});
        QVERIFY2(unset.exitCode == 0, qPrintable(unset.stdErr));
        QTRY_COMPARE(m_item->iconName(), QStringLiteral("corvel"));
    }

    void followsTheDisplayFormat()
    {
        SettingsStore &settings = m_container->settingsStore();
        settings.setMenubarDisplayFormat(MenubarDisplayFormat::iconOnly);
        // Plain QCOMPARE, unlike the gcloud tests: a settings change has to reach the item before
        // the setter returns.
        QCOMPARE(m_item->label(), QString());
        QCOMPARE(m_item->toolTip(), QStringLiteral("Corvel"));

        // No credentialed account here: the account piece stays empty.
        settings.setMenubarDisplayFormat(MenubarDisplayFormat::iconAndProjectAndAccount);
        // The separator stays although nothing follows it. The label carries no leading space,
        // while the titles expected in tst_MenubarTitle do.
        QCOMPARE(m_item->label(), QStringLiteral("first-project | "));
        settings.setMenubarDisplayFormat(MenubarDisplayFormat::iconAndProject);
        QCOMPARE(m_item->label(), QStringLiteral("first-project"));
    }
};

int main(int argc, char **argv)
{
    // The bus is settled before QApplication exists, so no Qt code can connect to the session bus
    // earlier. QTEST_MAIN would leave no place for this call.
    PrivateSessionBus::ensure(argc, argv);
    QApplication app(argc, argv);
    tst_MenubarIconManager test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_MenubarIconManager.moc"
