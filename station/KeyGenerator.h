#pragma once
// The day's access key handed to a Finance user and stored in GENERATE.MYKEY: 2 lower-case
// letters, 3 digits, 5 upper-case letters (10 characters, the column's width). The key is a
// credential, so every character comes from the operating system's cryptographic random
// generator, not from a clock-seeded one whose keys could be guessed from the issue time.
// Uniqueness against pending keys is the caller's check.

#include <QString>

namespace gp::mdlGENERATE {

QString generateKey();

} // namespace gp::mdlGENERATE
