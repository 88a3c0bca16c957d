#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <chrono>
#include <filesystem>
#include <string>

namespace gp::readers {

// One file waiting in the inbox.
struct InboxFile {
    std::filesystem::path path; // as the file system spells it, so a name that is not valid text still moves
    QString name;               // for screens and logs; invalid bytes shown as U+FFFD
    bool nameValid = true;      // false: the name is not valid UTF-8
    qint64 size = 0;
    bool settled = false; // unchanged long enough to be taken, see SimulatedInbox::look
    // What the entry is when it is not a regular file (or a link to one): "folder", "FIFO", "tautan tanpa
    // tujuan" and so on. Such an entry is never read, only moved aside; empty for a file.
    QString special;
};

// The simulated reader's inbox folder: what is waiting, when a file may be taken, and where it goes after.
//
// When a file may be taken (look): a writer may still be filling it when the folder changes, so a file is
// taken once its size and modification time held still between two looks kSettleMs apart. An empty file is
// usually one just created and about to be written, so it is taken (to be rejected) only once it has stayed
// empty for kEmptySettleMs; meanwhile the folder is looked at every kEmptyLookMs (writing into a file does not
// change the folder), not every kSettleMs. Names starting with "." are never listed: a writer that wants no
// race writes ".name" and renames it.
//
// Entries that are not files (a folder, FIFO, socket or device, a link that leads nowhere or to one of those) are
// listed too, with `special` saying what they are, so that the reader moves them aside rather than leaving them
// in the inbox for good. Only the entry's type is looked at: nothing behind it is opened.
class SimulatedInbox
{
public:
    static constexpr int kSettleMs = 40;
    static constexpr int kEmptySettleMs = 2000;
    static constexpr int kEmptyLookMs = 250;
    static inline const QString kDone = QStringLiteral("done");
    static inline const QString kRejected = QStringLiteral("rejected");
    // Beside the rejected files: one line per file, with the time, its name there and the reason.
    static inline const QString kReasons = QStringLiteral("reasons.log");

    explicit SimulatedInbox(const QString& folder);

    QString folder() const { return m_folder; }
    // Every file waiting now, in the order they were dropped (oldest first, then by name).
    QList<InboxFile> look();
    // After look(): milliseconds until a file not yet settled may be, or -1 when none waits for that.
    int nextLookMs() const { return m_nextLookMs; }

    // Moves the file into `subfolder` (done/ or rejected/) under its name, numbered when the name is taken
    // there; a name that is not valid UTF-8 is stored percent-encoded; a link moves as the link itself. Returns
    // the name it got there. A file that cannot be moved is deleted, so it is never taken twice (the name then
    // says so); one that can be neither is passed over from then on.
    QString moveTo(const InboxFile& file, const QString& subfolder);
    // Moves it to rejected/ and writes the reason beside it.
    void reject(const InboxFile& file, const QString& reason);

private:
    struct Seen {
        qint64 size = -1;
        std::filesystem::file_time_type modified;
        std::chrono::steady_clock::time_point emptySince;
        QString special;
    };

    QString m_folder;
    QHash<QString, Seen> m_seen; // by the name's bytes, percent-encoded
    QSet<QString> m_stuck;       // could be neither moved nor deleted, by the same key
    int m_nextLookMs = -1;
};

} // namespace gp::readers
