#pragma once
// The station screen's behaviour, without widgets: the load order, the department, the reader's
// events, the sample flow (picture, poor scan, identification, recording, result line), the
// idle housekeeping timer, Clear, Register and the check-out entry. formFINGER only renders
// what this object holds and forwards its buttons; tests drive it directly or through the
// real screen.
//
// Reuse: the three-database edition subclasses it and overrides the virtual steps below
// (housekeeping at load and at the fifth idle minute, the Finance recording, whether levels and
// Register apply). Everything else, including the reader handling, is shared.
//
// Every handler catches what it raises, so a failing statement never escapes into the event
// loop; only load() raises, to the start-up's handler, which shows the failure and ends the
// program (a station that cannot load its tables must not start).
//
// Database trouble during an attempt is said on the result line in red. When the connection is
// gone the attempt is run once more at once (the checked calls reopen the connection first, so
// a server that restarted meanwhile costs the person nothing); if the server still cannot be
// reached the station says "Koneksi database terputus", retries the connection in the
// background with a growing pause, and every touch meanwhile tries again by itself.
//
// A touch waits for the database at most the database timeout and a little more in all
// (db::WaitBudget); a server that does not answer in that time counts as gone, and the touches
// after it fail at once while the background retries find out when it answers again. A sample
// that waited longer than kStaleTouchMs before its turn came (the window was blocked meanwhile)
// is dropped: the person who touched may have gone, and nobody may be given a key they cannot see.

#include "core/db/DbError.h"
#include "core/db/Reconnector.h"
#include "fingerprint/biometrics/Biometrics.h"
#include "fingerprint/readers/ReaderList.h"
#include "fingerprint/readers/Samples.h"
#include "station/FailedTouchPause.h"
#include "station/Identification.h"
#include "station/KeyIssuer.h"
#include "station/StoredFingersPreload.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QTimer>

class QWidget;

namespace gp::station {

class StationController : public QObject
{
    Q_OBJECT
public:
    static inline const QString kActivating = QStringLiteral("FingerPrint Sedang DiAktifkan ....");
    static inline const QString kPlaceFinger = QStringLiteral("Letakan Jari Anda pada FingerPrint");
    static inline const QString kNoReader = QStringLiteral("FingerPrint Belum Terpasang !!!");
    static inline const QString kProcessing = QStringLiteral("Sidik Jari di-Process");
    static inline const QString kDone = QStringLiteral("Proses Selesai !!!");
    static inline const QString kPoorScan = QStringLiteral("Hasil Scan Tidak Bagus");
    static inline const QString kFailed = QStringLiteral("Generate key Gagal, Ulangi !!!");
    static inline const QString kCooling = QStringLiteral("FingerPrint sedang didinginkan, tunggu sebentar ...");
    // Label3 while the station pauses after repeated failed identifications; %1 = seconds left.
    static inline const QString kPausedAfterFailures =
        QStringLiteral("Terlalu banyak percobaan gagal, tunggu %1 detik");
    static inline const QString kHousekeepingFailed = QStringLiteral("Proses harian gagal: ");
    // Label1 while an attempt waits for the database.
    static inline const QString kWaitingForDatabase = QStringLiteral("Mohon tunggu, memeriksa data ...");
    // Label3 (red) when an attempt could not reach the server, and when it is back.
    static inline const QString kConnectionLost = QStringLiteral("Koneksi database terputus");
    static inline const QString kConnectionBack = QStringLiteral("Koneksi database tersambung kembali");
    // Label3 (red) when the database refused the attempt's work (a lock held too long, a failed write).
    static inline const QString kDatabaseFailed = QStringLiteral("Proses database gagal, ulangi !!!");
    // Label3 (red) for a touch that waited for the station longer than kStaleTouchMs: whoever
    // touched may have gone, so it gets no key.
    static inline const QString kStaleTouch = QStringLiteral("Sidik jari terlalu lama menunggu, ulangi !!!");
    static constexpr qint64 kStaleTouchMs = 3000;
    static inline const QColor kBlack{0, 0, 0};
    static inline const QColor kBlue{0, 0, 255};
    static inline const QColor kRed{255, 0, 0};
    static constexpr int kIdleIntervalMs = 60000;
    static constexpr int kIdleTicksForHousekeeping = 5;

    explicit StationController(QObject* parent = nullptr);
    ~StationController() override;

    // Load: housekeeping, Finance chosen, reader start-up, idle timer running. Raises db::DbError
    // when the housekeeping fails, and readers::ReaderError for a reader whose software version
    // the program cannot work with; any other reader failure is shown ("Informasi") and the
    // station goes on without taking samples. `window` owns the reader subscriptions.
    void load(QWidget* window);
    // Unsubscribes every reader and drops the reader list, ignoring failures.
    void unload();

    // --- what the screen shows ---
    const QString& statusText() const { return m_status; } // Label1
    const QString& userText() const { return m_user; }     // lblUSER
    const QString& keyText() const { return m_key; }       // lblKEY
    const QString& eventText() const { return m_event; }   // Label3
    const QColor& eventColour() const { return m_eventColour; }
    const QImage& picture() const { return m_picture; } // Picture1
    bool registerVisible() const { return m_registerVisible; }
    bool checkOutButtonVisible() const { return m_registerVisible; } // cmdNOPK, see checkOut()
    bool checkOutEntryVisible() const { return m_checkOutEntry; }    // txtUSER

    // --- state ---
    Department department() const { return m_department; }
    QString bagian() const { return departmentCode(m_department); }
    bool readerReady() const { return m_readerReady; }
    int idleTicks() const { return m_idleTicks; }
    readers::ReaderList* readerList() const { return m_devices; }
    QTimer& idleTimer() { return m_timer2; }
    // Ignores touches after repeated failed identifications; load() takes its limits from the
    // settings. Tests shorten its countdown timer.
    FailedTouchPause& failedTouchPause() { return m_pause; }

    // Retries a lost connection in the background (tests shorten its pauses).
    db::Reconnector& reconnector() { return m_reconnector; }
    // True from the start of an attempt's slow work (features, database) to its end.
    bool working() const { return m_working; }

    // Size of the picture box in pixels; the sample's picture is made at this size.
    void setPictureSize(const QSize& size) { m_pictureSize = size; }
    // Keys of the Finance recording (tests give fixed keys to provoke a clash).
    void setKeySource(KeyIssuer::KeySource keys) { m_issuer = KeyIssuer(std::move(keys)); }

public Q_SLOTS:
    void selectDepartment(gp::station::Department department);
    void fingerTouching();
    void fingerLeaving();
    void readerCooling(bool cooling);
    // A reader failure, such as a refused file of the simulated reader: its text on the result line.
    void readerError(int code, const QString& description);
    void sampleAcquired(const gp::readers::RawSample& pRawSample);
    void deviceConnected(const QString& serNum);
    void deviceDisconnected(const QString& serNum);
    void idleTick();
    void clear();
    // Opens user maintenance (Finance) or AO enrolment (Marketing) over `parent`, with gLevel the
    // level of the user who made Register appear. Does nothing while Register is hidden.
    void openRegister(QWidget* parent);
    // Check-out entry: offered with Register (an Admin, Regional or Manager was identified here).
    void showCheckOutEntry();
    // Marks the IN rows of `userName` OUT at the server's time; the entry is emptied and hidden.
    void checkOut(const QString& userName);

Q_SIGNALS:
    void changed();
    // An attempt starts (true) or ends (false) its slow work. The screen shows the busy cursor
    // and paints what changed before the work blocks the event loop.
    void workingChanged(bool working);

protected:
    // Load step of the housekeeping: appHISGENERATE, then delFINGERAO. Raises db::DbError.
    virtual void loadHousekeeping();
    // Fifth idle minute: delFINGERAO, then appHISGENERATE. Raises db::DbError.
    virtual void idleHousekeeping();
    // Before the department's list is used: Marketing clears the AO list of earlier days.
    virtual void departmentHousekeeping(Department department);
    // Records the key of an identified Finance user; returns it, or "" when refused.
    virtual QString recordFinance(const Person& person);
    // Whether identified levels count here: gLevel and the Register button.
    virtual bool usesLevels() const { return true; }
    // After the idle housekeeping, with a key on screen: whether that key still stands as issued. The key stays
    // on screen here; an edition whose housekeeping withdraws keys checks. Raises db::DbError.
    virtual bool shownKeyStillIssued() { return true; }
    // The result on screen is a key of the Finance recording (not an AO's code).
    bool keyShown() const { return !m_key.isEmpty() && m_keyDepartment == Department::Finance; }

    void setEvent(const QString& text, const QColor& colour);
    void setStatus(const QString& text);

private:
    void startReaders(QWidget* window);
    void subscribeAll();
    void unsubscribeAll();
    void identifyAndIssue(const biometrics::FeatureSet& featureSet);
    void identifyAndIssueOnce(const biometrics::FeatureSet& featureSet);
    void dropStaleTouch();
    // The result line for a failed database call; a lost connection starts the background retries.
    QString databaseTrouble(const db::DbError& error);
    // A lost connection starts the background retries.
    void reconnectIfLost(const db::DbError& error);
    void connectionBack();
    void setWorking(bool working);
    void hideRegister();
    void countAttempt(bool identified);
    void showPauseCountdown(int secondsLeft);
    void endPause();

    Department m_department = Department::Finance;
    Department m_keyDepartment = Department::Finance; // the department of the result in m_key
    KeyIssuer m_issuer;
    QPointer<readers::ReaderList> m_devices;
    QPointer<QWidget> m_window;
    QTimer m_timer2;
    FailedTouchPause m_pause;
    db::Reconnector m_reconnector;
    StoredFingersPreload m_preload;
    QSize m_pictureSize{180, 220};
    bool m_readerReady = false;
    bool m_busy = false;
    bool m_working = false;
    int m_idleTicks = 0;
    int m_registerLevel = kNoLevel;

    QString m_status = QStringLiteral("Label1");
    QString m_user;
    QString m_key;
    QString m_event = QStringLiteral("Event");
    QColor m_eventColour = kBlack;
    QImage m_picture;
    bool m_registerVisible = false;
    bool m_checkOutEntry = false;
};

} // namespace gp::station
