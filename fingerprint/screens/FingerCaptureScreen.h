#pragma once

#include "fingerprint/screens/CaptureState.h"
#include "fingerprint/screens/FingerImageFolder.h"

#include <QByteArray>
#include <QDialog>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace gp::readers {
class CaptureOperation;
}

namespace gp::fingerprint {

// What formGETFINGER and formGETFINGERAO have in common: the capture operation, the picture box, the two
// picture files and the RUN / CANCEL / Save / Load Finger flow. A subclass says whose image it is.
class FingerCaptureScreen : public QDialog
{
    Q_OBJECT
public:
    ~FingerCaptureScreen() override;

    const CaptureState& state() const { return m_state; }
    const FingerImageFolder& files() const { return m_files; }

protected:
    FingerCaptureScreen(const QString& objectName, const QString& heading, const QString& personCaption,
                        QWidget* parent);

    void setPerson(const QString& text);
    void setPrompt(const QString& text);

    // The stored image, read when Load Finger is pressed; nullopt when there is none.
    virtual std::optional<QByteArray> storedImage() = 0;
    // Stores the captured file's bytes; false when it refused to (and has said why).
    virtual bool storeImage(const QByteArray& bytes) = 0;

private:
    void renewOperation();
    void render();
    void run();
    void cancel();
    void save();
    void load();
    void captured(const QImage& picture);

    CaptureState m_state;
    FingerImageFolder m_files;
    std::unique_ptr<readers::CaptureOperation> m_op;
    QLabel* m_lblUSER = nullptr;
    QLabel* m_picSample = nullptr;
    QLabel* m_lblEvents = nullptr;
    QLabel* m_lblMessages = nullptr;
    QPushButton* m_cmdRUN = nullptr;
    QPushButton* m_cmdCANCEL = nullptr;
    QPushButton* m_cmdSAVE = nullptr;
    QPushButton* m_cmdLOAD = nullptr;
};

} // namespace gp::fingerprint
