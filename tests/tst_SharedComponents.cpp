// The four shared components: banner, search field, section header, badge.
#include "TarnwickUI/ElidedLabel.h"
#include "TarnwickUI/ErrorBanner.h"
#include "TarnwickUI/ProminentButton.h"
#include "TarnwickUI/SearchField.h"
#include "TarnwickUI/SectionHeader.h"
#include "TarnwickUI/SmallButton.h"
#include "TarnwickUI/StatusBadge.h"
#include "TarnwickUI/SymbolLabel.h"
#include "TarnwickUI/Theme.h"
#include "support/ViewFixtures.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <cmath>

using ViewFixtures::child;

namespace {

double luminance(const QColor &c)
{
    const auto linear = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

class tst_SharedComponents : public QObject {
    Q_OBJECT

private slots:
    void bannerWithoutRetryShowsSymbolMessageAndDismiss()
    {
        int dismissed = 0;
        ErrorBanner banner(AppError::gcloudNotFound(), [&] { ++dismissed; });
        banner.resize(376, banner.sizeHint().height());
        ViewFixtures::show(banner);

        QCOMPARE(banner.findChild<SmallButton *>("retryButton"), nullptr);
        QCOMPARE(banner.findChildren<QPushButton *>().size(), 0);
        QCOMPARE(banner.findChild<SymbolLabel *>()->symbolName(),
                 QStringLiteral("exclamationmark.triangle.fill"));
        QCOMPARE(child<ElidedLabel>(banner, "message")->text(),
                 AppError::gcloudNotFound().errorDescription());
        QTest::mouseClick(child<QToolButton>(banner, "dismissButton"), Qt::LeftButton);
        QCOMPARE(dismissed, 1);
    }

    void bannerWithRetryCallsEachCallbackOnce()
    {
        int dismissed = 0;
        int retried = 0;
        ErrorBanner banner(
            AppError::commandFailed(1, QStringLiteral("ERROR: offline")), [&] { ++dismissed; },
            [&] { ++retried; });
        ViewFixtures::show(banner);
        auto *retry = banner.findChild<SmallButton *>("retryButton");
        QVERIFY(retry);
        QCOMPARE(retry->text(), QStringLiteral("Retry"));
        QTest::mouseClick(retry, Qt::LeftButton);
        QCOMPARE(retried, 1);
        QCOMPARE(dismissed, 0);
    }

    // A long message wraps to two lines, is then cut short, and never pushes
    // "Retry" or the dismiss control out of the banner; "Retry" sits on the
    // line below the message, the dismiss control beside it.
    void longMessageKeepsTheControlsInTheRow()
    {
        const QString longText = QStringLiteral("ERROR: (gcloud.projects.list) ") +
                                 QString(400, QLatin1Char('x')) + QStringLiteral(" the end");
        ErrorBanner banner(
            AppError::commandFailed(1, longText), [] {}, [] {});
        banner.setFixedWidth(376);
        ViewFixtures::show(banner);

        const auto *message = child<ElidedLabel>(banner, "message");
        auto *retry = child<SmallButton>(banner, "retryButton");
        auto *dismiss = child<QToolButton>(banner, "dismissButton");
        const QFontMetrics metrics(message->font());
        QCOMPARE(message->height(), 2 * metrics.lineSpacing() - metrics.leading());
        QVERIFY(message->isElided());
        QCOMPARE(message->toolTip(), message->text());
        for (QWidget *control : {static_cast<QWidget *>(retry), static_cast<QWidget *>(dismiss)}) {
            QVERIFY(control->isVisible());
            QVERIFY2(banner.rect().contains(control->geometry()),
                     "control pushed out of the banner");
        }
        QVERIFY(message->geometry().bottom() < retry->geometry().top());
        QVERIFY(message->geometry().right() < dismiss->geometry().left());
    }

    void searchFieldShowsTheClearControlOnlyWithText()
    {
        SearchField field(QStringLiteral("Filter projects..."));
        ViewFixtures::show(field);
        QSignalSpy changes(&field, &SearchField::textChanged);

        auto *edit = child<QLineEdit>(field, "searchEdit");
        auto *clear = child<QToolButton>(field, "searchClearButton");
        QCOMPARE(edit->placeholderText(), QStringLiteral("Filter projects..."));
        QVERIFY(!clear->isVisible());
        QTest::keyClick(edit, Qt::Key_A);
        QCOMPARE(field.text(), QStringLiteral("a"));
        QVERIFY(clear->isVisible());
        QTest::mouseClick(clear, Qt::LeftButton);
        QCOMPARE(field.text(), QString());
        QVERIFY(!clear->isVisible());
        QCOMPARE(changes.count(), 2);
        QCOMPARE(changes.last().first().toString(), QString());
    }

    void sectionHeaderRendersItsTitleInCapitals()
    {
        SectionHeader withIcon(QStringLiteral("Projects"), QStringLiteral("folder"));
        QCOMPARE(withIcon.title(), QStringLiteral("Projects"));
        QCOMPARE(child<QLabel>(withIcon, "title")->text(), QStringLiteral("PROJECTS"));
        QCOMPARE(child<SymbolLabel>(withIcon, "symbol")->symbolName(), QStringLiteral("folder"));

        SectionHeader plain(QStringLiteral("Accounts"));
        ViewFixtures::show(plain);
        QCOMPARE(plain.findChild<SymbolLabel *>("symbol"), nullptr);
        // Without a symbol the title starts at the leading padding.
        QCOMPARE(plain.findChild<QLabel *>()->geometry().left(), 4);
    }

    void badgeIsAsWideAsItsContent()
    {
        const QColor green(Qt::green);
        StatusBadge plain(QStringLiteral("active"), green);
        StatusBadge withIcon(QStringLiteral("active"), green, QStringLiteral("checkmark"));
        QVERIFY(withIcon.sizeHint().width() > plain.sizeHint().width());
        QCOMPARE(plain.sizeHint(), StatusBadge::sizeFor(QStringLiteral("active"), false));
        QCOMPARE(withIcon.icon(), std::optional(QStringLiteral("checkmark")));
    }

    // The filled button's text reads at 4.5:1 on its fill as drawn, in
    // both schemes, pressed or not: the fill is the commonest colour inside
    // its frame, the text the pixels that differ from it most.
    void filledButtonTextReadsOnItsFill_data()
    {
        QTest::addColumn<Theme::Scheme>("scheme");
        QTest::addColumn<bool>("down");
        QTest::newRow("light") << Theme::Scheme::light << false;
        QTest::newRow("dark") << Theme::Scheme::dark << false;
        QTest::newRow("light, pressed") << Theme::Scheme::light << true;
        QTest::newRow("dark, pressed") << Theme::Scheme::dark << true;
    }

    void filledButtonTextReadsOnItsFill()
    {
        QFETCH(Theme::Scheme, scheme);
        QFETCH(bool, down);
        Theme::setScheme(scheme);
        QWidget host;
        auto *button = new ProminentButton(QStringLiteral("Run ADC Login"), &host);
        Theme::applyAppearance(&host);
        button->resize(button->sizeHint());
        button->setDown(down);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        const QImage image = button->grab().toImage();
        QHash<QRgb, int> counts;
        for (int y = 4; y < image.height() - 4; ++y)
            for (int x = 4; x < image.width() - 4; ++x)
                ++counts[image.pixel(x, y)];
        QRgb fill = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > counts.value(fill))
                fill = it.key();
        double best = 1;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            best = std::max(best, contrast(QColor(it.key()), QColor(fill)));
        QVERIFY2(best >= 4.5,
                 qPrintable(QStringLiteral("%1 on %2").arg(best).arg(QColor(fill).name())));
        Theme::setScheme(Theme::Scheme::light);
    }
};

QTEST_MAIN(tst_SharedComponents)
#include "tst_SharedComponents.moc"
