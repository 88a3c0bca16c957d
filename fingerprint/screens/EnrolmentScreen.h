#pragma once

#include "fingerprint/screens/EnrolmentState.h"

#include <QDialog>

class QBoxLayout;
class QGridLayout;
class QLabel;
class QPushButton;

namespace gp::biometrics {
class FPRegisterTemplateX;
}

namespace gp::fingerprint {

// What formREGFINGERAO and formREGFINGER have in common: the reader's enrolment control, the status line,
// the progress of the four samples and the START / CANCEL / Get Image Finger buttons. A subclass owns the
// fields, says when START may run, where the template goes and which image capture screen to open.
class EnrolmentScreen : public QDialog
{
    Q_OBJECT
public:
    const EnrolmentState& state() const { return m_state; }

protected:
    EnrolmentScreen(const QString& objectName, const QString& heading, QWidget* parent);

    // Rows of caption + field go here, above the status line.
    QGridLayout* fieldGrid() const { return m_fields; }
    // Extra buttons go here, after START and CANCEL.
    QBoxLayout* buttonRow() const { return m_buttons; }

    // Whom the template goes to: the code (AO code or user name) and the name, as the fields hold them.
    struct Enrolee {
        QString code;
        QString name;
    };

    // Enables START when the stored image is there.
    void getIMGFINGER();
    // False (after telling the operator) when a field is missing.
    virtual bool readyToStart() = 0;
    virtual bool imageStored() = 0;
    // The person START enrols, read from the fields once readyToStart() passed.
    virtual Enrolee enrolee() const = 0;
    // Keeps the fields that name the person from changing while an enrolment runs (locked) or frees them; a screen
    // whose fields the operator cannot change needs nothing.
    virtual void lockEnrolee(bool locked) { Q_UNUSED(locked); }
    // Writes the template for `who`; false (after telling the operator) when it was not stored.
    virtual bool storeTemplate(const Enrolee& who, const QString& templateHex) = 0;
    virtual void clearFields() = 0;
    virtual bool imageCaptureAllowed() = 0;
    virtual void openImageCapture() = 0;

    void showEvent(QShowEvent* event) override;

private:
    void connectControl();
    void render();
    void start();
    void cancel();
    void completed(const std::optional<QByteArray>& templateBytes);
    void getImageFinger();

    EnrolmentState m_state;
    // Fixed by START until the enrolment ends or is cancelled: the samples taken are this person's, whatever the
    // fields show meanwhile.
    Enrolee m_enrolee;
    bool m_enroleeLocked = false;
    biometrics::FPRegisterTemplateX* m_control = nullptr;
    bool m_placed = false;
    QGridLayout* m_fields = nullptr;
    QBoxLayout* m_buttons = nullptr;
    QLabel* m_lblEvents = nullptr;
    QLabel* m_lblProgress = nullptr;
    QLabel* m_picSample = nullptr;
    QPushButton* m_cmdSTART = nullptr;
    QPushButton* m_cmdCANCEL = nullptr;
    QPushButton* m_chameleonButton1 = nullptr;
};

} // namespace gp::fingerprint
