// The four shared components: banner, search field, section header, badge.
#include "TarnwickUI/ElidedLabel.h"
#include "TarnwickUI/ErrorBanner.h"
#include "TarnwickUI/SearchField.h"
#include "TarnwickUI/SectionHeader.h"
#include "TarnwickUI/SmallButton.h"
#include "TarnwickUI/StatusBadge.h"
#include "TarnwickUI/SymbolLabel.h"
#include "support/ViewFixtures.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using ViewFixtures::child;

// Each test builds a component directly and inspects its child widgets, mostly by object name, so
// renaming a child such as "retryButton" breaks the test that looks for it. Components are shown
// first where a test depends on layout, visibility or real mouse and key events.
class tst_SharedComponents : public QObject {
    Q_OBJECT

private slots:
    void bannerWithoutRetryShowsSymbolMessageAndDismiss()
    {
        int dismissed = 0;
        // No retry callback is passed, and that alone decides that there is no "Retry" control.
        ErrorBanner banner(AppError::gcloudNotFound(), [&] { ++dismissed; });
        banner.resize(376, banner.sizeHint().height());
        ViewFixtures::show(banner);

        // The button must not exist at all; a hidden one would still be found here.
        QCOMPARE(banner.findChild<SmallButton *>("retryButton"), nullptr);
        QCOMPARE(banner.findChildren<QPushButton *>().size(), 0);
        QCOMPARE(banner.findChild<SymbolLabel *>()->symbolName(),
                 QStringLiteral("exclamationmark.triangle.fill"));
        QCOMPARE(child<ElidedLabel>(banner, "message")->text(),
                 AppError::gcloudNotFound().errorDescription());
        // Clicks the real control instead of calling the callback, so the wiring between the two
        // is covered as well.
        QTest::mouseClick(child<QToolButton>(banner, "dismissButton"), Qt::LeftButton);
        QCOMPARE(dismissed, 1);
    }

    void bannerWithRetryCallsEachCallbackOnce()
    {
        int dismissed = 0;
        int retried = 0;
        // The third argument is the retry callback; passing it is what makes the button appear.
        ErrorBanner banner(
            AppError::commandFailed(1, QStringLiteral("ERROR: offline")), [&] { ++dismissed; },
            [&] { ++retried; });
        ViewFixtures::show(banner);
        auto *retry = banner.findChild<SmallButton *>("retryButton");
        QVERIFY(retry);
        QCOMPARE(retry->text(), QStringLiteral("Retry"));
        QTest::mouseClick(retry, Qt::LeftButton);
        QCOMPARE(retried, 1);
        // Retrying must not dismiss the banner as a side effect.
        QCOMPARE(dismissed, 0);
    }

    // A long message wraps to two lines, is then cut short, and never pushes
    // "Retry" or the dismiss control out of the banner; "Retry" sits on the
    // line below the message, the dismiss control beside it.
    void longMessageKeepsTheControlsInTheRow()
    {
        // The 400 letters form one run without spaces, so wrapping between words is not enough to
        // fit them, and the text is far longer than two lines at this width.
        const QString longText = QStringLiteral("ERROR: (gcloud.projects.list) ") +
                                 QString(400, QLatin1Char('x')) + QStringLiteral(" the end");
        ErrorBanner banner(
            AppError::commandFailed(1, longText), [] {}, [] {});
        // The width is fixed so that the banner cannot grow to make room for the message.
        banner.setFixedWidth(376);
        ViewFixtures::show(banner);

        const auto *message = child<ElidedLabel>(banner, "message");
        auto *retry = child<SmallButton>(banner, "retryButton");
        auto *dismiss = child<QToolButton>(banner, "dismissButton");
        const QFontMetrics metrics(message->font());
        // Exactly two lines: lineSpacing() includes the leading, which is needed between the lines
        // but not after the last. With a line height of 15 and a leading of 2 this is 2 * 17 - 2 =
        // 32.
        QCOMPARE(message->height(), 2 * metrics.lineSpacing() - metrics.leading());
        QVERIFY(message->isElided());
        // The tool tip holds the full text, so what was cut off can still be read.
        QCOMPARE(message->toolTip(), message->text());
        for (QWidget *control : {static_cast<QWidget *>(retry), static_cast<QWidget *>(dismiss)}) {
            QVERIFY(control->isVisible());
            // geometry() is relative to a control's parent while rect() is in the banner's own
            // coordinates; the two can be compared because the controls sit directly in the
            // banner.
            QVERIFY2(banner.rect().contains(control->geometry()),
                     "control pushed out of the banner");
        }
        // bottom() and right() name the last pixel inside a rectangle, so the strict comparison
        // means that the widgets share no row and, in the next check, no column.
        QVERIFY(message->geometry().bottom() < retry->geometry().top());
        QVERIFY(message->geometry().right() < dismiss->geometry().left());
    }

    void searchFieldShowsTheClearControlOnlyWithText()
    {
        SearchField field(QStringLiteral("Filter projects..."));
        ViewFixtures::show(field);
        // Connected before any input, so that the count at the end covers the whole test.
        QSignalSpy changes(&field, &SearchField::textChanged);

        auto *edit = child<QLineEdit>(field, "searchEdit");
        auto *clear = child<QToolButton>(field, "searchClearButton");
        QCOMPARE(edit->placeholderText(), QStringLiteral("Filter projects..."));
        QVERIFY(!clear->isVisible());
        // One typed letter must be enough to bring up the clear control, which the click below
        // needs to be visible.
        QTest::keyClick(edit, Qt::Key_A);
        QCOMPARE(field.text(), QStringLiteral("a"));
        QVERIFY(clear->isVisible());
        QTest::mouseClick(clear, Qt::LeftButton);
        QCOMPARE(field.text(), QString());
        QVERIFY(!clear->isVisible());
        // One signal for the typed letter and one for clearing; the last carries the empty text.
        QCOMPARE(changes.count(), 2);
        QCOMPARE(changes.last().first().toString(), QString());
    }

    void sectionHeaderRendersItsTitleInCapitals()
    {
        SectionHeader withIcon(QStringLiteral("Projects"), QStringLiteral("folder"));
        // title() gives back the text as it was passed in; only the label shows it in capitals.
        QCOMPARE(withIcon.title(), QStringLiteral("Projects"));
        QCOMPARE(child<QLabel>(withIcon, "title")->text(), QStringLiteral("PROJECTS"));
        QCOMPARE(child<SymbolLabel>(withIcon, "symbol")->symbolName(), QStringLiteral("folder"));

        SectionHeader plain(QStringLiteral("Accounts"));
        ViewFixtures::show(plain);
        // Without a symbol name the label is not created, so it cannot leave a gap in front of the
        // title.
        QCOMPARE(plain.findChild<SymbolLabel *>("symbol"), nullptr);
        // Without a symbol the title starts at the leading padding.
        QCOMPARE(plain.findChild<QLabel *>()->geometry().left(), 4);
    }

    void badgeIsAsWideAsItsContent()
    {
        const QColor green(Qt::green);
        StatusBadge plain(QStringLiteral("active"), green);
        StatusBadge withIcon(QStringLiteral("active"), green, QStringLiteral("checkmark"));
        // Same text and colour in both badges, so the extra width can come only from the icon.
        QVERIFY(withIcon.sizeHint().width() > plain.sizeHint().width());
        // The static sizeFor() must agree with the size hint of a real badge, so that code can
        // measure one without creating it. The second argument says whether there is an icon.
        QCOMPARE(plain.sizeHint(), StatusBadge::sizeFor(QStringLiteral("active"), false));
        QCOMPARE(withIcon.icon(), std::optional(QStringLiteral("checkmark")));
    }
};

// Widgets need a full GUI application, which this macro creates before it runs the tests.
QTEST_MAIN(tst_SharedComponents)
#include "tst_SharedComponents.moc"
