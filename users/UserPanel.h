#pragma once

#include "users/UserRules.h"

#include <QGroupBox>
#include <array>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace gp::users {

// The edit panel frmUSER of the user maintenance screen: its controls and their layout. Behaviour is formUSER's.
class UserPanel : public QGroupBox
{
    Q_OBJECT
public:
    explicit UserPanel(QWidget* parent);

    // Level options are unchecked by code, so the group is not exclusive while that happens.
    void clearLevels();
    int checkedLevel() const;
    int checkedProgram() const;
    // The password masked again and the reveal button released.
    void maskPassword();

    QLineEdit* txtNMUSER;
    QLineEdit* txtPASSWORD;
    QPushButton* cmdA;
    std::array<QRadioButton*, kLevelCount> optLEVEL{};
    QLineEdit* txtNMKOMPUTER;
    QLineEdit* txtIPKOMPUTER;
    QLineEdit* txtSHARE;
    QLineEdit* txtKODECAB;
    QLabel* lblCABANG;
    std::array<QRadioButton*, kProgramCount> optPROGRAM{};
    QPushButton* cmdSAVE;
    QPushButton* cmdCANCEL;

private:
    QButtonGroup* m_levels;
    QButtonGroup* m_programs;
};

} // namespace gp::users
