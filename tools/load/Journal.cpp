/*
 * Writes and reads the tab-separated journal of one station. The constructor opens the file for
 * appending, touch() and event() turn their values into a list of fields, and writeLine() cleans,
 * joins and flushes them as one line. read() reverses this by field position, so the order of
 * fields in the writers and in read() has to change together.
 */
#include "Journal.h"

#include <QDateTime>
#include <QFileInfo>

#include <stdexcept>

namespace gp::load {
namespace {

// Screen texts never carry tabs or line ends on purpose; a stray one must not split the line.
QString field(const QString& text)
{
    // Each tab, line feed or carriage return becomes one space, so the text keeps its length and
    // the line keeps its number of fields.
    QString clean = text;
    clean.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    clean.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return clean;
}

} // namespace

qint64 JournalContents::eventTime(const QString& name) const
{
    // Events are searched in file order, so with repeated names the earliest line wins.
    for (const EventRecord& e : events)
        if (e.name == name)
            return e.at;
    return -1;
}

qint64 Journal::now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

Journal::Journal(const QString& path) : m_file(path)
{
    // Append keeps the lines already in the file, so a second Journal on the same path continues
    // it.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        throw std::runtime_error("cannot write journal " + path.toStdString() + ": " +
                                 m_file.errorString().toStdString());
}

void Journal::touch(const TouchRecord& r)
{
    writeLine({QStringLiteral("T"), QString::number(r.start), QString::number(r.end), r.touched, r.user, r.key, r.event,
               r.red ? QStringLiteral("1") : QStringLiteral("0"), QString::number(r.taken)});
}

void Journal::event(const QString& name, const QString& detail)
{
    // The event is stamped here, at the moment of writing, whereas a touch brings its own times.
    writeLine({QStringLiteral("E"), QString::number(now()), name, detail});
}

void Journal::writeLine(const QStringList& fields)
{
    QStringList clean;
    for (const QString& f : fields)
        clean << field(f);
    m_file.write((clean.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8());
    // Without the flush, lines would wait in QFile's buffer and be lost if the process were
    // killed.
    m_file.flush();
}

JournalContents Journal::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error("cannot read journal " + path.toStdString());
    JournalContents contents;
    contents.station = QFileInfo(path).completeBaseName();
    while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine());
        if (line.endsWith(QLatin1Char('\n')))
            line.chop(1);
        const QStringList f = line.split(QLatin1Char('\t'));
        // A touch needs exactly nine fields, the letter and eight values, so a line cut off before
        // its last tab is skipped. An event needs three; value(3) gives an empty detail when the
        // fourth is absent.
        if (f.value(0) == QLatin1String("T") && f.size() == 9)
            contents.touches << TouchRecord{f[1].toLongLong(),          f[2].toLongLong(), f[3], f[4], f[5], f[6],
                                            f[7] == QLatin1String("1"), f[8].toLongLong()};
        else if (f.value(0) == QLatin1String("E") && f.size() >= 3)
            contents.events << EventRecord{f[1].toLongLong(), f[2], f.value(3)};
    }
    return contents;
}

} // namespace gp::load
