#include "fingerprint/readers/SimulatedInbox.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <system_error>

namespace gp::readers {
namespace {

namespace fs = std::filesystem;

// The name's bytes as the file system holds them, and whether they are text.
struct Name {
    QByteArray bytes;
    QString text;
    bool valid = true;
};

Name nameOf(const fs::path& path)
{
    Name name;
#ifdef Q_OS_WIN
    name.text = QString::fromStdWString(path.filename().wstring());
    name.bytes = name.text.toUtf8();
#else
    name.bytes = QByteArray::fromStdString(path.filename().native());
    name.text = QString::fromUtf8(name.bytes);
    name.valid = name.text.toUtf8() == name.bytes;
#endif
    return name;
}

// Names that are not valid UTF-8 are kept percent-encoded, so every file system and screen can carry them and
// two such names never map to the same file.
QString storableName(const InboxFile& file)
{
    if (file.nameValid)
        return file.name;
    return QString::fromLatin1(nameOf(file.path).bytes.toPercentEncoding(" !#$&'()+,;=@[]^`{}"));
}

QString key(const fs::path& path)
{
    return QString::fromLatin1(nameOf(path).bytes.toPercentEncoding());
}

QString kindOf(const fs::file_status& status)
{
    switch (status.type()) {
    case fs::file_type::directory:
        return QStringLiteral("folder");
    case fs::file_type::fifo:
        return QStringLiteral("FIFO");
    case fs::file_type::socket:
        return QStringLiteral("soket");
    case fs::file_type::block:
    case fs::file_type::character:
        return QStringLiteral("perangkat");
    default:
        return QStringLiteral("bukan file biasa");
    }
}

// What an entry is when it is not a regular file or a link to one; empty for those. `link` is the entry itself,
// `target` what a link leads to.
QString specialKind(const fs::file_status& link, const fs::file_status& target)
{
    if (fs::is_regular_file(target))
        return {};
    if (!fs::is_symlink(link))
        return kindOf(link);
    if (!fs::exists(target))
        return QStringLiteral("tautan tanpa tujuan");
    return QStringLiteral("tautan ke ") + kindOf(target);
}

bool entryExists(const fs::path& path)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

int msUntil(std::chrono::steady_clock::time_point due, std::chrono::steady_clock::time_point now)
{
    return int(std::max<std::chrono::milliseconds::rep>(
        1, std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count()));
}

} // namespace

SimulatedInbox::SimulatedInbox(const QString& folder) : m_folder(folder)
{
}

QList<InboxFile> SimulatedInbox::look()
{
    struct Listed {
        InboxFile file;
        fs::file_time_type modified;
    };
    QList<Listed> listed;
    std::error_code ec;
    for (fs::directory_iterator it(QDir(m_folder).filesystemPath(), ec), end; !ec && it != end; it.increment(ec)) {
        const Name name = nameOf(it->path());
        if (name.bytes.startsWith('.') || m_stuck.contains(key(it->path())))
            continue;
        std::error_code fileEc;
        const fs::file_status link = it->symlink_status(fileEc);
        if (fs::is_directory(link) && (name.text == kDone || name.text == kRejected))
            continue;
        Listed entry;
        entry.file.path = it->path();
        entry.file.name = name.text;
        entry.file.nameValid = name.valid;
        entry.file.special = specialKind(link, it->status(fileEc));
        if (entry.file.special.isEmpty()) {
            entry.file.size = qint64(it->file_size(fileEc));
            entry.modified = it->last_write_time(fileEc);
        }
        listed << entry;
    }
    std::stable_sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
        return a.modified != b.modified ? a.modified < b.modified : a.file.path < b.file.path;
    });

    const auto now = std::chrono::steady_clock::now();
    QHash<QString, Seen> seen;
    int next = -1;
    auto lookAgainIn = [&next](int ms) { next = next < 0 ? ms : std::min(next, ms); };
    QList<InboxFile> files;
    for (Listed& entry : listed) {
        const QString k = key(entry.file.path);
        const Seen before = m_seen.value(k);
        // An entry that is not a file settles once two looks found it the same kind of thing.
        const bool unchanged =
            before.size == entry.file.size && before.modified == entry.modified && before.special == entry.file.special;
        Seen& current = seen[k];
        current.size = entry.file.size;
        current.modified = entry.modified;
        current.special = entry.file.special;
        current.emptySince = unchanged && before.size == 0 ? before.emptySince : now;
        if (entry.file.size == 0 && entry.file.special.isEmpty()) {
            const auto due = current.emptySince + std::chrono::milliseconds(kEmptySettleMs);
            entry.file.settled = now >= due;
            if (!entry.file.settled)
                lookAgainIn(std::min(kEmptyLookMs, msUntil(due, now)));
        } else {
            entry.file.settled = unchanged;
            if (!unchanged)
                lookAgainIn(kSettleMs);
        }
        files << entry.file;
    }
    m_seen = seen;
    m_nextLookMs = next;
    return files;
}

QString SimulatedInbox::moveTo(const InboxFile& file, const QString& subfolder)
{
    QDir dir(m_folder);
    dir.mkpath(subfolder);
    const QString name = storableName(file);
    const QFileInfo info(name);
    QString stored = name;
    // A name seen before (the demo drops the same finger again) keeps both files.
    for (int n = 1; entryExists(QFileInfo(dir.filePath(subfolder + QLatin1Char('/') + stored)).filesystemFilePath());
         ++n) {
        stored = info.suffix().isEmpty()
                     ? QStringLiteral("%1-%2").arg(info.completeBaseName()).arg(n)
                     : QStringLiteral("%1-%2.%3").arg(info.completeBaseName()).arg(n).arg(info.suffix());
    }
    std::error_code ec;
    fs::rename(file.path, QFileInfo(dir.filePath(subfolder + QLatin1Char('/') + stored)).filesystemFilePath(), ec);
    m_seen.remove(key(file.path));
    if (!ec)
        return stored;
    // Never take the same file twice. remove() deletes a link, not what it leads to, and only an empty folder.
    if (fs::remove(file.path, ec) && !ec)
        return stored + QStringLiteral(" (dihapus)");
    m_stuck.insert(key(file.path));
    qWarning().noquote() << "simulated reader: cannot move or delete" << file.name;
    return stored + QStringLiteral(" (tetap di inbox)");
}

void SimulatedInbox::reject(const InboxFile& file, const QString& reason)
{
    const QString stored = moveTo(file, kRejected);
    const QString line =
        QStringLiteral("%1  %2  %3\n")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), stored, reason);
    QFile log(QDir(m_folder).filePath(kRejected + QLatin1Char('/') + kReasons));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append) || log.write(line.toUtf8()) < 0)
        qWarning().noquote() << "simulated reader: cannot write" << log.fileName();
    qInfo().noquote() << "simulated reader: rejected" << stored << "-" << reason;
}

} // namespace gp::readers
