/*
 * Picks the incompatible-version code out of an exception by its runtime type, and answers 0
 * otherwise.
 */
#include "station/StartupErrors.h"

#include "fingerprint/readers/ReaderError.h"

namespace gp::station {

int startupErrorNumber(const std::exception& error)
{
    const auto* reader = dynamic_cast<const readers::ReaderError*>(&error);
    return reader && reader->code() == readers::kErrorIncompatibleVersion ? reader->code() : 0;
}

} // namespace gp::station
