#pragma once
// Shared utility service: the setup-complete test and the text/Null helpers the screens use.

#include <QString>
#include <QVariant>

namespace gp {

class pfiUTILS
{
public:
    static pfiUTILS& instance();

    // The setup was saved to its end (settings::isSetUp).
    bool isSetUp() const;
    // `fallback` when `value` is Null, else `value`.
    QVariant getNonNull(const QVariant& value, const QVariant& fallback) const;

private:
    pfiUTILS() = default;
};

} // namespace gp
