// gatepass-admin enrol: the fingerprint of a user or an AO from the command line, the way to enrol the
// first administrator of a database nobody can yet open the enrolment screens on. It takes the samples
// through the reader's enrolment control, with the enrolment screen's prompts, and saves through the
// screens' own checks and statements: the person must exist, the finger must not be someone else's,
// and the template goes to the same column.
#include "AdminCommon.h"

#include "core/Globals.h"
#include "core/db/DbError.h"
#include "core/db/Query.h"
#include "fingerprint/biometrics/Biometrics.h"
#include "fingerprint/biometrics/FPRegisterTemplateX.h"
#include "fingerprint/readers/Readers.h"
#include "fingerprint/screens/DuplicateFinger.h"
#include "fingerprint/screens/EnrolmentState.h"
#include "fingerprint/screens/FingerRecords.h"
#include "util/HexCodec.h"
#include "util/TextHelpers.h"

#include <QCommandLineParser>
#include <QEventLoop>
#include <QFileInfo>

namespace gp::admin {
namespace {

// Built in enrolCommand by position, so the order of the members matters. For an AO, name stays
// empty until startProblem fills it in.
struct Enrolee {
    bool user = true;
    QString code; // namauser or FINGERAO.kode, upper case as the screens type it
    QString name; // the AO's name from TBLKOLEKTOR
};

// The enrolment screens' checks before START: the person exists (a user in TBLUSER, an AO in TBLKOLEKTOR)
// and the AO's code and name fit the columns. Empty when enrolment may start.
QString startProblem(Enrolee& enrolee)
{
    // A user needs just a row in TBLUSER. The code is compared as it stands, already in upper
    // case.
    if (enrolee.user) {
        if (db::scalar(QStringLiteral("SELECT COUNT(*) FROM TBLUSER WHERE namauser = ?"), {enrolee.code})
                .toLongLong() == 0)
            return QStringLiteral("User %1 tidak ada di TBLUSER; data finger tidak disimpan.").arg(enrolee.code);
        return {};
    }
    if (const auto refusal = mdlUTILS::tooLong(QStringLiteral("Kode AO"), enrolee.code, 5))
        return *refusal;
    // Changes the caller's enrolee: the name found here is shown before the samples are taken and
    // saved with the template. A collector with a blank name is refused like one that does not
    // exist.
    enrolee.name = fingerrecords::kolektorName(enrolee.code).trimmed();
    if (enrolee.name.isEmpty())
        return QStringLiteral("Kode AO %1 tidak ada di TBLKOLEKTOR").arg(enrolee.code);
    if (const auto refusal = mdlUTILS::tooLong(QStringLiteral("Nama AO"), enrolee.name, 25))
        return *refusal;
    return {};
}

// Runs the enrolment control until it ends: the touches of `images` on a simulated reader of their own, or
// the configured reader's touches with the screen's prompts. Returns the template, or nothing after saying why.
std::optional<QByteArray> takeSamples(const QStringList& images, int dpi)
{
    // Null means the configured reader is used; the handlers below also test it to tell the two
    // kinds of run apart. It is not owned here and is not used after resetReaderBackend.
    readers::SimulatedBackend* simulated = nullptr;
    if (!images.isEmpty()) {
        settings::ReaderSettings settings;
        settings.dpi = dpi;
        simulated = readers::installSimulatedReader(settings);
    }
    biometrics::FPRegisterTemplateX control;
    // Serves as the context of the connections below. It is declared after control and so
    // destroyed before it, which ends the connections before control goes.
    fingerprint::EnrolmentState state;
    std::optional<QByteArray> result;
    // Needed beside loop.quit(), which does nothing when the loop is not running. Images are fed
    // without a loop, and with a reader the end may come before exec(); without this flag the
    // command would then wait for good.
    bool ended = false;
    QString lastLine;
    QEventLoop loop;
    // Prints a prompt once however often the state reports it. An empty line prints nothing but is
    // remembered, so the same prompt after it is printed again.
    const auto say = [&lastLine](const QString& line) {
        if (!line.isEmpty() && line != lastLine)
            out(line);
        lastLine = line;
    };
    QObject::connect(&state, &fingerprint::EnrolmentState::changed, &state, [&] { say(state.progress()); });
    QObject::connect(
        &control, &biometrics::FPRegisterTemplateX::SampleTaken, &state,
        [&](int taken, int needed, const readers::RawSample& raw) { state.sampleTaken(taken, needed, raw.image); });
    QObject::connect(
        &control, &biometrics::FPRegisterTemplateX::SamplePoor, &state,
        [&](const QString& reason, const readers::RawSample& raw) {
            state.samplePoor(biometrics::FPRegisterTemplateX::kSamplesNeeded, raw.image);
            // At a reader the person simply touches again. The image files are exactly as many as
            // are needed, with none to spare for a poor one, so the run ends here.
            if (simulated) {
                err(QStringLiteral("gatepass-admin enrol: a poor sample (%1); give four good images").arg(reason));
                ended = true;
            }
        });
    QObject::connect(&control, &biometrics::FPRegisterTemplateX::Done, &state, [&](const biometrics::Template& tpl) {
        // An empty template means the samples did not make one. It is passed on as nothing, and
        // the result is then read back from the state.
        state.completed(tpl.isEmpty() ? std::nullopt : std::optional<QByteArray>(tpl.Export()));
        result = state.heldTemplate();
        ended = true;
        loop.quit();
    });
    // Unplugging the reader does not end the run: neither ended nor the loop is touched, so
    // enrolment can go on when a reader is connected.
    QObject::connect(&control, &biometrics::FPRegisterTemplateX::DevDisconnected, &state, [&] {
        state.deviceDisconnected();
        say(state.status() + QStringLiteral(" (waiting for a reader; Ctrl+C ends)"));
    });
    QObject::connect(&control, &biometrics::FPRegisterTemplateX::DevConnected, &state, [&] {
        state.deviceConnected();
        say(state.status());
    });
    QObject::connect(&control, &biometrics::FPRegisterTemplateX::Error, &state, [&](int code) {
        state.error(code);
        // Says why here; result is left unset, and enrolCommand adds that nothing was saved.
        err(QStringLiteral("gatepass-admin enrol: %1 (%2)").arg(state.status(), control.lastErrorDescription()));
        ended = true;
        loop.quit();
    });

    // The state is started before the control, so a signal sent while the control starts finds it
    // ready.
    state.start(biometrics::FPRegisterTemplateX::kSamplesNeeded);
    control.startEnrolment();
    if (simulated) {
        // No event loop runs in this branch, so the handlers above have to run within touchFile.
        // That is why ended can be tested before the next image.
        for (const QString& image : images) {
            if (ended)
                break;
            say(QStringLiteral("  %1").arg(image));
            if (!simulated->reader()->touchFile(image)) {
                err(QStringLiteral("gatepass-admin enrol: %1 is not a finger image").arg(image));
                ended = true;
            }
        }
        // The control is stopped before the simulated reader it listens to is taken away.
        control.cancelEnrolment();
        readers::resetReaderBackend();
        return result;
    }
    if (!ended)
        loop.exec();
    return result;
}

} // namespace

// Checks the arguments, the files, the connection and the person, in that order, before the first
// sample is asked for. Nothing is saved until the samples have made a template and the finger has
// been compared with those already held.
int enrolCommand(const QStringList& args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Enrols the fingerprint of a user (TBLUSER.kodefinger) or an AO (FINGERAO.fingerdata) "
                       "from four touches of the configured reader, or from four image files, with the checks "
                       "of the enrolment screens. The way to enrol the first Admin of a new database."));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("TBLUSER.namauser to enrol"),
                                  QStringLiteral("name"));
    const QCommandLineOption ao(QStringLiteral("ao"), QStringLiteral("AO code (TBLKOLEKTOR.kdkolektor) to enrol"),
                                QStringLiteral("kode"));
    const QCommandLineOption images(QStringLiteral("images"),
                                    QStringLiteral("Take the four samples from the image files given "
                                                   "(PNG, BMP, TIFF, PGM or JPEG) instead of the reader"));
    const QCommandLineOption dpi(QStringLiteral("dpi"), QStringLiteral("Resolution of the image files (500)"),
                                 QStringLiteral("n"));
    parser.addOptions({user, ao, images, dpi});
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("With --images: the four image files"));
    if (const std::optional<int> done = parseCommandLine(parser, args, kEnrolUsage))
        return *done;
    const int needed = biometrics::FPRegisterTemplateX::kSamplesNeeded;
    const QStringList files = parser.positionalArguments();
    bool dpiOk = true;
    // 0 stands for an option that was not given; text that is no number clears dpiOk and ends in
    // the usage message.
    const int dpiValue = parser.isSet(dpi) ? parser.value(dpi).toInt(&dpiOk) : 0;
    // The two flags are equal when both --user and --ao are given or neither is, so exactly one is
    // accepted. With --images the count of files has to match; without it, a stray file such as
    // a.png is refused instead of being ignored.
    if (parser.isSet(user) == parser.isSet(ao) || (parser.isSet(images) ? files.size() != needed : !files.isEmpty()) ||
        !dpiOk || dpiValue < 0) {
        err(QStringLiteral("usage: %1").arg(QLatin1String(kEnrolUsage)));
        return kExitUsage;
    }
    // Tested before connecting, so a mistyped path is reported before the database is involved.
    for (const QString& file : files)
        if (!QFileInfo(file).isFile()) {
            err(QStringLiteral("gatepass-admin enrol: no file %1").arg(file));
            return kExitFailed;
        }
    // budi becomes BUDI here, and this form is used for the lookups, the duplicate check and the
    // save alike.
    Enrolee enrolee{parser.isSet(user), (parser.isSet(user) ? parser.value(user) : parser.value(ao)).toUpper(), {}};
    if (enrolee.code.trimmed().isEmpty()) {
        err(enrolee.user ? QStringLiteral("Nama User tidak boleh kosong")
                         : QStringLiteral("Kode AO tidak boleh kosong"));
        return kExitUsage;
    }
    if (!loadApplicationName() || !connectLikeStation())
        return kExitFailed;

    try {
        // Runs before the samples, so nobody gives four touches for a person whose template could
        // not be saved.
        if (const QString problem = startProblem(enrolee); !problem.isEmpty()) {
            err(QStringLiteral("gatepass-admin enrol: ") + problem);
            return kExitFailed;
        }
        out(enrolee.user ? QStringLiteral("Enrolling user %1").arg(enrolee.code)
                         : QStringLiteral("Enrolling AO %1 %2").arg(enrolee.code, enrolee.name));
        const std::optional<QByteArray> enrolled = takeSamples(files, dpiValue);
        if (!enrolled) {
            err(QStringLiteral("gatepass-admin enrol: Data finger belum tersimpan"));
            return kExitFailed;
        }
        const QString hex = mdlUTILS::bytesToHex(*enrolled);
        const auto kind = enrolee.user ? duplicatefinger::Enrolee::User : duplicatefinger::Enrolee::Ao;
        // Compared in the same hex form that is saved, and before either save. The kind goes along
        // with the code because users and AOs are kept in different tables.
        if (const std::optional<QString> holder = duplicatefinger::otherHolder(kind, enrolee.code, hex)) {
            err(QStringLiteral("gatepass-admin enrol: ") + duplicatefinger::kAlreadyEnrolled.arg(*holder));
            return kExitFailed;
        }
        if (enrolee.user) {
            // False means that no such user was found when saving. startProblem found the row
            // earlier, but it may have been deleted while the samples were taken.
            if (!fingerrecords::saveUserTemplate(enrolee.code, hex)) {
                err(QStringLiteral("gatepass-admin enrol: User %1 tidak ada di TBLUSER; data finger tidak disimpan.")
                        .arg(enrolee.code));
                return kExitFailed;
            }
        } else {
            fingerrecords::saveAoTemplate(enrolee.code, enrolee.name, hex);
        }
    } catch (const db::DbError& e) {
        err(QStringLiteral("gatepass-admin enrol: Proses database gagal: %1").arg(e.description()));
        return kExitFailed;
    } catch (const readers::ReaderError& e) {
        err(QStringLiteral("gatepass-admin enrol: %1").arg(e.description()));
        return kExitFailed;
    }
    out(QStringLiteral("DATA FINGER BERHASIL DISIMPAN"));
    return kExitOk;
}

} // namespace gp::admin
