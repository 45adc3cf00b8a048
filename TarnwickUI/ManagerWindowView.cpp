/*
 * Builds the manager window: a tab widget with three editors, the settings and an about page, and
 * above it a banner for the state manager's last error. The settings controls hold no values of
 * their own. A user's edit goes to the store, whose change signals run syncSettings, which writes
 * the stored values back into the controls without setting off their handlers. For that the
 * settings tab must be built in order: first the controls, then a sync, then the connections. The
 * gcloud in use is shown on two tabs by one function.
 */
#include "TarnwickUI/ManagerWindowView.h"

#include "Desktop/LaunchingAtLogin.h"
#include "GCloudStateManager/AuthStateManager.h"
#include "GCloudStateManager/ContextTemplate.h"
#include "GCloudStateManager/MenubarDisplayFormat.h"
#include "GCloudStateManager/SettingsStore.h"
#include "TarnwickUI/ADCManagerView.h"
#include "TarnwickUI/ConfigurationEditorView.h"
#include "TarnwickUI/ContextRulesEditor.h"
#include "TarnwickUI/ErrorBanner.h"
#include "TarnwickUI/ServiceAccountManagerView.h"
#include "TarnwickUI/Symbols.h"
#include "TarnwickUI/Theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QSpinBox>
#include <QSysInfo>
#include <QTabWidget>
#include <QVBoxLayout>

#ifndef CORVEL_WEBSITE_URL
#error "CORVEL_WEBSITE_URL is set by the build (a CMake cache variable)"
#endif

namespace {

// Both in logical pixels; roundedIcon scales them for the screen.
constexpr int aboutIconSize = 96;
constexpr qreal aboutIconCornerRadius = 20;

// The platform this build is for, as users name it.
QString platformName()
{
#if defined(Q_OS_MACOS)
    return QStringLiteral("macOS");
#elif defined(Q_OS_WIN)
    return QStringLiteral("Windows");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("Linux");
#elif defined(Q_OS_FREEBSD)
    return QStringLiteral("FreeBSD");
#else
    // For other systems the kernel's own name has to do.
    return QSysInfo::kernelType();
#endif
}

// The application's icon, else the one the icon theme has under our name,
// else the tray symbol.
QIcon applicationIcon()
{
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = QIcon::fromTheme(QStringLiteral("corvel"));
    if (icon.isNull())
        icon = Symbols::icon(QStringLiteral("cloud.fill"), Theme::color(Theme::Color::accent));
    return icon;
}

QPixmap roundedIcon(const QIcon &icon, qreal devicePixelRatio)
{
    // The pixmap has physical pixels while the painter works in logical ones. At a ratio of 2 it
    // is 192 by 192, and after setDevicePixelRatio drawing into 96 by 96 fills it all.
    QPixmap result(QSize(aboutIconSize, aboutIconSize) * devicePixelRatio);
    result.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap holds undefined pixels, and the corners outside the clip are never painted, so
    // it is cleared first.
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, aboutIconSize, aboutIconSize), aboutIconCornerRadius,
                        aboutIconCornerRadius);
    painter.setClipPath(clip);
    icon.paint(&painter, QRect(0, 0, aboutIconSize, aboutIconSize));
    return result;
}

// Children without a font of their own inherit the semibold one set here, so text inside a section
// goes through bodyText or Theme::style.
QGroupBox *section(const QString &title, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    box->setFont(Theme::font(Theme::TextStyle::body, Theme::Weight::semibold));
    return box;
}

// Controls inside a section keep the ordinary text style, not the title's.
template <typename Widget> Widget *bodyText(Widget *widget)
{
    widget->setFont(Theme::font(Theme::TextStyle::body));
    return widget;
}

// A spin box that reads as its own label: "Refresh interval: 5 min".
struct StepperShape {
    QString objectName;
    // The limits are 64-bit, like those of the settings, and stepper narrows them to int; they
    // must fit one.
    qint64 minimum;
    qint64 maximum;
    int step;
    QString prefix;
    QString suffix;
    QString accessibleName;
};

QSpinBox *stepper(const StepperShape &shape, QWidget *parent)
{
    auto *box = bodyText(new QSpinBox(parent));
    box->setObjectName(shape.objectName);
    // The range is set here, the value only by syncSettings, before the box is connected to the
    // store.
    box->setRange(int(shape.minimum), int(shape.maximum));
    box->setSingleStep(shape.step);
    box->setPrefix(shape.prefix);
    box->setSuffix(shape.suffix);
    box->setAccessibleName(shape.accessibleName);
    // A fixed size keeps the box as wide as its text even where a form lets its fields grow.
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return box;
}

} // namespace

ManagerWindowView::ManagerWindowView(AuthStateManager &stateManager,
                                     LaunchingAtLogin &launchAtLogin, QWidget *parent)
    : QWidget(parent), m_state(stateManager), m_launchAtLogin(launchAtLogin),
      m_layout(new QVBoxLayout(this)), m_tabs(new QTabWidget(this))
{
    m_tabs->setObjectName(QStringLiteral("tabs"));
    setMinimumSize(minimumWidth, minimumHeight);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // The stretch gives the tabs all the height that a banner above them does not need.
    m_layout->addWidget(m_tabs, 1);

    m_tabs->setDocumentMode(true);
    const QColor symbolColor = Theme::color(Theme::Color::secondary);
    // Captures by reference, which is fine as it is called only within this constructor. The title
    // also serves as tool tip and as the page's accessible name.
    const auto addTab = [&](QWidget *content, const QString &title, const QString &symbol) {
        const int index = m_tabs->addTab(content, Symbols::icon(symbol, symbolColor), title);
        m_tabs->setTabToolTip(index, title);
        content->setAccessibleName(title);
    };
    addTab(new ConfigurationEditorView(m_state, m_tabs), tr("Configurations"),
           QStringLiteral("slider.horizontal.3"));
    addTab(new ServiceAccountManagerView(m_state, m_tabs), tr("Service Accounts"),
           QStringLiteral("person.badge.key"));
    addTab(new ADCManagerView(m_state, m_tabs), tr("ADC"), QStringLiteral("key.fill"));
    addTab(buildSettingsTab(), tr("Settings"), QStringLiteral("gear"));
    addTab(buildAboutTab(), tr("About"), QStringLiteral("info.circle"));
    m_tabs->setCurrentIndex(0);

    // The direct call after it shows an error that was already there before the window was opened.
    connect(&m_state, &AuthStateManager::lastErrorChanged, this, &ManagerWindowView::showLastError);
    showLastError();

    // The same look as the popup, in the scheme the desktop prefers.
    Theme::applyAppearance(this);
}

QUrl ManagerWindowView::websiteUrl()
{
    // QStringLiteral needs a literal, so the build must define the macro as a quoted string.
    return QUrl(QStringLiteral(CORVEL_WEBSITE_URL));
}

QString ManagerWindowView::tagline()
{
    return tr("Google Cloud authentication manager for %1").arg(platformName());
}

void ManagerWindowView::showLastError()
{
    if (m_banner) {
        // The dismiss press that led here is still on the banner's stack.
        m_banner->hide();
        // Deleted once control is back in the event loop, when the button's signal has returned;
        // the pointer is cleared now so that a new banner can take its place.
        m_banner->deleteLater();
        m_banner = nullptr;
    }
    const std::optional<AppError> &error = m_state.lastError();
    if (!error)
        return;
    // Dismissing only clears the error in the state manager; the change it reports brings control
    // back here, and the banner goes. The empty callback means that no "Retry" is offered.
    m_banner = new ErrorBanner(
        *error, [this] { m_state.setLastError(std::nullopt); }, {}, this);
    m_banner->setContentsMargins(8, 8, 8, 0);
    // Index 0 puts the banner above the tabs, which move down to make room.
    m_layout->insertWidget(0, m_banner);
    m_banner->show();
}

QWidget *ManagerWindowView::buildSettingsTab()
{
    // The sections outgrow the smallest window: the page scrolls.
    auto *scroll = new QScrollArea(m_tabs);
    scroll->setObjectName(QStringLiteral("settingsScrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The page follows the width of the view, so the notes wrap to it; with the horizontal bar
    // off, wider content could not be reached.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *page = new QWidget(scroll);
    scroll->setWidget(page);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);

    layout->addWidget(buildGeneralSection(page));
    layout->addWidget(buildCliSection(page));
    QGroupBox *rules = section(tr("Context Rules"), page);
    auto *rulesLayout = new QVBoxLayout(rules);
    // The rules editor works on the store by itself; syncSettings and connectSettings do not deal
    // with it.
    rulesLayout->addWidget(new ContextRulesEditor(m_state.settingsStore(), rules));
    layout->addWidget(rules);
    layout->addWidget(buildNotificationsSection(page));
    layout->addStretch(1);

    // Runs after all sections are built, because it uses their widgets without checking them, and
    // before connectSettings, so that filling the controls writes nothing to the store.
    syncSettings();
    connectSettings();
    return scroll;
}

QGroupBox *ManagerWindowView::buildGeneralSection(QWidget *page)
{
    QGroupBox *general = section(tr("General"), page);
    auto *generalForm = new QFormLayout(general);
    // The list box and the template field take the free width; the steppers, fixed in size, do
    // not.
    generalForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    generalForm->setSpacing(10);

    m_launchAtLoginToggle = bodyText(new QCheckBox(tr("Launch at Login"), general));
    m_launchAtLoginToggle->setObjectName(QStringLiteral("launchAtLoginToggle"));
    m_launchAtLoginToggle->setAccessibleName(m_launchAtLoginToggle->text());
    generalForm->addRow(m_launchAtLoginToggle);
    // Stays hidden until setLaunchAtLogin has a failure to report.
    m_settingsError = new QLabel(general);
    m_settingsError->setObjectName(QStringLiteral("settingsErrorLine"));
    Theme::style(m_settingsError, Theme::TextStyle::caption, Theme::Weight::regular,
                 Theme::Color::red);
    m_settingsError->setWordWrap(true);
    m_settingsError->hide();
    generalForm->addRow(m_settingsError);

    m_displayFormat = bodyText(new QComboBox(general));
    m_displayFormat->setObjectName(QStringLiteral("menubarDisplayPicker"));
    // The items follow allCases, and both syncSettings and connectSettings turn a position into a
    // format through that same list, so the order must not be changed here alone.
    for (MenubarDisplayFormat format : MenubarDisplayFormats::allCases())
        m_displayFormat->addItem(MenubarDisplayFormats::label(format),
                                 MenubarDisplayFormats::rawValue(format));
    m_displayFormat->setAccessibleName(tr("Panel label"));
    // On Linux a screen reader names a list box by its choice and reads its
    // label from the buddy.
    auto *displayFormatLabel = bodyText(new QLabel(tr("Panel label"), general));
    displayFormatLabel->setBuddy(m_displayFormat);
    generalForm->addRow(displayFormatLabel, m_displayFormat);

    // Used with "Custom template"; the same fields as `corvel status --format`.
    m_labelTemplate = bodyText(new QLineEdit(general));
    m_labelTemplate->setObjectName(QStringLiteral("labelTemplateField"));
    m_labelTemplate->setAccessibleName(tr("Label template"));
    m_labelTemplate->setPlaceholderText(SettingsStoring::defaultLabelTemplate);
    // Filled from the start, so the default can be edited rather than retyped;
    // emptied later, it stays empty (the placeholder tells what that means).
    m_labelTemplate->setText(m_state.settingsStore().labelTemplate());
    auto *labelTemplateLabel = bodyText(new QLabel(tr("Label template"), general));
    labelTemplateLabel->setBuddy(m_labelTemplate);
    generalForm->addRow(labelTemplateLabel, m_labelTemplate);
    // The text comes from labelTemplateNote: the usable fields, or why the template cannot be
    // used.
    m_labelTemplateNote = new QLabel(general);
    m_labelTemplateNote->setObjectName(QStringLiteral("labelTemplateNote"));
    Theme::style(m_labelTemplateNote, Theme::TextStyle::caption, Theme::Weight::regular,
                 Theme::Color::secondary);
    m_labelTemplateNote->setWordWrap(true);
    generalForm->addRow(m_labelTemplateNote);

    m_refreshInterval = stepper({.objectName = QStringLiteral("refreshIntervalStepper"),
                                 .minimum = SettingsStoring::minimumRefreshIntervalMinutes,
                                 .maximum = SettingsStoring::maximumRefreshIntervalMinutes,
                                 .step = 1,
                                 .prefix = tr("Refresh interval: "),
                                 .suffix = tr(" min"),
                                 .accessibleName = tr("Refresh interval")},
                                general);
    generalForm->addRow(m_refreshInterval);
    // At 0 it says the token stays.
    m_clipboardClear = stepper({.objectName = QStringLiteral("clipboardClearStepper"),
                                .minimum = SettingsStoring::minimumClipboardClearSeconds,
                                .maximum = SettingsStoring::maximumClipboardClearSeconds,
                                .step = 5,
                                .prefix = tr("Clear copied token after: "),
                                .suffix = tr(" s"),
                                .accessibleName = tr("Clear copied token after")},
                               general);
    // A spin box shows this text in place of prefix, number and suffix when its value equals the
    // minimum. It therefore fits only while the minimum is the value that means "keep".
    m_clipboardClear->setSpecialValueText(tr("Keep copied token on the clipboard"));
    generalForm->addRow(m_clipboardClear);
    return general;
}

QGroupBox *ManagerWindowView::buildCliSection(QWidget *page)
{
    QGroupBox *cli = section(tr("gcloud CLI"), page);
    auto *cliLayout = new QVBoxLayout(cli);
    cliLayout->setSpacing(6);
    m_gcloudPath = bodyText(new QLineEdit(cli));
    m_gcloudPath->setObjectName(QStringLiteral("gcloudPathField"));
    m_gcloudPath->setPlaceholderText(tr("gcloud path (auto-detected if empty)"));
    m_gcloudPath->setAccessibleName(tr("gcloud path"));
    cliLayout->addWidget(m_gcloudPath);
    // Shown and hidden by showGcloudPathProblem, after an edit and when a stored path is loaded
    // into the field.
    m_gcloudPathError = new QLabel(cli);
    m_gcloudPathError->setObjectName(QStringLiteral("gcloudPathError"));
    Theme::style(m_gcloudPathError, Theme::TextStyle::caption, Theme::Weight::regular,
                 Theme::Color::red);
    m_gcloudPathError->setWordWrap(true);
    m_gcloudPathError->hide();
    cliLayout->addWidget(m_gcloudPathError);
    auto *note = new QLabel(
        tr("Leave empty to auto-detect. Common locations are searched automatically."), cli);
    Theme::style(note, Theme::TextStyle::caption, Theme::Weight::regular, Theme::Color::secondary);
    note->setWordWrap(true);
    cliLayout->addWidget(note);
    // The gcloud in use, found as the terminal finds it (the login shell's PATH).
    m_gcloudInUse = new QLabel(cli);
    m_gcloudInUse->setObjectName(QStringLiteral("gcloudInUseLabel"));
    Theme::style(m_gcloudInUse, Theme::TextStyle::caption, Theme::Weight::regular,
                 Theme::Color::secondary);
    m_gcloudInUse->setWordWrap(true);
    // Selectable, so that the path can be copied.
    m_gcloudInUse->setTextInteractionFlags(Qt::TextSelectableByMouse);
    cliLayout->addWidget(m_gcloudInUse);
    // How long a command that needs the network may take before it is stopped.
    m_timeLimit = stepper({.objectName = QStringLiteral("gcloudTimeLimit"),
                           .minimum = SettingsStoring::minimumGcloudTimeLimitSeconds,
                           .maximum = SettingsStoring::maximumGcloudTimeLimitSeconds,
                           .step = 10,
                           .prefix = tr("Network time limit: "),
                           .suffix = tr(" s"),
                           .accessibleName = tr("Network time limit")},
                          cli);
    cliLayout->addWidget(m_timeLimit);
    // Each check runs gcloud twice (the CLI and the ADC).
    m_credentialCheck = stepper({.objectName = QStringLiteral("credentialCheckInterval"),
                                 .minimum = SettingsStoring::minimumCredentialCheckMinutes,
                                 .maximum = SettingsStoring::maximumCredentialCheckMinutes,
                                 .step = 15,
                                 .prefix = tr("Check sign-in every: "),
                                 .suffix = tr(" min"),
                                 .accessibleName = tr("Check sign-in every")},
                                cli);
    m_credentialCheck->setToolTip(
        tr("Corvel asks gcloud for an access token of the CLI and of the ADC (and throws it away), "
           "to tell in time when a new sign-in is needed. Also after a switch, after waking from "
           "suspend and when the network comes back."));
    cliLayout->addWidget(m_credentialCheck);
    return cli;
}

QGroupBox *ManagerWindowView::buildNotificationsSection(QWidget *page)
{
    QGroupBox *notifications = section(tr("Notifications"), page);
    auto *notificationsLayout = new QVBoxLayout(notifications);
    notificationsLayout->setSpacing(6);
    // One row for each check box. Syncing and connecting run over m_notificationToggles, so a new
    // kind needs just a row here and a case in notificationToggleName.
    const std::pair<NotificationKind, QString> toggles[] = {
        {NotificationKind::refreshFailed, tr("When a background refresh fails")},
        {NotificationKind::guardedContextEntered,
         tr("When gcloud is switched elsewhere into a context a rule marks")},
        {NotificationKind::signInCompleted, tr("When a sign-in completes")},
        {NotificationKind::signInNeeded, tr("When gcloud or ADC need a new sign-in")},
    };
    for (const auto &[kind, text] : toggles) {
        auto *toggle = bodyText(new QCheckBox(text, notifications));
        toggle->setObjectName(notificationToggleName(kind));
        toggle->setAccessibleName(text);
        notificationsLayout->addWidget(toggle);
        // Keyed by kind, which is how the other methods find out which setting a box stands for.
        m_notificationToggles.insert(kind, toggle);
    }
    return notifications;
}

// Connects both directions: each control to its setter in the store, and the store's change
// signals to syncSettings. The circle ends there, because syncSettings blocks the signals of the
// boxes it sets, and the text fields are connected through textEdited, which setText does not
// emit. To be called once, since a second call would connect everything twice.
void ManagerWindowView::connectSettings()
{
    SettingsStoring &settings = m_state.settingsStore();
    connect(m_launchAtLoginToggle, &QCheckBox::toggled, this, &ManagerWindowView::setLaunchAtLogin);
    // The store outlives the window (it belongs to the application), so a
    // pointer to it is safe in these connections.
    SettingsStoring *store = &settings;
    // The index is looked up in allCases; for one outside the list, such as -1 when nothing is
    // chosen, value() gives the enum's zero value.
    connect(m_displayFormat, &QComboBox::currentIndexChanged, this, [store](int index) {
        store->setMenubarDisplayFormat(MenubarDisplayFormats::allCases().value(index));
    });
    // Each keystroke is stored. The change then reaches syncSettings, which finds the same text in
    // the field and leaves it, and the cursor, alone.
    connect(m_labelTemplate, &QLineEdit::textEdited, this, [store](const QString &text) {
        // An empty field means the default, not an empty label.
        store->setLabelTemplate(text.isEmpty() ? SettingsStoring::defaultLabelTemplate : text);
    });
    connect(m_refreshInterval, &QSpinBox::valueChanged, this,
            [store](int minutes) { store->setRefreshIntervalMinutes(minutes); });
    connect(m_clipboardClear, &QSpinBox::valueChanged, this,
            [store](int seconds) { store->setClipboardClearSeconds(seconds); });
    connect(m_timeLimit, &QSpinBox::valueChanged, this,
            [store](int seconds) { store->setGcloudTimeLimitSeconds(seconds); });
    connect(m_credentialCheck, &QSpinBox::valueChanged, this,
            [store](int minutes) { store->setCredentialCheckMinutes(minutes); });
    // Only the user's edits are written: an empty field removes the override,
    // anything else is stored exactly as typed, unless the store refuses it
    // (a relative path); then the line below the field says why, and the
    // stored value stays as it was.
    connect(m_gcloudPath, &QLineEdit::textEdited, this, [this, store](const QString &text) {
        const std::expected<void, AppError> stored = store->setGcloudPathOverride(
            text.isEmpty() ? std::nullopt : std::optional<QString>(text));
        // Called after successes too: the first accepted path hides the message of an earlier
        // refusal.
        showGcloudPathProblem(stored);
    });
    for (auto toggle = m_notificationToggles.cbegin(); toggle != m_notificationToggles.cend();
         ++toggle) {
        // Copied out, because the lambda outlives the iterator.
        const NotificationKind kind = toggle.key();
        connect(toggle.value(), &QCheckBox::toggled, this,
                [store, kind](bool shown) { store->setNotifies(kind, shown); });
    }
    // The braces deduce a single type, so these signals must all have the same signature; one with
    // other arguments needs a connect of its own. A setting shown on this tab but left out here
    // would not follow changes made elsewhere.
    for (auto changed :
         {&SettingsStoring::launchAtLoginChanged, &SettingsStoring::menubarDisplayFormatChanged,
          &SettingsStoring::gcloudPathOverrideChanged,
          &SettingsStoring::refreshIntervalMinutesChanged,
          &SettingsStoring::clipboardClearSecondsChanged,
          &SettingsStoring::gcloudTimeLimitSecondsChanged,
          &SettingsStoring::credentialCheckMinutesChanged, &SettingsStoring::labelTemplateChanged,
          &SettingsStoring::notificationsChanged})
        connect(&settings, changed, this, &ManagerWindowView::syncSettings);
}

// Shows every stored value in its control, first when the tab is built and then after any change
// in the store. It runs in the middle of the user's typing as well, so the text fields are written
// only when they really differ. Each box is set under a signal blocker; otherwise showing a value
// would store it again.
void ManagerWindowView::syncSettings()
{
    const SettingsStoring &settings = m_state.settingsStore();
    {
        // Where the desktop starts programs at login, the entry is the setting.
        const QSignalBlocker blocker(m_launchAtLoginToggle);
        // A login entry removed outside the application thus shows as off even if the stored flag
        // still says on. Without support for such entries the stored flag is all there is.
        m_launchAtLoginToggle->setChecked(
            m_launchAtLogin.isSupported() ? m_launchAtLogin.isEnabled() : settings.launchAtLogin());
    }
    {
        const QSignalBlocker blocker(m_displayFormat);
        // A format missing from allCases gives -1, which leaves the list box without a choice.
        m_displayFormat->setCurrentIndex(
            int(MenubarDisplayFormats::allCases().indexOf(settings.menubarDisplayFormat())));
    }
    {
        // A stored value outside the range is shown at the nearest bound.
        const QSignalBlocker blocker(m_refreshInterval);
        // Clamped before the narrowing to int, so a number too large for an int ends at the
        // maximum instead of wrapping round. The blocker keeps the bounded number from being
        // written over the stored one.
        m_refreshInterval->setValue(int(std::clamp(
            settings.refreshIntervalMinutes(), SettingsStoring::minimumRefreshIntervalMinutes,
            SettingsStoring::maximumRefreshIntervalMinutes)));
    }
    {
        const QSignalBlocker blocker(m_clipboardClear);
        m_clipboardClear->setValue(int(std::clamp(settings.clipboardClearSeconds(),
                                                  SettingsStoring::minimumClipboardClearSeconds,
                                                  SettingsStoring::maximumClipboardClearSeconds)));
    }
    {
        const QSignalBlocker blocker(m_timeLimit);
        // The same display rule, with the bounds taken from the store's own range.
        m_timeLimit->setValue(
            int(SettingsStore::gcloudTimeLimit.clamped(settings.gcloudTimeLimitSeconds())));
    }
    {
        const QSignalBlocker blocker(m_credentialCheck);
        m_credentialCheck->setValue(
            int(SettingsStore::credentialCheck.clamped(settings.credentialCheckMinutes())));
    }
    for (auto toggle = m_notificationToggles.cbegin(); toggle != m_notificationToggles.cend();
         ++toggle) {
        const QSignalBlocker blocker(toggle.value());
        // Setting a box would otherwise call setNotifies with the value just read.
        toggle.value()->setChecked(settings.notifies(toggle.key()));
    }
    const bool custom = settings.menubarDisplayFormat() == MenubarDisplayFormat::custom;
    // The template matters only for the custom format; for the others it stays readable but cannot
    // be edited.
    m_labelTemplate->setEnabled(custom);
    // The second condition covers a field the user has just emptied. The edit handler stores the
    // default template, the change leads here, and the field is empty while the store holds the
    // default. Without the exception the default would spring back while the user is about to type
    // a new template.
    if (m_labelTemplate->text() != settings.labelTemplate() &&
        !(m_labelTemplate->text().isEmpty() &&
          settings.labelTemplate() == SettingsStoring::defaultLabelTemplate))
        m_labelTemplate->setText(settings.labelTemplate());
    m_labelTemplateNote->setText(labelTemplateNote(settings.labelTemplate()));
    // No override and an empty field are the same thing, here as in the edit handler.
    const QString path = settings.gcloudPathOverride().value_or(QString());
    // While the user types an accepted path, the field already equals the stored one, so the text
    // is not set again and the cursor stays where it is.
    if (m_gcloudPath->text() != path) {
        m_gcloudPath->setText(path);
        // A path edited into the file by hand is not used either; say so.
        showGcloudPathProblem(SettingsStoring::checkGcloudPath(settings.gcloudPathOverride()));
    }
}

void ManagerWindowView::showGcloudPathProblem(const std::expected<void, AppError> &check)
{
    // The expected is true when the path is usable, so the line is visible only for a failure, and
    // the text is set only then, as error() needs one.
    m_gcloudPathError->setVisible(!check);
    if (!check)
        m_gcloudPathError->setText(check.error().errorDescription());
}

// Handles a click on the check box: tries the change on the desktop, then stores and shows what
// came of it. If switching on fails and the entry is still absent, the reason appears below the
// box, the stored flag becomes false and the tick is taken back.
void ManagerWindowView::setLaunchAtLogin(bool enabled)
{
    SettingsStoring &settings = m_state.settingsStore();
    // Without desktop support nothing can contradict the wish, so it is stored as it is.
    bool actual = enabled;
    // The message of an earlier attempt goes first, so a success leaves none behind.
    m_settingsError->hide();
    if (m_launchAtLogin.isSupported()) {
        if (const std::expected<void, AppError> result = m_launchAtLogin.setEnabled(enabled);
            !result) {
            m_settingsError->setText(result.error().errorDescription());
            m_settingsError->show();
        }
        // Asked again even after a success, so the box shows the state of the entry and not the
        // request.
        actual = m_launchAtLogin.isEnabled();
    }
    // The stored flag follows what the desktop will really do.
    settings.setLaunchAtLogin(actual);
    // Taking back the tick would emit toggled and start this method again with the opposite value.
    const QSignalBlocker blocker(m_launchAtLoginToggle);
    m_launchAtLoginToggle->setChecked(actual);
}

// Writes one line for both tabs: the path and version, the path alone while no version is known,
// or that no gcloud has been found.
void ManagerWindowView::updateGcloudInUse()
{
    const auto &inUse = m_state.gcloudInUse();
    QString text;
    if (!inUse)
        text = tr("gcloud in use: not found yet");
    else if (inUse->version)
        text = tr("gcloud in use: %1 (version %2)").arg(inUse->path, *inUse->version);
    else
        text = tr("gcloud in use: %1").arg(inUse->path);
    // The first call comes from buildAboutTab, when the settings tab has already made its label; a
    // label that is null is skipped.
    for (QLabel *label : {m_gcloudInUse, m_aboutGcloudInUse}) {
        if (label)
            label->setText(text);
    }
}

// Gives each check box a fixed object name, independent of the translated text it shows.
QString ManagerWindowView::notificationToggleName(NotificationKind kind)
{
    switch (kind) {
    case NotificationKind::refreshFailed:
        return QStringLiteral("notifyRefreshFailedToggle");
    case NotificationKind::guardedContextEntered:
        return QStringLiteral("notifyGuardedContextToggle");
    case NotificationKind::signInCompleted:
        return QStringLiteral("notifySignInToggle");
    case NotificationKind::signInNeeded:
        return QStringLiteral("notifySignInNeededToggle");
    }
    // Every kind must have a case above: Q_UNREACHABLE promises the compiler that control never
    // gets here, so a value without a case is undefined behaviour.
    Q_UNREACHABLE();
    return QString();
}

// Takes the stored template, not the text in the field, so for an emptied field it describes the
// default.
QString ManagerWindowView::labelTemplateNote(const QString &text)
{
    // The one template engine of `corvel status --format`: its fields, its errors.
    const auto parsed = ContextTemplate::parse(text);
    if (!parsed)
        return tr("This template cannot be used (%1); the status item shows the project.")
            .arg(parsed.error().errorDescription());
    QStringList fields;
    // Two fields named a and b would read "Fields: {a}, {b}, and {FIELD.source}"; the last part is
    // fixed text, not a name from the list.
    for (ContextTemplate::Field field : ContextTemplate::allFields)
        fields.append(u'{' + ContextTemplate::name(field) + u'}');
    return tr("Fields: %1, and {FIELD.source}. A field with no value is left out with the text "
              "before it.")
        .arg(fields.join(QStringLiteral(", ")));
}

QWidget *ManagerWindowView::buildAboutTab()
{
    auto *page = new QWidget(m_tabs);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);
    // Together with the stretch at the end this centres the content vertically.
    layout->addStretch(1);

    auto *icon = new QLabel(page);
    icon->setPixmap(roundedIcon(applicationIcon(), devicePixelRatioF()));
    // The logical size of the pixmap, whatever number of physical pixels it holds.
    icon->setFixedSize(aboutIconSize, aboutIconSize);
    icon->setAccessibleName(tr("Corvel icon"));
    layout->addWidget(icon, 0, Qt::AlignHCenter);

    auto *name = new QLabel(QStringLiteral("Corvel"), page);
    QFont titleFont = Theme::font(Theme::TextStyle::body, Theme::Weight::semibold);
    // Replaces the size that came with the theme's font; the family stays.
    titleFont.setPixelSize(22);
    titleFont.setBold(true);
    name->setFont(titleFont);
    name->setAlignment(Qt::AlignHCenter);
    layout->addWidget(name, 0, Qt::AlignHCenter);

    // Qualified, because the local variable of the same name hides the method.
    auto *tagline = new QLabel(ManagerWindowView::tagline(), page);
    Theme::style(tagline, Theme::TextStyle::body, Theme::Weight::regular, Theme::Color::secondary);
    tagline->setAlignment(Qt::AlignHCenter);
    tagline->setWordWrap(true);
    layout->addWidget(tagline);

    const QUrl url = websiteUrl();
    m_websiteLink = new QLabel(page);
    m_websiteLink->setObjectName(QStringLiteral("websiteLink"));
    m_websiteLink->setFont(Theme::font(Theme::TextStyle::callout));
    m_websiteLink->setTextFormat(Qt::RichText);
    // All three values go into one arg call, which replaces the markers in a single pass. An
    // encoded address may contain sequences such as %20, and with chained calls a later one could
    // take the %2 in it for its own marker. The address and the host are escaped because the label
    // reads its text as HTML.
    m_websiteLink->setText(QStringLiteral("<a href=\"%1\" style=\"color: %2\">%3</a>")
                               .arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(),
                                    Theme::color(Theme::Color::accent).name(),
                                    url.host().toHtmlEscaped()));
    m_websiteLink->setAccessibleName(url.host());
    m_websiteLink->setToolTip(url.toString());
    // The keyboard flag lets the link be reached with Tab and opened without a mouse.
    m_websiteLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse |
                                           Qt::LinksAccessibleByKeyboard);
    m_websiteLink->setCursor(Qt::PointingHandCursor);
    // The label is not told to open links itself, so it emits linkActivated; what opens is the
    // captured address, not the string from the markup.
    connect(m_websiteLink, &QLabel::linkActivated, this, [url] { QDesktopServices::openUrl(url); });
    layout->addWidget(m_websiteLink, 0, Qt::AlignHCenter);

    m_aboutGcloudInUse = new QLabel(page);
    m_aboutGcloudInUse->setObjectName(QStringLiteral("aboutGcloudInUseLabel"));
    Theme::style(m_aboutGcloudInUse, Theme::TextStyle::caption, Theme::Weight::regular,
                 Theme::Color::secondary);
    m_aboutGcloudInUse->setAlignment(Qt::AlignHCenter);
    m_aboutGcloudInUse->setWordWrap(true);
    m_aboutGcloudInUse->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_aboutGcloudInUse);
    // This one connection serves the labels of both tabs, and the direct call after it fills them
    // for the first time.
    connect(&m_state, &AuthStateManager::gcloudInUseChanged, this,
            &ManagerWindowView::updateGcloudInUse);
    updateGcloudInUse();

    layout->addStretch(1);
    return page;
}
