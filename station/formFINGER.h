#pragma once
// The station screen of gatepass. It renders a StationController and forwards its buttons, the
// department options and the check-out entry; the behaviour lives in the controller.
//
//   formFINGER screen;
//   screen.load();                      // raises on failure: start-up reports it
//   ui::ModalOpener::exec(&screen);     // the program ends when it closes

#include "station/StationController.h"
#include "ui/WorkIndicator.h"

#include <QDialog>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class QToolButton;

namespace gp::station {

class formFINGER : public QDialog
{
    Q_OBJECT
public:
    explicit formFINGER(QWidget* parent = nullptr);
    ~formFINGER() override;

    // Places the window and runs the controller's load.
    void load();
    StationController& controller() { return m_controller; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void build();
    void render();
    void showWorking(bool working);
    void placeWindow();

    StationController m_controller;
    QButtonGroup* m_bagian = nullptr;
    QRadioButton* m_finance = nullptr;
    QRadioButton* m_marketing = nullptr;
    QLabel* m_lblUSER = nullptr;
    QLabel* m_lblKEY = nullptr;
    QLabel* m_label1 = nullptr;
    QLabel* m_label3 = nullptr;
    QLabel* m_picture1 = nullptr;
    QPushButton* m_cmdREGISTER = nullptr;
    QPushButton* m_cmdNOPK = nullptr;
    QLineEdit* m_txtUSER = nullptr;
    QTimer* m_timer1 = nullptr;
    bool m_unloaded = false;
    ui::WorkIndicator m_working{this};
};

} // namespace gp::station
