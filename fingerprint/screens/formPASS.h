#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace gp::fingerprint {

// The AO password screen: shows the AO's current password and stores a new one in FINGERAO.password in
// the cipher form the finance applications read.
class formPASS : public QDialog
{
    Q_OBJECT
public:
    formPASS(const QString& aoCode, QWidget* parent = nullptr);

    const QString& aoCode() const { return m_code; }
    const QString& aoName() const { return m_name; }

private:
    void load();
    void toggleMask();
    void save();

    QString m_code;
    QString m_name;
    QLabel* m_lblUSER = nullptr;
    QLineEdit* m_txtPASS = nullptr;
    QPushButton* m_cmdSAVE = nullptr;
    QPushButton* m_cmdA = nullptr;
};

} // namespace gp::fingerprint
