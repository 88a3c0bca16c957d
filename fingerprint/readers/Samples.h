#pragma once

#include <QDateTime>
#include <QImage>
#include <QMetaType>
#include <QString>

namespace gp::readers {

// One touch as the reader delivered it (`pRawSample`). Cheap to copy (the image is shared).
struct RawSample {
    QImage image;       // Format_Grayscale8, ridges dark; null when the reader itself refused the scan
    int dpi = 500;      // resolution the engine scales from
    QString poorReason; // set when the reader refused the scan (too short, finger off centre, ...): a poor scan
    QString serNum;     // the reader it came from
    // When the finger was on the sensor (ms since the epoch): a sample that waited too long for the
    // station, while its window was blocked, belongs to somebody who may have gone.
    qint64 takenMs = QDateTime::currentMSecsSinceEpoch();

    bool isPoor() const { return image.isNull() || !poorReason.isEmpty(); }
};

// A sample made from a raw sample by convertRawSample. The screen sets the display box, then takes Picture():
//   Sample s = convertRawSample(raw);
//   s.PictureOrientation = 1;
//   s.PictureWidth = float(box->width());
//   s.PictureHeight = float(box->height());
//   box->setPixmap(QPixmap::fromImage(s.Picture()));
struct Sample {
    int PictureOrientation = 1; // 1 = upright, as the sensor sees the finger; other values are treated as 1
    float PictureWidth = 0.0f;  // display box in pixels; 0 (either side) = the reader's own size
    float PictureHeight = 0.0f;
    RawSample raw;

    // A picture exactly PictureWidth x PictureHeight: the finger scaled to fit with its aspect ratio kept,
    // centred on white. Null when the raw sample has no image.
    QImage Picture() const;
};

// `convertRawSample(pRawSample)`: the raw sample wrapped with the display properties, the box the reader's own size.
Sample convertRawSample(const RawSample& pRawSample);

} // namespace gp::readers

Q_DECLARE_METATYPE(gp::readers::RawSample)
Q_DECLARE_METATYPE(gp::readers::Sample)
