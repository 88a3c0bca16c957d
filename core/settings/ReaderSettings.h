#pragma once

#include <QString>

namespace gp::settings {

// Settings section "Reader" of the station's settings store (application name gAppName).
//   DRIVER   "simulated", "libfprint" or "" (libfprint when built and a reader is present, else no reader)
//   INBOX    simulated reader: folder whose new image files become touches (default: none)
//   WINDOW   simulated reader: "1" shows the "Simulated reader" window
//   FINGERS  simulated reader: folder of finger images shown as thumbnails in that window
//   DPI      resolution of the images, default 500 (libfprint: overrides the per-driver table)
//   ARMSECONDS, RESTSECONDS  libfprint heat policy, see HeatGuard.h (defaults 40 and 70)
struct ReaderSettings {
    QString driver;
    QString inbox;
    bool window = false;
    QString fingers;
    int dpi = 0; // 0 = not set: 500, or the libfprint driver's own value
    int armSeconds = 0;
    int restSeconds = 0;

    int dpiOr500() const { return dpi > 0 ? dpi : 500; }

    // Reads section "Reader" of the store of gAppName. Missing keys keep the defaults above.
    static ReaderSettings load();
    // Writes every value to the store of gAppName (gatepass-admin, the demo); a number of 0 removes its key.
    void save() const;
};

} // namespace gp::settings
