#pragma once

#include <QString>

#include <stdexcept>

namespace gp::readers {

// Numeric codes carried by error events ("Error is <code>") and by ReaderError.
enum ReaderErrorCode : int {
    kErrorGeneral = 1,          // the reader reported a failure we cannot name
    kErrorNoReader = 2,         // no reader is attached
    kErrorUnreadableSample = 3, // a delivered sample could not be read as an image
    kErrorBusy = 4,             // another program holds the reader
    kErrorTooHot = 5,           // the sensor protects itself from overheating; it recovers by itself
    kErrorEnrolmentFailed = 6,  // the samples did not make a template
    kErrorNotAvailable = 7,     // the configured backend is not built into this program
    kErrorMalformedTemplate = 8,
    // The same number the start-up handler treats as "reader software of another version".
    kErrorIncompatibleVersion = 430,
};

// Raised by the reader operations that return a value (importTemplate, extractFeatures, creating a reader list).
class ReaderError : public std::runtime_error
{
public:
    ReaderError(int code, const QString& message) : std::runtime_error(message.toStdString()), m_code(code) {}
    int code() const { return m_code; }
    QString description() const { return QString::fromStdString(what()); }

private:
    int m_code;
};

} // namespace gp::readers
