#pragma once
// The setup screen: the station's connection settings, written to section "Setup" of the
// settings store (COMPLETE last). Start-up shows it modally while the setup is incomplete.
// Both programs carry it; the three-database edition shows two more database fields and
// offers no default password.

#include <QDialog>
#include <QString>

class QLineEdit;

namespace gp::setup {

struct SetupVariant {
    bool threeDatabases = false;
    QString defaultPassword; // offered when no PWD is stored

    // gatepass: one database, the configured default password (program option DefaultPassword).
    static SetupVariant gatepass();
    // gatepass-multi: DBAR1 to DBAR3, no default password.
    static SetupVariant multi();
};

class formSETUP : public QDialog
{
    Q_OBJECT
public:
    static inline const QString kUpdateQuestion = QStringLiteral("This will update the windows registry.");
    static inline const QString kClearQuestion = QStringLiteral("This will clear the windows registry.");
    static inline const QString kHelpText = QStringLiteral("Display Help Screen.");

    explicit formSETUP(const SetupVariant& variant, QWidget* parent = nullptr);

    // cmdUpdate: asks, then stores every box and COMPLETE last, and closes.
    void update();
    // cmdClear: asks (Cancel is the default), then deletes the whole section; the boxes keep their text.
    void clearSettings();
    // Toolbar kHelp.
    void help();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* addBox(const QString& name, bool upperCase);
    void loadValues();

    SetupVariant m_variant;
    QLineEdit* m_txtSERVER = nullptr;
    QLineEdit* m_txtDBAR1 = nullptr;
    QLineEdit* m_txtDBAR2 = nullptr;
    QLineEdit* m_txtDBAR3 = nullptr;
    QLineEdit* m_txtUserId = nullptr;
    QLineEdit* m_txtPWD = nullptr;
};

} // namespace gp::setup
