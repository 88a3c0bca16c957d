#pragma once

#include "users/AccessStore.h"

#include <QDialog>
#include <QString>
#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace gp::users {

// The program access rights of one user (the TBLUSER acc... columns the finance applications read). Opened
// modally from user maintenance for the user named NMUSER; Save writes every right and closes.
class formACCESS : public QDialog
{
    Q_OBJECT
public:
    explicit formACCESS(const QString& userName, QWidget* parent = nullptr);

    QString NMUSER;

    void INISIALISASI();
    void LOADACCESS();

    QCheckBox* chkPROGRAM(int index) const { return m_program[static_cast<size_t>(index)]; }
    QCheckBox* chkKP(int index) const { return m_kp[static_cast<size_t>(index)]; }
    QGroupBox* frmACCESS2() const { return m_frame2; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void kartuPiutangChanged(bool ticked);
    void save();
    users::UserRights boxes() const;

    QLabel* m_name;
    QGroupBox* m_frame1;
    QGroupBox* m_frame2;
    std::array<QCheckBox*, users::kProgramRights.size()> m_program{};
    std::array<QCheckBox*, users::kKartuPiutangRights.size()> m_kp{};
    QPushButton* m_save;
    bool m_placed = false;
};

} // namespace gp::users
