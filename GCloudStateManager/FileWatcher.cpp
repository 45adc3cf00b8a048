#include "GCloudStateManager/FileWatcher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

// What counts as a change below a watched directory; opening and reading do not.
constexpr uint32_t treeMask = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO |
                              IN_CREATE | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR |
                              IN_EXCL_UNLINK;
// A parent of a missing watched directory only has to show it appearing, or
// itself going away. Added to whatever the directory is already watched for.
constexpr uint32_t ancestorMask =
    IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_MASK_ADD;

// A batch is what has arrived 2 ms after the first event. Read at once, one
// file write (truncate, write, close) came in two batches about one time in
// sixteen: a second notification, and through the rate limit a delay of the
// next change's notification by most of the interval.
constexpr std::chrono::milliseconds batchWindow{2};
// A file written to counts when it is closed, so that a refresh never reads
// it half-written (gcloud truncates, then writes); one kept open longer than
// this after a write (SQLite's database, during a sign-in) counts all the same.
constexpr std::chrono::milliseconds openWriteGrace{20};

QString parentOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

bool isDirectory(const QString &path)
{
    return QFileInfo(path).isDir();
}

FileWatcher::Attributes attributesOf(const struct stat &info)
{
    return {uint(info.st_mode), uint(info.st_uid), uint(info.st_gid)};
}

} // namespace

FileWatcher::FileWatcher(QStringList paths, std::chrono::milliseconds debounceInterval,
                         std::shared_ptr<const WatchScope> scope, QObject *parent)
    : FileWatching(parent), m_paths([&] {
          for (QString &path : paths)
              path = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
          return paths;
      }()),
      m_scope(std::move(scope)), m_debouncer(debounceInterval), m_notifier(QSocketNotifier::Read),
      m_present(m_paths.size(), false)
{
    connect(&m_debouncer, &Debouncer::fired, this, &FileWatcher::notifyPending);
    m_batchWindow.setSingleShot(true);
    m_batchWindow.setTimerType(Qt::PreciseTimer);
    m_batchWindow.setInterval(batchWindow);
    connect(&m_notifier, &QSocketNotifier::activated, this, &FileWatcher::eventsPending);
    connect(&m_batchWindow, &QTimer::timeout, this, &FileWatcher::readEvents);
    m_openWrites.setSingleShot(true);
    m_openWrites.setTimerType(Qt::PreciseTimer);
    m_openWrites.setInterval(openWriteGrace);
    connect(&m_openWrites, &QTimer::timeout, this, &FileWatcher::stillOpenAfterWrites);
}

FileWatcher::~FileWatcher()
{
    stop();
}

bool FileWatcher::start()
{
    stop();
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return false;
    m_fd = fd;
    reconcile(); // what exists at the start is the baseline, not a change
    m_notifier.setSocket(fd);
    m_notifier.setEnabled(true);
    return true;
}

void FileWatcher::stop()
{
    if (m_fd < 0)
        return;
    m_debouncer.reset();
    m_batchWindow.stop();
    m_openWrites.stop();
    // Disabled before the descriptor closes, so the event loop never polls a dead one.
    m_notifier.setEnabled(false);
    ::close(m_fd); // drops every watch of this inotify instance
    m_fd = -1;
    m_watches.clear();
    m_present.fill(false);
    m_written.clear();
    m_writtenLately.clear();
    m_usualAttributes.clear();
    m_unusualAttributes.clear();
    m_pending = {};
}

QStringList FileWatcher::watchedDirectories() const
{
    QStringList paths;
    for (const Watch &watch : m_watches)
        paths.append(watch.path);
    paths.sort();
    return paths;
}

void FileWatcher::eventsPending()
{
    m_notifier.setEnabled(false);
    m_batchWindow.start();
}

void FileWatcher::readEvents()
{
    m_notifier.setEnabled(true);
    // One read is one batch, however many events it holds; whatever does not
    // fit stays queued and wakes the notifier again.
    alignas(inotify_event) char buffer[64 * 1024];
    const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
    if (length <= 0)
        return;

    FileChanges batch;
    bool restructured = false;
    bool wroteWithoutClosing = false;
    for (ssize_t offset = 0; offset < length;) {
        const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
        offset += ssize_t(sizeof(inotify_event) + event->len);

        if (event->mask & IN_Q_OVERFLOW) {
            // Events were lost, new subdirectories among them perhaps: look again.
            batch.everything = restructured = true;
            continue;
        }
        const auto watch = m_watches.constFind(event->wd);
        if (watch == m_watches.cend())
            continue; // a watch already given up
        if (event->mask & IN_IGNORED) {
            m_watches.erase(watch);
            continue;
        }
        const bool selfGone = event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT);
        const QString path =
            event->len > 0 ? watch->path + u'/' + QFile::decodeName(event->name) : watch->path;
        if (!watch->inTree) {
            if (selfGone ||
                (event->len > 0 && watch->awaited.contains(QFile::decodeName(event->name))))
                restructured = true;
            continue;
        }
        const bool entryChanged =
            event->mask & (IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE);
        if ((event->mask & IN_ISDIR) && entryChanged && enters(path))
            restructured = true;
        restructured = restructured || selfGone;
        if (!counts(path))
            continue;

        bool counted = entryChanged || selfGone;
        if (event->mask & IN_MODIFY) {
            m_written.insert(path);
            m_writtenLately.insert(path);
        }
        // gcloud opens its credential database for writing on every run; a
        // close counts only after a write.
        if ((event->mask & IN_CLOSE_WRITE) && m_written.remove(path))
            counted = true;
        wroteWithoutClosing = wroteWithoutClosing || m_written.contains(path);
        if (!m_written.contains(path))
            m_writtenLately.remove(path);
        if (event->mask & (IN_CREATE | IN_MOVED_TO))
            noteAttributes(path);
        if (event->mask & (IN_DELETE | IN_MOVED_FROM)) {
            m_written.remove(path);
            m_unusualAttributes.remove(path);
        }
        // It also chmods the database to the mode it already has.
        if ((event->mask & IN_ATTRIB) && noteAttributes(path))
            counted = true;
        if (counted)
            batch.paths.insert(path);
    }
    if (wroteWithoutClosing && !m_openWrites.isActive())
        m_openWrites.start();
    if (restructured && reconcile())
        batch.everything = true;
    if (batch.everything)
        batch.paths.clear();
    if (batch.isEmpty())
        return;
    m_pending.merge(batch);
    // Last: a receiver may stop or restart the watcher.
    m_debouncer.submit();
}

void FileWatcher::stillOpenAfterWrites()
{
    // Written to lately and not closed since: they count now, and their
    // close will count once more.
    FileChanges written;
    for (const QString &path : std::as_const(m_writtenLately)) {
        if (m_written.contains(path))
            written.paths.insert(path);
    }
    m_writtenLately.clear();
    if (written.isEmpty())
        return;
    m_pending.merge(written);
    m_debouncer.submit();
}

void FileWatcher::notifyPending()
{
    const FileChanges changes = std::exchange(m_pending, FileChanges{});
    emit changed(changes);
}

bool FileWatcher::noteAttributes(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        // Gone already: its removal is an event of its own.
        m_unusualAttributes.remove(path);
        return true;
    }
    const Attributes attributes = attributesOf(info);
    const auto usual = m_usualAttributes.constFind(attributes.mode & S_IFMT);
    if (usual != m_usualAttributes.cend() && m_unusualAttributes.value(path, *usual) == attributes)
        return false;
    setAttributes(path, attributes);
    return true;
}

void FileWatcher::setAttributes(const QString &path, const Attributes &attributes)
{
    const uint kind = attributes.mode & S_IFMT;
    auto usual = m_usualAttributes.find(kind);
    if (usual == m_usualAttributes.end())
        usual = m_usualAttributes.insert(kind, attributes);
    if (attributes == *usual)
        m_unusualAttributes.remove(path);
    else
        m_unusualAttributes.insert(path, attributes);
}

bool FileWatcher::reconcile()
{
    // What exists now is the new baseline of the attributes too.
    m_usualAttributes.clear();
    m_unusualAttributes.clear();
    Watches watches;
    bool presenceChanged = false;
    for (qsizetype i = 0; i < m_paths.size(); ++i) {
        const bool present = watchPath(m_paths[i], watches);
        presenceChanged = presenceChanged || present != m_present[i];
        m_present[i] = present;
    }
    for (auto watch = m_watches.cbegin(); watch != m_watches.cend(); ++watch) {
        if (!watches.contains(watch.key()))
            inotify_rm_watch(m_fd, watch.key());
    }
    m_watches = std::move(watches);
    return presenceChanged;
}

bool FileWatcher::watchPath(const QString &path, Watches &watches)
{
    for (;;) {
        QString existing = path;
        while (!isDirectory(existing) && existing != u'/')
            existing = parentOf(existing);
        if (existing == path) {
            // Gone between the look and the watch: then wait for it from its parent.
            if (watchTree(path, watches) || isDirectory(path))
                return true;
            continue;
        }
        const QString below = existing.endsWith(u'/') ? existing : existing + u'/';
        const QString next = path.mid(below.size()).section(u'/', 0, 0);
        const int wd =
            inotify_add_watch(m_fd, QFile::encodeName(existing).constData(), ancestorMask);
        if (wd < 0)
            return false; // not ours to read: nothing can be watched
        Watch &watch = watches[wd];
        watch.path = existing;
        watch.awaited.insert(next);
        // The next step may have been made before the watch was in place:
        // then go down again instead of waiting for an event already missed.
        if (!isDirectory(below + next))
            return false;
        watch.awaited.remove(next);
        if (!watch.inTree && watch.awaited.isEmpty())
            watches.remove(wd);
    }
}

bool FileWatcher::watchTree(const QString &root, Watches &watches)
{
    bool rootWatched = false;
    QStringList pending{root};
    while (!pending.isEmpty()) {
        const QString directory = pending.takeLast();
        // The watched path itself may be a link (a configuration directory kept
        // elsewhere); nothing below it is followed.
        const uint32_t mask = directory == root ? treeMask : treeMask | IN_DONT_FOLLOW;
        const int wd = inotify_add_watch(m_fd, QFile::encodeName(directory).constData(), mask);
        if (wd < 0)
            continue; // gone meanwhile, or not ours to read
        rootWatched = rootWatched || directory == root;
        // inotify gives one watch per directory, however it is reached: seen
        // once, a directory (a bind mount of a parent, say) is not entered again.
        Watch &watch = watches[wd];
        if (watch.inTree)
            continue;
        watch.path = directory;
        watch.inTree = true;
        if (counts(directory))
            noteAttributes(directory);
        // Listed after the watch is in place, so a subdirectory made meanwhile
        // is caught either here or by its creation event.
        // Straight from the directory: QDir would make a file-information
        // record for each of thousands of configurations, only to be dropped.
        const QByteArray encodedDirectory = QFile::encodeName(directory);
        DIR *listing = ::opendir(encodedDirectory.constData());
        if (!listing)
            continue; // gone meanwhile, or not ours to read
        while (const dirent *entry = ::readdir(listing)) {
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                continue;
            const QByteArray encodedPath = encodedDirectory + '/' + entry->d_name;
            struct stat info {};
            if (::lstat(encodedPath.constData(), &info) != 0)
                continue; // gone meanwhile
            const QString path = QFile::decodeName(encodedPath);
            if (counts(path))
                setAttributes(path, attributesOf(info));
            // A link is a link, not the directory it leads to.
            if (S_ISDIR(info.st_mode) && enters(path))
                pending.append(path);
        }
        ::closedir(listing);
    }
    return rootWatched;
}

#include "moc_FileWatcher.cpp"
// FileWatching has no source file of its own: its meta-object is compiled here.
#include "moc_FileWatching.cpp"
