#include "Sha256.h"

#include <gcrypt.h>

namespace {

constexpr int kDigestBytes = 32;

// The library must be set up once before its first use, and that set-up is not safe from two
// threads at once. Another library of the process may have set it up already.
void setUp()
{
    static const bool done = [] {
        gcry_check_version(nullptr);
        if (!gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P))
            gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        return true;
    }();
    (void)done;
}

} // namespace

Sha256::Sha256()
{
    setUp();
    gcry_md_hd_t handle = nullptr;
    if (gcry_md_open(&handle, GCRY_MD_SHA256, 0) == 0)
        m_handle = handle;
}

Sha256::~Sha256()
{
    if (m_handle)
        gcry_md_close(m_handle);
}

void Sha256::add(QByteArrayView bytes)
{
    if (m_handle)
        gcry_md_write(m_handle, bytes.data(), size_t(bytes.size()));
}

QByteArray Sha256::result() const
{
    if (!m_handle)
        return {};
    const unsigned char* digest = gcry_md_read(m_handle, GCRY_MD_SHA256);
    return digest ? QByteArray(reinterpret_cast<const char*>(digest), kDigestBytes) : QByteArray();
}

QByteArray Sha256::of(QByteArrayView bytes)
{
    setUp();
    QByteArray digest(kDigestBytes, Qt::Uninitialized);
    gcry_md_hash_buffer(GCRY_MD_SHA256, digest.data(), bytes.data(), size_t(bytes.size()));
    return digest;
}
