/*
 * Turns a clear password into prefixed base64 text and back, with one pair of functions for
 * Windows (DPAPI) and one for other systems (libsodium secretbox with a key file). The prefix
 * tells unprotectPassword() which values to open; a value without it, or one that fails a later
 * step, comes back as it was. With secretbox both directions get the key from loadKey(), but only
 * protecting may create it. If that key file is lost or replaced, values stored earlier can no
 * longer be opened.
 */
#include "core/settings/ProtectedPassword.h"

#include "core/settings/SettingsError.h"
#include "core/settings/SettingsStore.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#ifdef Q_OS_WIN
// dpapi.h needs the types windows.h declares.
#include <windows.h>

#include <dpapi.h>
#else
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace gp::settings {

QString passwordKeyFile()
{
    return settingsFolder() + QStringLiteral("/password.key");
}

#ifndef Q_OS_WIN
namespace {

// Part of the stored format: with another prefix, values already stored would no longer be
// recognised and would be returned still encoded.
const QString kPrefix = QStringLiteral("gpsb1:");

void ensureSodium()
{
    // sodium_init() may be called repeatedly and returns 1 when already initialised, so only a
    // negative result is a failure.
    if (sodium_init() < 0)
        throw SettingsError(QStringLiteral("libsodium tidak dapat dimulai"));
}

// Reads the key; creates it (0600, exclusive) when `create` and it does not exist yet.
bool loadKey(QByteArray& key, bool create)
{
    const QByteArray path = QFile::encodeName(passwordKeyFile());
    int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && create) {
        QDir().mkpath(settingsFolder());
        // O_EXCL makes this open fail if the file has appeared since the first one, so a key that
        // another process already uses is not replaced.
        fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd >= 0) {
            key = QByteArray(crypto_secretbox_KEYBYTES, '\0');
            randombytes_buf(key.data(), static_cast<size_t>(key.size()));
            // A short write counts as a failure too, because part of a key is of no use later.
            const bool ok = ::write(fd, key.constData(), static_cast<size_t>(key.size())) == key.size();
            ::close(fd);
            if (!ok)
                throw SettingsError(QStringLiteral("Kunci password tidak dapat ditulis: ") + passwordKeyFile());
            return true;
        }
        // Another process created it between our two opens: read theirs.
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0)
        return false;
    key = QByteArray(crypto_secretbox_KEYBYTES, '\0');
    const ssize_t n = ::read(fd, key.data(), static_cast<size_t>(key.size()));
    ::close(fd);
    // A file shorter than a key gives false, which protectPassword() turns into an error and
    // unprotectPassword() into returning its input.
    return n == key.size();
}

} // namespace

QString protectPassword(const QString& clear)
{
    ensureSodium();
    QByteArray key;
    if (!loadKey(key, true))
        throw SettingsError(QStringLiteral("Kunci password tidak dapat dibaca: ") + passwordKeyFile());
    const QByteArray message = clear.toUtf8();
    // Layout: nonce (24 bytes), MAC (16), then ciphertext as long as the message. An 8-byte
    // password takes 48 bytes, which is 64 base64 characters after the prefix.
    QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    // A nonce must not repeat under the same key, so each call draws a new one. Protecting the
    // same password twice therefore gives different texts. It is stored in front because opening
    // needs it.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(message.constData()),
                          static_cast<unsigned long long>(message.size()), nonce,
                          reinterpret_cast<const unsigned char*>(key.constData()));
    // Wipes this copy of the key once the box is made; nothing after this line may use it.
    sodium_memzero(key.data(), static_cast<size_t>(key.size()));
    return kPrefix + QString::fromLatin1(out.toBase64());
}

QString unprotectPassword(const QString& stored)
{
    // Calls sodium_init() directly because ensureSodium() would throw, and this function must not.
    if (!stored.startsWith(kPrefix) || sodium_init() < 0)
        return stored;
    const auto decoded =
        QByteArray::fromBase64Encoding(stored.mid(kPrefix.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Checked before the subtraction below, which would otherwise give a negative size. Exactly 40
    // bytes is a valid box holding an empty password.
    if (!decoded || decoded.decoded.size() < overhead)
        return stored;
    QByteArray key;
    // Passes false since a newly made random key could not open an existing value.
    if (!loadKey(key, false))
        return stored;
    const auto* nonce = reinterpret_cast<const unsigned char*>(decoded.decoded.constData());
    QByteArray message(decoded.decoded.size() - overhead, '\0');
    // The length passed covers MAC and ciphertext: of 48 decoded bytes, 24 go in and 8 come out. A
    // wrong key or altered data fails the MAC check and gives a non-zero result.
    const int rc = crypto_secretbox_open_easy(
        reinterpret_cast<unsigned char*>(message.data()), nonce + crypto_secretbox_NONCEBYTES,
        static_cast<unsigned long long>(decoded.decoded.size() - crypto_secretbox_NONCEBYTES), nonce,
        reinterpret_cast<const unsigned char*>(key.constData()));
    sodium_memzero(key.data(), static_cast<size_t>(key.size()));
    return rc == 0 ? QString::fromUtf8(message) : stored;
}

#else // Q_OS_WIN

namespace {
const QString kPrefix = QStringLiteral("gpdp1:");
}

QString protectPassword(const QString& clear)
{
    QByteArray message = clear.toUtf8();
    DATA_BLOB in{static_cast<DWORD>(message.size()), reinterpret_cast<BYTE*>(message.data())};
    DATA_BLOB out{};
    // CRYPTPROTECT_UI_FORBIDDEN makes the call fail where it would otherwise show a prompt.
    if (!CryptProtectData(&in, L"gatepass", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        throw SettingsError(QStringLiteral("Password tidak dapat diproteksi"));
    // Windows allocates the output buffer, so it is copied before LocalFree() releases it.
    const QByteArray box(reinterpret_cast<const char*>(out.pbData), static_cast<qsizetype>(out.cbData));
    LocalFree(out.pbData);
    return kPrefix + QString::fromLatin1(box.toBase64());
}

QString unprotectPassword(const QString& stored)
{
    if (!stored.startsWith(kPrefix))
        return stored;
    auto decoded =
        QByteArray::fromBase64Encoding(stored.mid(kPrefix.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return stored;
    DATA_BLOB in{static_cast<DWORD>(decoded.decoded.size()), reinterpret_cast<BYTE*>(decoded.decoded.data())};
    DATA_BLOB out{};
    // A value protected under another user's account typically fails here and is returned as
    // stored.
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return stored;
    // The buffer has no terminating zero, so the length is passed along; the text is copied before
    // the buffer is freed.
    const QString clear =
        QString::fromUtf8(reinterpret_cast<const char*>(out.pbData), static_cast<qsizetype>(out.cbData));
    LocalFree(out.pbData);
    return clear;
}

#endif

} // namespace gp::settings
