// gatepass-admin demo-db: an embedded SQLite branch database to try the station with, and a
// folder of finger images for the simulated reader. Users of every level and two AOs are
// enrolled from synthetic fingers; the folder holds other impressions of the same fingers, and
// one finger that belongs to nobody.
#include "AdminCommon.h"

#include "core/db/Connection.h"
#include "core/db/DbError.h"
#include "core/db/FinanceSchema.h"
#include "core/db/Query.h"
#include "core/db/ServerDate.h"
#include "core/db/ServerTarget.h"
#include "core/db/mdlFIELD.h"
#include "core/settings/ProgramOptions.h"
#include "fingerprint/biometrics/Biometrics.h"
#include "fingerprint/engine/Image.h"
#include "fingerprint/readers/FingerImageFile.h"
#include "fingerprint/synthetic/SyntheticFinger.h"
#include "util/Cipher.h"
#include "util/HexCodec.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace gp::admin {
namespace {

// Fixed, so every demo database has the same fingers.
constexpr std::uint64_t kDemoSeed = 2026;
// Impressions 1-4 enrol; 5 and 6 are the touches offered in the reader's window.
constexpr int kEnrolImpressions = 4;

// One row of TBLUSER as fillPeople writes it. The finger number selects a synthetic finger under
// kDemoSeed, so two people with the same number would share a finger. The texts are converted with
// fromLatin1 and have to stay within Latin-1.
struct DemoUser {
    const char* name;
    int level;
    const char* password;
    const char* branch;
    int finger; // 0: no fingerprint enrolled
};

// The summary at the end of demoDbCommand repeats these names, levels and the password rule by
// hand, so a change here needs one there. Branch codes used here should also be among the branches
// of fillReferenceTables.
const DemoUser kUsers[] = {
    {"ADMIN", 0, "admin", "", 1},        {"REGIONAL", 1, "regional", "JKT", 2},
    {"MANAGER", 2, "manager", "JKT", 3}, {"SUPERVISOR", 3, "supervisor", "JKT", 4},
    {"BUDI", 4, "budi", "JKT", 5},       {"SITI", 4, "siti", "BDG", 0},
};

// One row of FINGERAO. The same code and name also stand in the collectors of fillReferenceTables,
// and the two lists have to be kept in step.
struct DemoAo {
    const char* code;
    const char* name;
    const char* password;
    int finger;
};

const DemoAo kAos[] = {{"A0001", "RINA WIJAYA", "rina", 6}, {"A0002", "ANDI PRATAMA", "andi", 7}};
// Has to stay outside the numbers given to people above, 1 to 7; otherwise the "Nobody" images
// would belong to someone enrolled.
constexpr int kNobodysFinger = 8;

// Both members stay empty for a person without a finger, which fillPeople turns into NULL columns.
struct EnrolledFinger {
    QString templateHex;
    QByteArray picture; // PNG of the first impression, the stored finger image
};

// Does without a reader what enrolment does with one: renders impressions 1 to 4, extracts the
// features of each and merges the four into one template. The template is returned as hex text,
// the form in which EnrolCommand.cpp saves templates too.
EnrolledFinger enrol(const engine::SyntheticFinger& finger)
{
    QList<biometrics::FeatureExtraction> samples;
    for (int i = 1; i <= kEnrolImpressions; ++i) {
        readers::RawSample raw;
        // The feature extraction takes a reader's raw sample, so the rendered image is wrapped in
        // one.
        raw.image = readers::toQImage(finger.impression(i));
        samples << biometrics::extractFeatures(raw);
    }
    const std::vector<std::uint8_t> png = engine::encodePng(finger.impression(1));
    // QByteArray copies the bytes it is given here, so the picture stays valid after png is gone.
    return {mdlUTILS::bytesToHex(biometrics::enrolTemplate(samples).Export()),
            QByteArray(reinterpret_cast<const char*>(png.data()), qsizetype(png.size()))};
}

// Writes two images per finger that enrol has not used, so a match in the demo compares different
// impressions and not a picture with itself. Impressions 5 and 6 are numbered 1 and 2 in the file
// names: the label "ADMIN - 0" gives "ADMIN - 0 (1).png" and "ADMIN - 0 (2).png".
void writeTouches(const engine::SyntheticFinger& finger, const QString& folder, const QString& label)
{
    for (int impression : {5, 6}) {
        // Written through QFile, which takes every name Windows does (the engine's paths are narrow).
        const QString path = QDir(folder).filePath(QStringLiteral("%1 (%2).png").arg(label).arg(impression - 4));
        const std::vector<std::uint8_t> png = engine::encodePng(finger.impression(impression));
        QFile out(path);
        // QFile buffers, so a full disk may show up at the flush and not at the write; all three
        // results are tested. The exception leaves through fillPeople, before demoDbCommand has
        // committed.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(reinterpret_cast<const char*>(png.data()), qint64(png.size())) != qint64(png.size()) ||
            !out.flush())
            throw engine::EngineError("cannot write " + QDir::toNativeSeparators(path).toStdString());
    }
}

// Fills the code tables the people refer to. It runs inside the caller's transaction and on the
// connection passed in, so a failed insert leaves through an exception and nothing here is
// committed.
void fillReferenceTables(const QSqlDatabase& db)
{
    const std::pair<const char*, const char*> branches[] = {
        {"JKT", "JAKARTA PUSAT"}, {"BDG", "BANDUNG"}, {"SBY", "SURABAYA"}, {"01", "POS JATINEGARA"}};
    for (const auto& [code, name] : branches)
        db::execute(QStringLiteral("INSERT INTO TBLCABANG (kdcab, keterangan) VALUES (?, ?)"),
                    {QString::fromLatin1(code), QString::fromLatin1(name)}, db);
    // The fourth branch, 01, is left out here: it has a row in TBLCABANG and none in TBLREGCABANG.
    for (const char* code : {"JKT", "BDG", "SBY"})
        db::execute(QStringLiteral("INSERT INTO TBLREGCABANG (kodescab) VALUES (?)"), {QString::fromLatin1(code)}, db);
    // A0003 has no entry in kAos, so it is an AO with a code and a name but no row in FINGERAO,
    // free to be enrolled by hand.
    const std::pair<const char*, const char*> collectors[] = {{"K0001", "AGUS SALIM"},
                                                              {"K0002", "DEWI LESTARI"},
                                                              {"A0001", "RINA WIJAYA"},
                                                              {"A0002", "ANDI PRATAMA"},
                                                              {"A0003", "YUSUF HAKIM"}};
    for (const auto& [code, name] : collectors)
        db::execute(QStringLiteral("INSERT INTO TBLKOLEKTOR (kdkolektor, keterangan) VALUES (?, ?)"),
                    {QString::fromLatin1(code), QString::fromLatin1(name)}, db);
    // The first letter decides: A0001, A0002 and A0003 go into TBLAO as well, while K0001 and
    // K0002 remain collectors alone.
    for (const auto& [code, name] : collectors)
        if (code[0] == 'A')
            db::execute(QStringLiteral("INSERT INTO TBLAO (kdao, keterangan) VALUES (?, ?)"),
                        {QString::fromLatin1(code), QString::fromLatin1(name)}, db);
}

// What the command is doing, a short line each step, on standard error: enrolling takes a few seconds per
// finger, and standard output keeps the summary alone.
QString shellQuoted(const QString& text)
{
    // Text made up of these characters alone means the same to a shell with or without quotes and
    // is returned as it is. The + asks for at least one character, so empty text is quoted and
    // shows as '' instead of vanishing from the command.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./:=@%+-]+$"));
    if (plain.match(text).hasMatch())
        return text;
    // Nothing can be escaped inside single quotes, so an inner quote closes the string, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    return QStringLiteral("'") + QString(text).replace(QStringLiteral("'"), QStringLiteral("'\\''")) +
           QStringLiteral("'");
}

void step(const QString& text)
{
    err(QStringLiteral("gatepass-admin: ") + text);
}

// Inserts the users, then the AOs, and writes their touch images into the fingers folder along the
// way. The images are no part of the caller's transaction: those already written stay when a later
// insert fails.
void fillPeople(const QSqlDatabase& db, const QString& fingers)
{
    const QString key = settings::cipherKey();
    // Read once from the database, so the users share one time stamp.
    const QDateTime now = mdlUTILS::serverDate(db);
    QString rights;
    QString marks;
    // Builds two texts of equal length, the column names and their question marks. The loop that
    // fills in the rights runs over the same list, so names, marks and values agree in number and
    // order when the list grows.
    for (const QString& column : db::tbluserRightsColumns()) {
        rights += QStringLiteral(", ") + column;
        marks += QStringLiteral(", ?");
    }
    for (const DemoUser& u : kUsers) {
        const QString name = QString::fromLatin1(u.name);
        EnrolledFinger enrolled;
        step(u.finger ? QStringLiteral("enrolling user %1 (level %2)").arg(name).arg(u.level)
                      : QStringLiteral("adding user %1 (level %2, no fingerprint)").arg(name).arg(u.level));
        if (u.finger) {
            const engine::SyntheticFinger finger(kDemoSeed, u.finger);
            enrolled = enrol(finger);
            writeTouches(finger, fingers, QStringLiteral("%1 - %2").arg(name, QString::number(u.level)));
        }
        // Positions matter: the first eleven values follow the fixed columns of the INSERT below
        // one by one, and the rights come after them. A missing template or picture is bound as a
        // null QVariant of the column's type, which stores NULL and not an empty text.
        QVariantList values{name,
                            mdlUTILS::encryptText(QString::fromLatin1(u.password), key),
                            u.level,
                            u.level <= 2,
                            QString::fromLatin1(u.branch),
                            QStringLiteral("A"),
                            now,
                            QStringLiteral("DEMO-PC"),
                            QStringLiteral("127.0.0.1"),
                            enrolled.templateHex.isEmpty() ? QVariant(QMetaType(QMetaType::QString))
                                                           : enrolled.templateHex,
                            enrolled.picture.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : enrolled.picture};
        // Levels 0 to 2 get every right; levels 3 and 4 get the columns at index 0, 3, 6 and so
        // on. Seven columns would read 1, 0, 0, 1, 0, 0, 1, so the demo shows both granted and
        // refused rights.
        for (int i = 0; i < db::tbluserRightsColumns().size(); ++i)
            values << (u.level <= 2 || i % 3 == 0 ? 1 : 0);
        // Only the column names and marks from the program's own list are put into the statement's
        // text; the values are bound.
        db::execute(
            QStringLiteral("INSERT INTO TBLUSER (namauser, password, level, share, kodecab, progaccess, tanggal, "
                           "namakomputer, ipkomputer, kodefinger, imgfinger%1) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?%2)")
                .arg(rights, marks),
            values, db);
    }
    for (const DemoAo& ao : kAos) {
        step(QStringLiteral("enrolling AO %1 %2").arg(QString::fromLatin1(ao.code), QString::fromLatin1(ao.name)));
        const engine::SyntheticFinger finger(kDemoSeed, ao.finger);
        const EnrolledFinger enrolled = enrol(finger);
        writeTouches(finger, fingers, QStringLiteral("AO %1").arg(QString::fromLatin1(ao.name)));
        db::execute(
            QStringLiteral("INSERT INTO FINGERAO (kode, nama, fingerdata, fingerimg, password) VALUES (?, ?, ?, ?, ?)"),
            {QString::fromLatin1(ao.code), QString::fromLatin1(ao.name), enrolled.templateHex, enrolled.picture,
             mdlUTILS::encryptText(QString::fromLatin1(ao.password), key)},
            db);
    }
    step(QStringLiteral("writing the touches of a finger enrolled nowhere (\"Nobody\")"));
    // Writes images alone, without a row anywhere, so the station can be tried with a finger it
    // has to refuse.
    writeTouches(engine::SyntheticFinger(kDemoSeed, kNobodysFinger), fingers, QStringLiteral("Nobody"));
}

// The program as the user would type it: its name when it is the one on PATH, else its path.
QString typed(const QString& program, const QString& path)
{
    // The paths are compared, not just the names: when PATH leads to another copy of the program,
    // the quoted full path is printed, so the user runs the copy meant here.
    return QStandardPaths::findExecutable(program) == path ? program : shellQuoted(path);
}

// What points the station at the new database; the database alone changes nothing the station uses.
void printNextCommands(const QString& folder, const QString& name, const QString& fingers)
{
    const QString admin = typed(QStringLiteral("gatepass-admin"), QCoreApplication::applicationFilePath());
    const QDir here(QCoreApplication::applicationDirPath());
    // Installed, the station sits beside this program; in a build folder, under apps/.
    QString station = here.absoluteFilePath(QStringLiteral("gatepass"));
    // The fallback path climbs out of the build folder with "../.."; canonicalFilePath below
    // resolves those steps before the path is printed.
    if (!QFile::exists(station))
        station = here.absoluteFilePath(QStringLiteral("../../apps/gatepass/gatepass"));
    out(QStringLiteral("next, to try it (the branch name is the first line of /etc/PARAMCAB.TXT):"));
    // The server is given as SQLITE: plus the folder, the same form demoDbCommand opens the
    // database with. The folder, the name and the finger paths go through shellQuoted, so blanks
    // in them survive pasting.
    out(QStringLiteral("  %1 setup --server %2 --db %3 --uid '' --pwd ''")
            .arg(admin, shellQuoted(QStringLiteral("SQLITE:") + folder), shellQuoted(name)));
    out(QStringLiteral("  %1 reader --driver simulated --fingers %2 --inbox %3 --window 1")
            .arg(admin, shellQuoted(fingers), shellQuoted(QDir(folder).filePath(QStringLiteral("inbox")))));
    out(QStringLiteral("  %1").arg(typed(QStringLiteral("gatepass"), QFileInfo(station).canonicalFilePath())));
}

} // namespace

// Settles the names first, then replaces an old file, then builds the new database and fills it in
// one transaction. Exit statuses differ by outcome: usage for a name that gives no file, kept when
// the user declines, failed for the rest.
int demoDbCommand(const QStringList& args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Creates the demo SQLite database and its finger images."));
    const QCommandLineOption folderOption(QStringLiteral("folder"), QStringLiteral("folder of the database file"),
                                          QStringLiteral("dir"));
    const QCommandLineOption nameOption(QStringLiteral("name"), QStringLiteral("database name (DBAR1)"),
                                        QStringLiteral("name"), QStringLiteral("DEMO"));
    const QCommandLineOption fingersOption(QStringLiteral("fingers"), QStringLiteral("folder for the finger images"),
                                           QStringLiteral("dir"));
    const QCommandLineOption yes(QStringLiteral("yes"), QStringLiteral("Replace an existing database without asking"));
    parser.addOptions({folderOption, nameOption, fingersOption, yes});
    if (const std::optional<int> done = parseCommandLine(parser, args, kDemoDbUsage))
        return *done;
    // Made absolute because the folder is printed in commands the user may run from another
    // directory, where a relative path would lead elsewhere.
    const QString folder =
        parser.isSet(folderOption)
            ? QDir(parser.value(folderOption)).absolutePath()
            : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/gatepass/demo");
    const QString fingers = parser.isSet(fingersOption) ? QDir(parser.value(fingersOption)).absolutePath()
                                                        : QDir(folder).filePath(QStringLiteral("fingers"));
    const QString name = parser.value(nameOption);
    QString file;
    try {
        // Worked out before anything on disk is touched, so a refused name costs nothing.
        file = db::sqliteFile(folder, name);
    } catch (const db::DbError& e) {
        err(QStringLiteral("gatepass-admin demo-db: %1").arg(e.description()));
        return kExitUsage;
    }
    // Declining leaves the old file as it was. Once it is removed, the old data is gone even if a
    // later step fails.
    if (QFile::exists(file)) {
        if (!confirm(QStringLiteral("%1 exists. Replace it with a new demo database?").arg(file), parser.isSet(yes))) {
            out(QStringLiteral("gatepass-admin: kept %1").arg(file));
            return kExitKept;
        }
        if (!QFile::remove(file)) {
            err(QStringLiteral("gatepass-admin demo-db: cannot remove %1").arg(file));
            return kExitFailed;
        }
    }
    if (!QDir().mkpath(folder) || !QDir().mkpath(fingers)) {
        err(QStringLiteral("gatepass-admin demo-db: cannot create %1 or %2").arg(folder, fingers));
        return kExitFailed;
    }

    const QString connection = QStringLiteral("demo-db");
    // To be called only when no QSqlDatabase object on this connection is left. Both calls stand
    // after the try block, where db and transaction have been destroyed.
    const auto closeDatabase = [&connection] {
        QSqlDatabase::database(connection, false).close();
        QSqlDatabase::removeDatabase(connection);
    };
    try {
        step(QStringLiteral("creating %1").arg(QDir::toNativeSeparators(file)));
        db::createSqliteDatabase(folder, name);
        const QSqlDatabase db = db::openDatabase(connection, QStringLiteral("SQLITE:") + folder, name, {}, {});
        db::createFinanceSchema(db);
        mdlFIELD::createWorkTables(db);
        // Declared after db, so it is destroyed first, while the connection is still open. The
        // tables are created before it begins; the rows are written inside it.
        db::Transaction transaction(db);
        step(QStringLiteral("filling the branch, collector and AO code tables"));
        fillReferenceTables(db);
        fillPeople(db, fingers);
        transaction.commit();
    } catch (const std::exception& e) {
        err(QStringLiteral("gatepass-admin demo-db: %1").arg(QString::fromUtf8(e.what())));
        // Closed before the file is removed, since Windows does not delete a file that is still
        // open. Removing it keeps a half-filled database from being taken for a finished one; the
        // finger images already written stay.
        closeDatabase();
        QFile::remove(file);
        return kExitFailed;
    }
    closeDatabase();
    out(QStringLiteral("gatepass-admin: demo database %1").arg(file));
    out(QStringLiteral("gatepass-admin: finger images for the simulated reader in %1").arg(fingers));
    // Written out by hand, not built from kUsers and kAos.
    out(QStringLiteral(
        "  users (password = name in lower case): ADMIN 0, REGIONAL 1, MANAGER 2, SUPERVISOR 3, BUDI 4, "
        "SITI 4 (no fingerprint); AOs A0001 RINA WIJAYA, A0002 ANDI PRATAMA; \"Nobody\" is enrolled nowhere"));
    printNextCommands(folder, name, fingers);
    return kExitOk;
}

} // namespace gp::admin
