// The status item follows the gcloud context as it changes, whoever changes
// it: a project set from a terminal, impersonation, the display format; it
// wears the colour and label of the context rule that applies, read over
// D-Bus as a panel reads it, and says so in a notification when a terminal
// switches into it; a failed background refresh shows as NeedsAttention
// until one succeeds. The real gcloud changes the context from outside; the
// stand-in answers Corvel's own project listing.
#include "Corvel/ContextNotifier.h"
#include "Corvel/DependencyContainer.h"
#include "Corvel/MenubarIconManager.h"
#include "Desktop/StatusItem.h"
#include "support/AwaitTask.h"
#include "support/PrivateSessionBus.h"
#include "support/TempGCloudDir.h"
#include "support/TempPreferences.h"
#include "support/TestNotificationServer.h"
#include "support/TestStatusNotifierWatcher.h"

#include <QApplication>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <memory>

// The wall clock, with a minute of waiting as long as the test says.
class QuickWaitClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
    std::chrono::milliseconds lengthOfWait(std::chrono::milliseconds length) const override
    {
        return length * minuteLength.count() /
               std::chrono::milliseconds(std::chrono::minutes(1)).count();
    }
    std::chrono::milliseconds minuteLength = std::chrono::minutes(1);
};

class tst_MenubarIconManager : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TempGCloudDir> m_gcloud;
    std::unique_ptr<TempPreferences> m_preferences;
    std::unique_ptr<TestStatusNotifierWatcher> m_panel;
    QuickWaitClock m_clock;
    std::unique_ptr<DependencyContainer> m_container;
    std::unique_ptr<StatusItem> m_item;
    std::unique_ptr<MenubarIconManager> m_manager;
    std::unique_ptr<ContextNotifier> m_notifier;
    std::unique_ptr<TestNotificationServer> m_notifications;
    QTemporaryDir m_scratch;

    // While this file exists, the stand-in's project listing fails.
    QString failureFlag() const { return m_scratch.filePath(QStringLiteral("network-down")); }

    // QVERIFY2 returns from this helper only: a failing gcloud run is recorded against the current
    // test, but the caller goes on to its next line.
    void setProject(const QString &projectId)
    {
        const TempGCloudDir::Run run = m_gcloud->gcloud({"config", "set", "project", projectId});
        QVERIFY2(run.exitCode == 0, qPrintable(run.stdErr));
    }

    void gcloud(const QStringList &arguments)
    {
        const TempGCloudDir::Run run = m_gcloud->gcloud(arguments);
        QVERIFY2(run.exitCode == 0, qPrintable(run.stdErr));
    }

    // A property of the item as the panel reads it over the bus.
    QVariant panelProperty(const QString &name)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(
            TestStatusNotifierWatcher::itemOfThisProcess(), StatusItem::itemObjectPath(),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        call.setArguments({QStringLiteral("org.kde.StatusNotifierItem"), name});
        const QDBusMessage reply = m_panel->connection().call(call, QDBus::BlockWithGui);
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }
    QString panelLabel() { return panelProperty(QStringLiteral("XAyatanaLabel")).toString(); }
    SniToolTip panelToolTip()
    {
        return qdbus_cast<SniToolTip>(panelProperty(QStringLiteral("ToolTip")));
    }
    // The colour in the body of the cloud in the largest pixmap.
    QColor panelIconColour()
    {
        const auto pixmaps = qdbus_cast<SniPixmapList>(panelProperty(QStringLiteral("IconPixmap")));
        const SniPixmap &large = pixmaps.last();
        const int offset = ((large.height * 2 / 3) * large.width + large.width / 2) * 4;
        return QColor::fromRgba(qFromBigEndian<quint32>(large.argb.constData() + offset));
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
        m_clock.minuteLength = std::chrono::minutes(1);
        SKIP_WITHOUT_GCLOUD();
        m_gcloud = std::make_unique<TempGCloudDir>();
        m_preferences = std::make_unique<TempPreferences>();
        qputenv("CLOUDSDK_CONFIG", m_gcloud->path().toUtf8());
        qputenv("CORVEL_PREFERENCES_FILE", m_preferences->filePath().toUtf8());
        setProject("first-project");
        // Corvel's own gcloud is the stand-in: it lists a project, or fails
        // while the flag is there, at once and without the network.
        const QString scenario = m_scratch.filePath(QStringLiteral("scenario"));
        QFile file(scenario);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            "if [ \"$2\" = print-access-token ] && [ -e \"$CORVEL_TEST_FAILURE_FLAG.reauth\" ]; "
            "then\n"
            "  err 'ERROR: (gcloud.auth.print-access-token) There was a problem "
            "reauthenticating while refreshing your current auth tokens: reauth is "
            "required.'; exit 1\n"
            "fi\n"
            "if [ -e \"$CORVEL_TEST_FAILURE_FLAG\" ]; then\n"
            "  err 'ERROR: (gcloud.projects.list) network is unreachable'; exit 1\n"
            "fi\n"
            "out '[{\"projectId\": \"first-project\", \"name\": \"First\"}]'\n");
        file.close();
        qputenv("FAKE_GCLOUD_SCENARIO", scenario.toUtf8());
        qputenv("CORVEL_TEST_FAILURE_FLAG", failureFlag().toUtf8());
        // The credential checks keep their findings here, not in the user's cache.
        qputenv("XDG_CACHE_HOME", m_scratch.filePath(QStringLiteral("cache")).toUtf8());
        m_preferences->open()->setObject(SettingsStore::gcloudPathKey,
                                         QStringLiteral(CORVEL_FIXTURES_DIR "/fake-gcloud"));
        m_notifications = std::make_unique<TestNotificationServer>();
        QVERIFY(m_notifications->start());

        m_panel = std::make_unique<TestStatusNotifierWatcher>();
        QVERIFY(m_panel->start());
        m_container = std::make_unique<DependencyContainer>(m_clock);
        m_item = std::make_unique<StatusItem>();
        m_manager = std::make_unique<MenubarIconManager>(*m_item, m_container->stateManager(),
                                                         m_container->settingsStore());
        m_notifier = std::make_unique<ContextNotifier>(m_container->stateManager(),
                                                       m_container->settingsStore());
        m_item->start();
        m_container->start();
        m_manager->update();
        QTRY_COMPARE(m_item->backend(), StatusItem::Backend::statusNotifierItem);
        QTRY_COMPARE(m_item->label(), QStringLiteral("first-project"));
    }

    void cleanup()
    {
        if (m_container)
            m_container->stop();
        m_notifier.reset();
        m_manager.reset();
        m_item.reset();
        m_container.reset();
        m_panel.reset();
        m_notifications.reset();
        for (const char *name :
             {"FAKE_GCLOUD_SCENARIO", "CORVEL_TEST_FAILURE_FLAG", "XDG_CACHE_HOME"})
            qunsetenv(name);
        QFile::remove(failureFlag());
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
        QCOMPARE(m_item->label(), QString());
        // The tooltip still names the context.
        QCOMPARE(m_item->toolTip(), QStringLiteral("first-project"));

        // No credentialed account here: the account piece stays empty.
        settings.setMenubarDisplayFormat(MenubarDisplayFormat::iconAndProjectAndAccount);
        QCOMPARE(m_item->label(), QStringLiteral("first-project | "));
        settings.setMenubarDisplayFormat(MenubarDisplayFormat::iconAndProject);
        QCOMPARE(m_item->label(), QStringLiteral("first-project"));
    }

    void aRuleShowsAsAPanelReadsItAndAnOutsideSwitchIntoItIsTold()
    {
        // Unguarded: the outlined icon by name, the project, no reason.
        QCOMPARE(panelProperty("IconName").toString(), QStringLiteral("corvel"));
        QCOMPARE(panelLabel(), QStringLiteral("first-project"));
        QCOMPARE(panelToolTip().title, QStringLiteral("first-project"));
        QCOMPARE(panelToolTip().description, QString());
        const QColor plain = panelIconColour();

        // Another configuration, made without activating it: nothing changes.
        gcloud({"config", "configurations", "create", "prod", "--no-activate"});
        gcloud({"config", "set", "project", "acme-prod", "--configuration", "prod"});
        m_container->settingsStore().setContextRules({ContextRule::suggested()});
        QCOMPARE(panelLabel(), QStringLiteral("first-project"));

        // A terminal activates it: the item wears the rule, a notification says so.
        QElapsedTimer sinceActivate;
        gcloud({"config", "configurations", "activate", "prod"});
        sinceActivate.start();
        QTRY_COMPARE(panelLabel(), QStringLiteral("PROD acme-prod"));
        qInfo("guarded label %lld ms after gcloud exited", sinceActivate.elapsed());
        QCOMPARE(panelProperty("IconName").toString(), QStringLiteral("corvel-red"));
        QCOMPARE(panelIconColour(), QColor(0xf6, 0x61, 0x51));
        QVERIFY(plain != panelIconColour());
        QCOMPARE(panelToolTip().title, QStringLiteral("PROD acme-prod"));
        QCOMPARE(panelToolTip().description,
                 QStringLiteral("Project acme-prod matches the rule *prod*"));
        QTRY_COMPARE(m_notifications->shown().size(), 1);
        const TestNotificationServer::Notification shown = m_notifications->shown().first();
        QCOMPARE(shown.summary, QStringLiteral("gcloud is now in PROD"));
        QCOMPARE(shown.body, QStringLiteral("Changed outside Corvel: configuration prod, project "
                                            "acme-prod. Project acme-prod matches *prod*."));

        // Back in an unguarded one: the plain icon, no new notification.
        gcloud({"config", "configurations", "activate", "default"});
        QTRY_COMPARE(panelLabel(), QStringLiteral("first-project"));
        QCOMPARE(panelProperty("IconName").toString(), QStringLiteral("corvel"));
        QCOMPARE(panelIconColour(), plain);
        QTest::qWait(200);
        QCOMPARE(m_notifications->shown().size(), 1);
    }

    // The project list is fetched at most every five minutes, so the quick
    // periodic refresh here fails where every refresh reads: a configuration
    // file gcloud cannot read either (it is not UTF-8).
    void aFailedBackgroundRefreshNeedsAttentionUntilOneSucceeds()
    {
        AuthStateManager &state = m_container->stateManager();
        QCOMPARE(panelProperty("Status").toString(), QStringLiteral("Active"));
        m_clock.minuteLength = std::chrono::milliseconds(100);
        m_container->settingsStore().setRefreshIntervalMinutes(1);
        m_container->stop();
        QSignalSpy loading(&state, &AuthStateManager::isLoadingChanged);
        m_container->start();
        // The reload that start() queues ends first: it is not a background one.
        QTRY_VERIFY(loading.count() >= 2 && !state.isLoading());

        m_gcloud->writeConfiguration("broken", "[core]\nproject = caf\xe9\n");
        QTRY_COMPARE_WITH_TIMEOUT(panelProperty("Status").toString(),
                                  QStringLiteral("NeedsAttention"), 10000);
        QCOMPARE(panelProperty("AttentionIconName").toString(), QStringLiteral("corvel-attention"));
        QCOMPARE(panelToolTip().title, QStringLiteral("first-project"));
        const QString failure = state.lastRefreshError()->errorDescription();
        QVERIFY2(failure.contains(QStringLiteral("config_broken")), qPrintable(failure));
        QCOMPARE(panelToolTip().description, QStringLiteral("The last refresh failed: ") + failure);
        QTRY_COMPARE(m_notifications->shown().size(), 1);
        QCOMPARE(m_notifications->shown().first().summary,
                 QStringLiteral("Corvel could not refresh the gcloud context"));
        QCOMPARE(m_notifications->shown().first().body, failure);

        QVERIFY(QFile::remove(m_gcloud->filePath("configurations/config_broken")));
        QTRY_COMPARE_WITH_TIMEOUT(panelProperty("Status").toString(), QStringLiteral("Active"),
                                  10000);
        QCOMPARE(panelToolTip().description, QString());
        // The news of the failure is withdrawn with it.
        QTRY_COMPARE(m_notifications->closed(), QList<uint>{m_notifications->shown().first().id});
        QCOMPARE(m_notifications->shown().size(), 1);
    }

    // The first refresh at start can fail too (gcloud cannot list the
    // projects): the item says so from the start, without a notification,
    // since a start is no background work the user did not see begin.
    void aFailedFirstRefreshNeedsAttention()
    {
        cleanup();
        QFile flag(failureFlag());
        QVERIFY(flag.open(QIODevice::WriteOnly));
        flag.close();
        // Signed in: without an account gcloud's refusal to list is no failure.
        qputenv("CLOUDSDK_CORE_ACCOUNT", "me@example.com");
        init();
        qunsetenv("CLOUDSDK_CORE_ACCOUNT");
        QTRY_COMPARE_WITH_TIMEOUT(panelProperty("Status").toString(),
                                  QStringLiteral("NeedsAttention"), 10000);
        QVERIFY(panelToolTip().description.contains(QStringLiteral("network is unreachable")));
        QCOMPARE(m_notifications->shown().size(), 0);
    }

    // A check that finds gcloud's credentials need a new sign-in: the item
    // asks for attention with one line, a notification offers "Sign in"; once
    // a check finds them working again, both go.
    void aNeededSignInNeedsAttentionUntilItIsDone()
    {
        cleanup();
        QFile flag(failureFlag() + QStringLiteral(".reauth"));
        QVERIFY(flag.open(QIODevice::WriteOnly));
        flag.close();
        qputenv("CLOUDSDK_CORE_ACCOUNT", "me@example.com");
        init();
        qunsetenv("CLOUDSDK_CORE_ACCOUNT");
        m_container->stateManager().startCheckingCredentials();
        QTRY_COMPARE_WITH_TIMEOUT(panelProperty("Status").toString(),
                                  QStringLiteral("NeedsAttention"), 10000);
        QCOMPARE(panelToolTip().description, QStringLiteral("gcloud needs a new sign-in"));
        QTRY_COMPARE(m_notifications->shown().size(), 1);
        QCOMPARE(m_notifications->shown().first().summary,
                 QStringLiteral("gcloud needs a new sign-in"));
        QVERIFY(m_notifications->shown().first().actions.contains(QStringLiteral("Sign in")));

        QFile::remove(flag.fileName());
        awaitTask(m_container->stateManager().checkCredentials(), realGCloudLimit);
        QTRY_COMPARE(panelProperty("Status").toString(), QStringLiteral("Active"));
        QCOMPARE(panelToolTip().description, QString());
        QTRY_COMPARE(m_notifications->closed(), QList<uint>{m_notifications->shown().first().id});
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
