#pragma once
// What one station of a load run did, one line per touch or event, written as it happens (so
// a station that is killed leaves everything up to its last touch) and read back by the
// checker. Lines are tab-separated; times are milliseconds since the epoch, so the journals of
// all stations and the driver's server events share one clock.
//
//   T  start  end  touched-user  shown-user  shown-key  Label3  red(0/1)  taken
//   E  time   name  detail          (ready, load, end, message, freeze, ...)
// `taken` is when the finger was put on the reader: the touch's slot, which it may have been
// delivered after when the window was blocked at that moment.

#include <QFile>
#include <QList>
#include <QString>

namespace gp::load {

struct TouchRecord {
    qint64 start = 0;
    qint64 end = 0;
    QString touched; // the user whose finger was put on the reader
    QString user;    // lblUSER after the touch
    QString key;     // lblKEY after the touch
    QString event;   // Label3 after the touch
    bool red = false;
    qint64 taken = 0;
};

struct EventRecord {
    qint64 at = 0;
    QString name;
    QString detail;
};

struct JournalContents {
    QString station; // the file's name without its folder and suffix
    QList<TouchRecord> touches;
    QList<EventRecord> events;
    // Time of the first event `name`, or -1.
    qint64 eventTime(const QString& name) const;
};

class Journal
{
public:
    static qint64 now();

    // Raises std::runtime_error when the file cannot be created.
    explicit Journal(const QString& path);
    void touch(const TouchRecord& record);
    void event(const QString& name, const QString& detail = QString());

    // Raises std::runtime_error when the file cannot be read.
    static JournalContents read(const QString& path);

private:
    void writeLine(const QStringList& fields);
    QFile m_file;
};

} // namespace gp::load
