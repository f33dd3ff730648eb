// File digests are stored in the working folder's records and compared with digests taken
// later, so they must be the standard SHA-256, the same bytes the program wrote before, whether
// the contents come at once or a piece at a time, and from any thread.

#include "platform/Sha256.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QTest>
#include <thread>
#include <vector>

class Sha256Test : public QObject {
    Q_OBJECT

private slots:
    // First: it sets the library up.
    void sameFromSeveralThreads();
    void standardDigests_data();
    void standardDigests();
    void sameAsQtDigest_data();
    void sameAsQtDigest();
};

void Sha256Test::standardDigests_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("digest");
    // The test vectors of FIPS 180-2.
    QTest::newRow("empty") << QByteArray() << QByteArray("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    QTest::newRow("abc") << QByteArray("abc") << QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    QTest::newRow("two blocks") << QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")
                                << QByteArray("248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    QTest::newRow("a million a") << QByteArray(1000000, 'a')
                                 << QByteArray("cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

void Sha256Test::standardDigests()
{
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, digest);
    QCOMPARE(Sha256::of(message).toHex(), digest);
    // Pieces that end inside, at and past the hash's 64-byte blocks.
    for (const qsizetype piece : {qsizetype(1), qsizetype(63), qsizetype(64), qsizetype(65), qsizetype(4099)}) {
        Sha256 hash;
        for (qsizetype at = 0; at < message.size(); at += piece)
            hash.add(QByteArrayView(message).sliced(at, std::min(piece, message.size() - at)));
        QCOMPARE(hash.result().toHex(), digest);
    }
}

void Sha256Test::sameAsQtDigest_data()
{
    QTest::addColumn<qsizetype>("size");
    for (const qsizetype size : {0, 1, 55, 56, 64, 1000, 895910, (1 << 20) + 3})
        QTest::addRow("%lld bytes", static_cast<long long>(size)) << size;
}

void Sha256Test::sameAsQtDigest()
{
    QFETCH(qsizetype, size);
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(quint32(size) + 7);
    for (char& byte : bytes)
        byte = char(generator.generate());
    QCOMPARE(Sha256::of(bytes), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
}

void Sha256Test::sameFromSeveralThreads()
{
    const QByteArray bytes(300000, 'x');
    const QByteArray expected = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    // The first use of the library in this process, from four threads at once: each thread takes
    // the digest whole and a piece at a time.
    std::vector<std::pair<QByteArray, QByteArray>> digests(4);
    std::vector<std::thread> threads;
    for (auto& [whole, pieces] : digests)
        threads.emplace_back([&bytes, &whole, &pieces] {
            whole = Sha256::of(bytes);
            Sha256 hash;
            hash.add(QByteArrayView(bytes).first(1000));
            hash.add(QByteArrayView(bytes).sliced(1000));
            pieces = hash.result();
        });
    for (std::thread& thread : threads)
        thread.join();
    for (const auto& [whole, pieces] : digests) {
        QCOMPARE(whole, expected);
        QCOMPARE(pieces, expected);
    }
}

QTEST_GUILESS_MAIN(Sha256Test)
#include "Sha256Test.moc"
