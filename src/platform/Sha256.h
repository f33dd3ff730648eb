#pragma once

#include <QByteArray>
#include <QByteArrayView>

struct gcry_md_handle;

// The SHA-256 digest of file contents, by libgcrypt, which uses the processor's SHA instructions
// where it has them: several times faster than Qt's own digest, and a change to the art file
// hashes it and its copies many times over.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void add(QByteArrayView bytes);
    // The 32 bytes of the digest of all that was added; empty when the library could give none.
    QByteArray result() const;

    // The 32 bytes of the digest of bytes.
    static QByteArray of(QByteArrayView bytes);

private:
    gcry_md_handle* m_handle = nullptr;
};
