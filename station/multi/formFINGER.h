#pragma once
// formFINGER of gatepass-multi: the station screen with the choice of finance database
// (optAR: AR/1, AR/2, AR/3) and no administration. It renders MultiStationController and forwards
// the operator's clicks to it.
//
//   gp::multi::formFINGER screen;
//   screen.load();                        // AR/1 and Finance chosen, reader started
//   gp::ui::ModalOpener::exec(&screen);   // closing it withdraws the unused keys

#include "station/multi/MultiStationController.h"
#include "ui/WorkIndicator.h"

#include <QDialog>
#include <QTimer>

class QButtonGroup;
class QKeyEvent;
class QLabel;
class QPushButton;
class QRadioButton;

namespace gp::multi {

class formFINGER : public QDialog
{
    Q_OBJECT
public:
    static inline const QString kCaption = QStringLiteral("::: Vantora Finance");

    // The station on the databases of `settings`, as start-up read them.
    explicit formFINGER(const settings::StationSettings& settings, QWidget* parent = nullptr);
    // The station on the stored settings' databases.
    explicit formFINGER(QWidget* parent = nullptr);
    ~formFINGER() override;

    // Places the window and runs the station's load. Raises what the load raises (a reader of a
    // version the program cannot drive), for start-up's handler.
    void load();

    MultiStationController& controller() { return m_controller; }

public Q_SLOTS:
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build();
    void render();
    void showWorking(bool working);
    void unloadOnce();

    MultiStationController m_controller;
    QButtonGroup* m_databases = nullptr;
    QButtonGroup* m_departments = nullptr;
    QRadioButton* m_optAR[kDatabaseCount] = {};
    QRadioButton* m_optBAGIAN[2] = {};
    QLabel* m_label1 = nullptr;
    QLabel* m_label3 = nullptr;
    QLabel* m_lblUser = nullptr;
    QLabel* m_lblKEY = nullptr;
    QLabel* m_picture1 = nullptr;
    QPushButton* m_cmdClear = nullptr;
    QPushButton* m_cmdEXIT = nullptr;
    // The screen's Timer1 (500 ms); no handler is attached, so it is never started.
    QTimer m_timer1;
    bool m_loaded = false;
    ui::WorkIndicator m_working{this};
};

} // namespace gp::multi
