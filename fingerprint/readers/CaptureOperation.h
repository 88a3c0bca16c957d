#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include "fingerprint/readers/ReaderClaim.h"
#include "fingerprint/readers/Samples.h"

namespace gp::readers {

class ReaderBackend;

// Throws ReaderError when the process-wide backend cannot start (as ReaderList does).
// Capture operation `op`: delivers the picture of each touch (Done) until stopCapture. While it runs it has the
// reader to itself. Poor scans the reader refused without an image are skipped; the person just touches again.
class CaptureOperation : public QObject
{
    Q_OBJECT
public:
    explicit CaptureOperation(QObject* parent = nullptr, ReaderBackend* backend = nullptr);
    ~CaptureOperation() override;

    // `startCapture`: arms the first attached reader. Without one it emits DevDisconnected and waits.
    void startCapture();
    // `stopCapture`: no further events.
    void stopCapture();

Q_SIGNALS:
    void DevConnected();
    // The sensor rests to cool down (true) or takes touches again (false), so a screen can say why
    // touches are not read.
    void Cooling(bool cooling);
    void DevDisconnected();
    // `Done(pSample)`: set PictureOrientation, PictureWidth and PictureHeight, then take Picture().
    void Done(const gp::readers::Sample& pSample);
    void FingerTouching();
    void FingerLeaving();
    void Error(int code, const QString& description);

private:
    ReaderClaim m_claim;
};

} // namespace gp::readers
