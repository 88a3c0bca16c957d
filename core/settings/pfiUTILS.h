#pragma once
// Shared utility service: the setup-complete test and the text/Null helpers the screens use.

#include <QString>
#include <QVariant>

namespace gp {

class pfiUTILS
{
public:
    static pfiUTILS& instance();

    // True when COMPLETE holds any non-empty value (only its presence counts).
    bool isSetUp() const;
    // `fallback` when `value` is Null, else `value`.
    QVariant getNonNull(const QVariant& value, const QVariant& fallback) const;

private:
    pfiUTILS() = default;
};

} // namespace gp
