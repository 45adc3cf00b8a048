/*
 * Checks how SettingsStore turns stored preferences into settings and settings back into stored
 * values: defaults, clamping, values of the wrong type, refused paths and change signals. Tests
 * write through one preferences object or through a store, then open a second one on the same
 * TempPreferences file, so a value passes only if it really reached the file. Each test has its
 * own file and shares no state with the others. The _data slots fill tables of stored and expected
 * values, and the slot of the same name without the suffix runs once for each row.
 */
#include "GCloudStateManager/SettingsStore.h"
#include "support/TempPreferences.h"

#include <QSignalSpy>
#include <QTest>

using OptionalString = std::optional<QString>;
// Makes the enum known to Qt's meta-type system, through which addColumn() and QFETCH pass the
// "expected" column.
Q_DECLARE_METATYPE(MenubarDisplayFormat)

class tst_SettingsStore : public QObject {
    Q_OBJECT
private slots:
    void displayFormatValues();
    void freshPreferencesGiveTheDefaults();
    void storedDisplayFormatLoads_data();
    void storedDisplayFormatLoads();
    void storedIntervalLoadsClamped_data();
    void storedIntervalLoadsClamped();
    void otherValuesOfTheWrongTypeLoadAsDefaults();
    void assignmentsAreReadBackAfterARestart();
    void intervalIsStoredUnclampedAndClampedOnLoad();
    void gcloudPathNoneRemovesTheKeyAndEmptyStaysEmpty();
    void relativeGcloudPathIsRefusedWithAReason_data();
    void relativeGcloudPathIsRefusedWithAReason();
    void storedClipboardDelayLoads_data();
    void storedClipboardDelayLoads();
    void equalAssignmentWritesButDoesNotSignal();
    void rulesTemplateAndNotificationsAreReadBackAfterARestart();
    void unreadableRulesLoadAsNone_data();
    void unreadableRulesLoadAsNone();
};

void tst_SettingsStore::displayFormatValues()
{
    // The order counts as well as the contents. A new format has to be added at the same position
    // here and in the two string lists below.
    const QList<MenubarDisplayFormat> all = MenubarDisplayFormats::allCases();
    QCOMPARE(all, (QList{MenubarDisplayFormat::iconOnly, MenubarDisplayFormat::iconAndProject,
                         MenubarDisplayFormat::iconAndProjectAndAccount,
                         MenubarDisplayFormat::iconAndConfiguration,
                         MenubarDisplayFormat::iconAndConfigurationAndProject,
                         MenubarDisplayFormat::custom}));
    // These strings are what the preferences file holds. Changing one would make a setting saved
    // under the old string load as the default.
    const QStringList raw{"icon_only",
                          "icon_and_project",
                          "icon_and_project_and_account",
                          "icon_and_configuration",
                          "icon_and_configuration_and_project",
                          "custom"};
    const QStringList labels{"Icon only",
                             "Icon + Project",
                             "Icon + Project + Account",
                             "Icon + Configuration",
                             "Icon + Configuration + Project",
                             "Custom template"};
    // Walks the three lists by a shared index, which is in range only because the comparison above
    // has already fixed the length and order of all. Each case must survive the round trip to its
    // raw value and back.
    for (qsizetype i = 0; i < all.size(); ++i) {
        QCOMPARE(MenubarDisplayFormats::rawValue(all[i]), raw[i]);
        QCOMPARE(MenubarDisplayFormats::label(all[i]), labels[i]);
        QCOMPARE(MenubarDisplayFormats::fromRawValue(raw[i]), all[i]);
    }
    // Matching is exact: neither a difference in case nor a trailing space is forgiven.
    QCOMPARE(MenubarDisplayFormats::fromRawValue(QStringLiteral("Icon_Only")), std::nullopt);
    QCOMPARE(MenubarDisplayFormats::fromRawValue(QStringLiteral("icon_only ")), std::nullopt);
}

void tst_SettingsStore::freshPreferencesGiveTheDefaults()
{
    TempPreferences file;
    auto preferences = file.open();
    // The store is const because only what the constructor loaded is of interest; no setter may
    // run before the check that no file was created.
    const SettingsStore store(*preferences);
    QCOMPARE(store.launchAtLogin(), false);
    QCOMPARE(store.menubarDisplayFormat(), MenubarDisplayFormat::iconAndProject);
    QCOMPARE(store.gcloudPathOverride(), std::nullopt);
    QCOMPARE(store.refreshIntervalMinutes(), 5);
    QCOMPARE(store.clipboardClearSeconds(), 30);
    QCOMPARE(store.gcloudTimeLimitSeconds(), 60);
    QCOMPARE(store.labelTemplate(), "{configuration}:{project}");
    QCOMPARE(store.contextRules(), QList<ContextRule>{});
    for (NotificationKind kind : NotificationKinds::allCases)
        QVERIFY(store.notifies(kind));
    // Loading writes nothing.
    QVERIFY(!QFile::exists(file.filePath()));
}

void tst_SettingsStore::storedDisplayFormatLoads_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<MenubarDisplayFormat>("expected");
    QTest::newRow("icon_only") << QVariant("icon_only") << MenubarDisplayFormat::iconOnly;
    QTest::newRow("icon_and_project_and_account") << QVariant("icon_and_project_and_account")
                                                  << MenubarDisplayFormat::iconAndProjectAndAccount;
    // Text that matches no case gives iconAndProject, the same value as with no key at all. The
    // two rows above therefore expect other formats, so that a load that ignored the key would
    // fail.
    QTest::newRow("other case") << QVariant("ICON_ONLY") << MenubarDisplayFormat::iconAndProject;
    QTest::newRow("padded") << QVariant(" icon_only") << MenubarDisplayFormat::iconAndProject;
    QTest::newRow("empty") << QVariant("") << MenubarDisplayFormat::iconAndProject;
    // The right text inside the wrong type does not count: a list holding one valid string is not
    // unwrapped, and bytes are not converted to text.
    QTest::newRow("array, not a string")
        << QVariant(QStringList{"icon_only"}) << MenubarDisplayFormat::iconAndProject;
    QTest::newRow("data, not a string")
        << QVariant(QByteArray("icon_only")) << MenubarDisplayFormat::iconAndProject;
}

void tst_SettingsStore::storedDisplayFormatLoads()
{
    QFETCH(QVariant, stored);
    QFETCH(MenubarDisplayFormat, expected);
    TempPreferences file;
    // The writer lives only for this statement. The store then loads through a separate object, so
    // the value has to come from the file.
    file.open()->setObject(SettingsStore::displayFormatKey, stored);
    auto preferences = file.open();
    QCOMPARE(SettingsStore(*preferences).menubarDisplayFormat(), expected);
}

// The two numbers: the refresh interval in minutes, the gcloud time limit in seconds.
void tst_SettingsStore::storedIntervalLoadsClamped_data()
{
    // The key column lets one table serve two settings that follow the same rule with different
    // limits.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<qint64>("expected");
    // The limits are 1 to 60, but 0 stands for "not set" and gives the default instead of the
    // lower limit: 0 becomes 5, while -3 is raised to 1 and 61 is cut to 60.
    for (const auto &[stored, expected] : QList<std::pair<qint64, qint64>>{
             {0, 5}, {-3, 1}, {1, 1}, {2, 2}, {60, 60}, {61, 60}, {1000, 60}})
        QTest::addRow("interval %lld", stored)
            << SettingsStore::refreshIntervalKey << QVariant(stored) << expected;
    // Not a number: reads as 0, which means 5.
    QTest::newRow("interval string")
        << SettingsStore::refreshIntervalKey << QVariant("10") << qint64(5);
    QTest::newRow("interval array")
        << SettingsStore::refreshIntervalKey << QVariant(QStringList{"10"}) << qint64(5);
    // The same rule with limits 10 to 600 and default 60: 0 becomes 60, -5 and 9 are raised to 10,
    // and 601 is cut to 600.
    for (const auto &[stored, expected] : QList<std::pair<qint64, qint64>>{
             {0, 60}, {-5, 10}, {9, 10}, {10, 10}, {45, 45}, {600, 600}, {601, 600}})
        QTest::addRow("time limit %lld", stored)
            << SettingsStore::gcloudTimeLimitKey << QVariant(stored) << expected;
    // The text "30" would be within the limits as a number, so getting 60 shows that strings are
    // not parsed.
    QTest::newRow("time limit string")
        << SettingsStore::gcloudTimeLimitKey << QVariant("30") << qint64(60);
}

void tst_SettingsStore::storedIntervalLoadsClamped()
{
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(qint64, expected);
    TempPreferences file;
    file.open()->setObject(key, stored);
    auto preferences = file.open();
    const SettingsStore store(*preferences);
    // The key decides which getter is read. Any key other than the interval's falls through to the
    // time limit, so rows for a third setting would need their own branch.
    QCOMPARE(key == SettingsStore::refreshIntervalKey ? store.refreshIntervalMinutes()
                                                      : store.gcloudTimeLimitSeconds(),
             expected);
}

void tst_SettingsStore::otherValuesOfTheWrongTypeLoadAsDefaults()
{
    TempPreferences file;
    {
        // The inner block destroys the writer before the file is opened for loading.
        auto writer = file.open();
        // The text "true" is not taken for a bool, and the number 42 below is not turned into the
        // path "42"; both settings fall back to their defaults.
        writer->setObject(SettingsStore::launchAtLoginKey, QStringLiteral("true"));
        writer->setObject(SettingsStore::gcloudPathKey, 42);
    }
    auto preferences = file.open();
    const SettingsStore store(*preferences);
    QCOMPARE(store.launchAtLogin(), false);
    QCOMPARE(store.gcloudPathOverride(), std::nullopt);
}

void tst_SettingsStore::assignmentsAreReadBackAfterARestart()
{
    TempPreferences file;
    auto preferences = file.open();
    SettingsStore store(*preferences);
    // Plays a restart: opens the file anew and builds a second store on it while the first is
    // still alive. The store is a QObject and cannot be moved, hence the pointer. The preferences
    // come first in the pair because members are destroyed in reverse order, so the store goes
    // before the object it was built on.
    const auto reloaded = [&] {
        auto fresh = file.open();
        auto copy = std::make_unique<SettingsStore>(*fresh);
        return std::make_pair(std::move(fresh), std::move(copy));
    };

    store.setLaunchAtLogin(true);
    QCOMPARE(reloaded().second->launchAtLogin(), true);
    store.setMenubarDisplayFormat(MenubarDisplayFormat::iconAndProjectAndAccount);
    QCOMPARE(reloaded().second->menubarDisplayFormat(),
             MenubarDisplayFormat::iconAndProjectAndAccount);
    // The trailing space is deliberate: the path has to come back exactly as given, not trimmed.
    QVERIFY(store.setGcloudPathOverride(QStringLiteral("/opt/google-cloud-sdk/bin/gcloud ")));
    QCOMPARE(reloaded().second->gcloudPathOverride(),
             QStringLiteral("/opt/google-cloud-sdk/bin/gcloud "));
    store.setRefreshIntervalMinutes(15);
    QCOMPARE(reloaded().second->refreshIntervalMinutes(), 15);
    // 0 differs from the default of 30, so this fails if 0 is taken for a missing value on
    // loading.
    store.setClipboardClearSeconds(0);
    QCOMPARE(reloaded().second->clipboardClearSeconds(), 0);
    store.setClipboardClearSeconds(45);
    QCOMPARE(reloaded().second->clipboardClearSeconds(), 45);
    store.setGcloudTimeLimitSeconds(120);
    QCOMPARE(reloaded().second->gcloudTimeLimitSeconds(), 120);
    // Going back to the default must store an explicit false. The loaded value alone could not
    // show this, since a missing key also reads as false; the stored text can.
    store.setLaunchAtLogin(false);
    QCOMPARE(reloaded().second->launchAtLogin(), false);
    QCOMPARE(file.storedText(SettingsStore::launchAtLoginKey), QStringLiteral("bool:false"));
}

void tst_SettingsStore::intervalIsStoredUnclampedAndClampedOnLoad()
{
    TempPreferences file;
    auto preferences = file.open();
    SettingsStore store(*preferences);
    // 90 is above the upper limit of 60. The setter keeps it both in memory and in the file, and
    // only the next load cuts it to 60, so the running store and a restarted one disagree until
    // then.
    store.setRefreshIntervalMinutes(90);
    QCOMPARE(store.refreshIntervalMinutes(), 90);
    QCOMPARE(file.open()->integerForKey(SettingsStore::refreshIntervalKey), 90);
    auto fresh = file.open();
    QCOMPARE(SettingsStore(*fresh).refreshIntervalMinutes(), 60);
}

void tst_SettingsStore::gcloudPathNoneRemovesTheKeyAndEmptyStaysEmpty()
{
    TempPreferences file;
    auto preferences = file.open();
    SettingsStore store(*preferences);
    // A null QString still counts as a path that was given, so it passes the check for a full path
    // and is stored as an empty string.
    QVERIFY(store.setGcloudPathOverride(QString()));
    QCOMPARE(file.open()->stringForKey(SettingsStore::gcloudPathKey), QString());
    {
        auto fresh = file.open();
        const auto loaded = SettingsStore(*fresh).gcloudPathOverride();
        // This is the check that tells an empty path from no path. Comparing the strings would not
        // do, because a null and an empty QString are equal.
        QVERIFY(loaded.has_value());
        QCOMPARE(*loaded, QString());
    }
    // Only nullopt stands for "no override", and it removes the key instead of storing an empty
    // value.
    store.setGcloudPathOverride(std::nullopt);
    QVERIFY(!file.contains(SettingsStore::gcloudPathKey));
    auto fresh = file.open();
    QCOMPARE(SettingsStore(*fresh).gcloudPathOverride(), std::nullopt);
}

void tst_SettingsStore::relativeGcloudPathIsRefusedWithAReason_data()
{
    QTest::addColumn<QString>("path");
    // Each would name a different file depending on where Corvel was started.
    QTest::newRow("bare name") << "gcloud";
    QTest::newRow("dot slash") << "./bin/gcloud";
    QTest::newRow("tilde, which is not expanded") << "~/google-cloud-sdk/bin/gcloud";
    // The path is judged as given: with the space in front, its first character is not "/".
    QTest::newRow("leading space") << " /usr/bin/gcloud";
    QTest::newRow("a single space") << " ";
    // Qt itself treats paths starting with a colon as absolute, so a check built on
    // QDir::isAbsolutePath() would let this one through.
    QTest::newRow("a Qt resource path") << ":/gcloud";
}

void tst_SettingsStore::relativeGcloudPathIsRefusedWithAReason()
{
    QFETCH(QString, path);
    TempPreferences file;
    auto preferences = file.open();
    SettingsStore store(*preferences);
    // A valid path is set first so that the refusal has something to leave untouched. The spy is
    // created afterwards and therefore counts only what the refused call emits.
    QVERIFY(store.setGcloudPathOverride(QStringLiteral("/usr/bin/gcloud")));
    QSignalSpy changed(&store, &SettingsStoring::gcloudPathOverrideChanged);

    const std::expected<void, AppError> refused = store.setGcloudPathOverride(path);
    QVERIFY(!refused);
    QCOMPARE(refused.error().errorDescription(),
             QStringLiteral("The gcloud path must be a full path, starting with \"/\"."));
    // The check on its own must give the same result as the setter, including the error, so that a
    // caller can test a path without assigning it.
    QCOMPARE(SettingsStoring::checkGcloudPath(path), refused);
    // Nothing changed, in memory or in the file.
    QCOMPARE(store.gcloudPathOverride(), QStringLiteral("/usr/bin/gcloud"));
    QCOMPARE(file.storedText(SettingsStore::gcloudPathKey),
             QStringLiteral("string:/usr/bin/gcloud"));
    QCOMPARE(changed.count(), 0);
}

void tst_SettingsStore::storedClipboardDelayLoads_data()
{
    // The limits are 0 to 600. Negative values are raised to 0, so -5 means the same as 0, and 601
    // is cut to 600.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<qint64>("expected");
    // Unlike the interval, 0 is a value of its own here: keep the token.
    for (const auto &[stored, expected] : QList<std::pair<qint64, qint64>>{
             {0, 0}, {1, 1}, {30, 30}, {600, 600}, {601, 600}, {-5, 0}})
        QTest::addRow("%lld", stored) << QVariant(stored) << expected;
    // The invalid QVariant tells the test to write no key at all. Because 0 has a meaning here,
    // missing and wrongly typed values cannot be treated as 0 and must give 30.
    QTest::newRow("missing") << QVariant() << qint64(30);
    QTest::newRow("string") << QVariant("10") << qint64(30);
    QTest::newRow("array") << QVariant(QStringList{"10"}) << qint64(30);
}

void tst_SettingsStore::storedClipboardDelayLoads()
{
    QFETCH(QVariant, stored);
    QFETCH(qint64, expected);
    TempPreferences file;
    if (stored.isValid())
        file.open()->setObject(SettingsStore::clipboardClearKey, stored);
    auto preferences = file.open();
    QCOMPARE(SettingsStore(*preferences).clipboardClearSeconds(), expected);
}

void tst_SettingsStore::equalAssignmentWritesButDoesNotSignal()
{
    TempPreferences file;
    auto preferences = file.open();
    SettingsStore store(*preferences);
    // The signals belong to the SettingsStoring interface, and the spies are connected before the
    // first assignment so that no emission is missed.
    QSignalSpy launch(&store, &SettingsStoring::launchAtLoginChanged);
    QSignalSpy format(&store, &SettingsStoring::menubarDisplayFormatChanged);
    QSignalSpy path(&store, &SettingsStoring::gcloudPathOverrideChanged);
    QSignalSpy interval(&store, &SettingsStoring::refreshIntervalMinutesChanged);
    QSignalSpy clearing(&store, &SettingsStoring::clipboardClearSecondsChanged);

    // Each default assigned again: nothing changes, yet every key is written.
    store.setLaunchAtLogin(false);
    store.setMenubarDisplayFormat(MenubarDisplayFormat::iconAndProject);
    store.setGcloudPathOverride(std::nullopt);
    store.setRefreshIntervalMinutes(5);
    store.setClipboardClearSeconds(30);
    // None of these keys was in the file before, so finding the default values there proves that
    // an equal assignment is still written.
    QCOMPARE(file.storedText(SettingsStore::clipboardClearKey), QStringLiteral("integer:30"));
    QCOMPARE(file.storedText(SettingsStore::launchAtLoginKey), QStringLiteral("bool:false"));
    QCOMPARE(file.storedText(SettingsStore::displayFormatKey),
             QStringLiteral("string:icon_and_project"));
    QCOMPARE(file.storedText(SettingsStore::refreshIntervalKey), QStringLiteral("integer:5"));
    // Counts cannot be negative, so a sum of 0 means that none of the five signals was emitted.
    QCOMPARE(launch.count() + format.count() + path.count() + interval.count() + clearing.count(),
             0);

    // Now every value differs from the current one, and each setter must emit its own signal
    // exactly once.
    store.setLaunchAtLogin(true);
    store.setMenubarDisplayFormat(MenubarDisplayFormat::iconOnly);
    store.setGcloudPathOverride(QStringLiteral("/usr/bin/gcloud"));
    store.setRefreshIntervalMinutes(30);
    store.setClipboardClearSeconds(0);
    QCOMPARE(launch.count(), 1);
    QCOMPARE(format.count(), 1);
    QCOMPARE(path.count(), 1);
    QCOMPARE(interval.count(), 1);
    QCOMPARE(clearing.count(), 1);

    // Removed behind the store's back, the key comes back with the next equal assignment.
    file.removeKey(SettingsStore::launchAtLoginKey);
    // The store still holds true in memory, so it emits nothing, yet it writes without comparing
    // first. That is what brings back a key lost from the file.
    store.setLaunchAtLogin(true);
    QCOMPARE(file.storedText(SettingsStore::launchAtLoginKey), QStringLiteral("bool:true"));
    QCOMPARE(launch.count(), 1);
    // An empty path is a different value from no path.
    store.setGcloudPathOverride(QString());
    QCOMPARE(path.count(), 2);
}

void tst_SettingsStore::rulesTemplateAndNotificationsAreReadBackAfterARestart()
{
    TempPreferences file;
    auto preferences = file.open();
    SettingsStore store(*preferences);
    QSignalSpy rulesChanged(&store, &SettingsStoring::contextRulesChanged);
    QSignalSpy notificationsChanged(&store, &SettingsStoring::notificationsChanged);
    // Two rules with different contents, so that a lost field or a changed order shows up in the
    // comparison after reloading.
    const QList<ContextRule> rules{
        ContextRule::suggested(),
        ContextRule{.target = ContextRule::Target::configuration,
                    .pattern = "staging",
                    .color = RuleColor::yellow,
                    .label = "STG",
                    .confirmSwitch = false},
    };
    // The second, equal assignment must not signal again, which is why the count below is 1.
    store.setContextRules(rules);
    store.setContextRules(rules);
    QCOMPARE(rulesChanged.count(), 1);
    store.setLabelTemplate("{rule} {project}");
    // All notifications start switched on. Switching this one off is a change, while setting
    // signInCompleted to true is not, so the two calls give one signal.
    store.setNotifies(NotificationKind::guardedContextEntered, false);
    store.setNotifies(NotificationKind::signInCompleted, true);
    QCOMPARE(notificationsChanged.count(), 1);

    auto fresh = file.open();
    const SettingsStore restarted(*fresh);
    QCOMPARE(restarted.contextRules(), rules);
    QCOMPARE(restarted.labelTemplate(), "{rule} {project}");
    // refreshFailed was never assigned; it must stay on although another kind was switched off and
    // saved.
    QVERIFY(restarted.notifies(NotificationKind::refreshFailed));
    QVERIFY(!restarted.notifies(NotificationKind::guardedContextEntered));
    QVERIFY(restarted.notifies(NotificationKind::signInCompleted));
    // The rules are stored as JSON, order kept.
    QCOMPARE(fresh->dataForKey(SettingsStore::contextRulesKey), ContextRule::encode(rules));

    // No rules is an empty list, not a missing key.
    store.setContextRules({});
    auto emptied = file.open();
    QCOMPARE(emptied->dataForKey(SettingsStore::contextRulesKey), QByteArray("[]"));
}

void tst_SettingsStore::unreadableRulesLoadAsNone_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("not JSON") << QVariant(QByteArray("[{"));
    QTest::newRow("an object, not an array") << QVariant(QByteArray("{}"));
    // The first rule is well formed and only the colour of the second is unknown. The result is
    // still an empty list and not a list of one: a single unreadable rule discards them all.
    QTest::newRow("one rule of two unreadable")
        << QVariant(QByteArray(R"([{"target":"project","pattern":"*prod*","color":"red"},)"
                               R"({"target":"project","pattern":"x","color":"mauve"}])"));
    QTest::newRow("a string, not data") << QVariant(QStringLiteral("[]"));
    QTest::newRow("a number") << QVariant(3);
}

void tst_SettingsStore::unreadableRulesLoadAsNone()
{
    QFETCH(QVariant, stored);
    TempPreferences file;
    file.open()->setObject(SettingsStore::contextRulesKey, stored);
    auto preferences = file.open();
    QCOMPARE(SettingsStore(*preferences).contextRules(), QList<ContextRule>{});
    // Hand-written garbage, bypassing the type tags, too.
    file.writeRaw(SettingsStore::contextRulesKey, QStringLiteral("rules!"));
    // Opened again after the raw write, so that this load starts from the damaged file.
    auto damaged = file.open();
    QCOMPARE(SettingsStore(*damaged).contextRules(), QList<ContextRule>{});
}

// Runs with a QCoreApplication, so the test needs no display. The generated moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_SettingsStore)
#include "tst_SettingsStore.moc"
