#pragma once
// The process's time zone for a scope, as a station's machine would set it: TZ, read again by
// tzset() so that the C library and Qt's local time follow it. Restored afterwards.
//
//   const gp::test::ProcessTimeZone zone("Asia/Jakarta");

#include <QByteArray>

namespace gp::test {

class ProcessTimeZone
{
public:
    explicit ProcessTimeZone(const char* zone);
    ~ProcessTimeZone();
    ProcessTimeZone(const ProcessTimeZone&) = delete;
    ProcessTimeZone& operator=(const ProcessTimeZone&) = delete;

private:
    QByteArray m_saved;
    bool m_hadOne;
};

} // namespace gp::test
