// The art-file tool runs as its own process on files it must treat as hostile, so these tests
// run the real executable: round trips, a table of damaged files, escapes from the target
// folder, packs that fail part-way, and paths that go through /bin/sh as the program sends them.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <limits>
#include <sys/resource.h>
#include <sys/stat.h>
#include <zlib.h>

namespace {
const QString kTool = QStringLiteral(SCENEVA_BALLOONHELP);
constexpr int kToolTimeoutMs = 60000;
// Means "no file-size limit": runTool then leaves the child's limits alone.
constexpr rlim_t kNoLimit = RLIM_INFINITY;
// Larger than the tool's 1 MiB stream buffer, so data crosses buffer boundaries.
constexpr int kLargeEntrySize = 3 * 512 * 1024;

// exitCode -1 marks a run that timed out or crashed; standardError then holds that reason instead
// of the tool's output.
struct ToolRun {
    int exitCode = -1;
    QByteArray standardError;
};

ToolRun finish(QProcess& process)
{
    // A tool that hangs is killed and waited for, so no process outlives the test.
    if (!process.waitForFinished(kToolTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {-1, "timed out"};
    }
    // A crash counts as -1 whatever exitCode() would say, so it can never pass as exit 0 or 1.
    if (process.exitStatus() != QProcess::NormalExit)
        return {-1, "crashed"};
    return {process.exitCode(), process.readAllStandardError()};
}

// fileSizeLimit makes every write past that size fail, a disk-full that even root cannot avoid.
ToolRun runTool(const QStringList& arguments, rlim_t fileSizeLimit = kNoLimit)
{
    QProcess process;
    if (fileSizeLimit != kNoLimit) {
        // The modifier runs in the child before the tool starts, so only the tool gets the limit;
        // the soft and the hard limit are both set to the same value.
        process.setChildProcessModifier([fileSizeLimit] {
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
    }
    process.start(kTool, arguments);
    return finish(process);
}

// The program runs the tool as one /bin/sh command line with backslash-escaped paths.
ToolRun runThroughShell(const QString& mode, const QString& from, const QString& to)
{
    auto escaped = [](QString path) {
        for (const QChar c : QStringLiteral("\\ '\"$`&;()|<>*?[]#~"))
            path.replace(c, QStringLiteral("\\") + c);
        return path;
    };
    // The mode is passed unescaped; only the three paths go through escaped().
    const QString command = QStringLiteral("%1 %2 %3 %4 ").arg(escaped(kTool), mode, escaped(from), escaped(to));
    QProcess process;
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    return finish(process);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // An unreadable or missing file reads as a marker string rather than as empty, so it does not
    // compare equal to an empty entry.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A failing check here returns only from this helper; the test function goes on unless it
    // checks QTest::currentTestFailed().
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray randomBytes(int size, quint32 seed)
{
    // A fixed seed gives the same bytes on every run, so a failure repeats and two packs of the
    // same fixture get the same content.
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = static_cast<char>(random.bounded(256));
    return bytes;
}

// Everything under root, hidden files and links included, as relative path -> content (or
// link target, or a folder mark), so "nothing changed" can be checked exactly.
QMap<QString, QByteArray> snapshot(const QString& root)
{
    QMap<QString, QByteArray> result;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString relative = QDir(root).relativeFilePath(info.filePath());
        // Links are tested first because QFileInfo follows them: otherwise a link to a folder
        // would show as a folder and a link to a file as that file's content.
        if (info.isSymLink())
            result[relative] = "link to " + info.symLinkTarget().toUtf8();
        else if (info.isDir())
            result[relative] = "<folder>";
        else if (info.isFile())
            result[relative] = readFile(info.filePath());
        else
            result[relative] = "<special>";
    }
    return result;
}

// A failure is exit status 1 and exactly one line on stderr that names the problem.
void verifyOneLineFailure(const ToolRun& run, const QByteArray& expected)
{
    // Example: "BalloonHelp: entry 3 is truncated\n" passes; a message with a second line, or with
    // no final newline, fails.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.standardError.startsWith("BalloonHelp: "), run.standardError.constData());
    QVERIFY2(run.standardError.endsWith('\n') && run.standardError.count('\n') == 1, run.standardError.constData());
    QVERIFY2(run.standardError.contains(expected),
             qPrintable(QStringLiteral("expected \"%1\" in: %2").arg(expected, run.standardError)));
}

// A reading of the format made from docs/art-file-format.md alone, independent of the tool's
// code, so malformed files can be built field by field and the document cannot drift from it.
struct ArtImage {
    // One table row: 22 fixed bytes (offset 8, length 8, CRC 4, name length 2), then the name
    // itself.
    struct Record {
        quint64 offset = 0;
        quint64 length = 0;
        quint32 crc = 0;
        QByteArray name;
    };
    // 8 bytes of magic, 2 each for version and flags, 4 each for count, table size and table CRC:
    // 8+2+2+4+4+4 = 24.
    static constexpr int kHeaderSize = 24;
    static constexpr int kRecordFixedSize = 22;

    QByteArray magic;
    quint16 version = 0;
    quint16 flags = 0;
    quint32 count = 0;
    quint32 tableSize = 0;
    quint32 tableCrc = 0;
    QList<Record> records;
    QByteArray data; // everything after the table

    // Reads every field as it stands and trusts count and the name lengths, so it is only given
    // the valid file the tool packed.
    static ArtImage parse(const QByteArray& file)
    {
        ArtImage image;
        image.magic = file.left(8);
        image.version = load<quint16>(file, 8);
        image.flags = load<quint16>(file, 10);
        image.count = load<quint32>(file, 12);
        image.tableSize = load<quint32>(file, 16);
        image.tableCrc = load<quint32>(file, 20);
        int at = kHeaderSize;
        for (quint32 i = 0; i < image.count; ++i) {
            Record record;
            record.offset = load<quint64>(file, at);
            record.length = load<quint64>(file, at + 8);
            record.crc = load<quint32>(file, at + 16);
            const int nameLength = load<quint16>(file, at + 20);
            record.name = file.mid(at + kRecordFixedSize, nameLength);
            at += kRecordFixedSize + nameLength;
            image.records.append(record);
        }
        // The data starts where tableSize says the table ends, not where the last parsed record
        // ended.
        image.data = file.mid(kHeaderSize + image.tableSize);
        return image;
    }

    // Writes each name's real size, so a changed name also changes the table's length.
    QByteArray table() const
    {
        QByteArray bytes;
        for (const Record& record : records) {
            append(bytes, record.offset);
            append(bytes, record.length);
            append(bytes, record.crc);
            append(bytes, static_cast<quint16>(record.name.size()));
            bytes += record.name;
        }
        return bytes;
    }

    // Makes count, table size, offsets and the table CRC agree with the records again, as a
    // careful attacker would, so only the damage a row means to test remains.
    ArtImage& relayout()
    {
        count = static_cast<quint32>(records.size());
        tableSize = static_cast<quint32>(table().size());
        // Data follows header and table directly: with a 100-byte table the first offset is 124,
        // the next is 124 plus the first entry's length.
        quint64 offset = kHeaderSize + tableSize;
        for (Record& record : records) {
            record.offset = offset;
            offset += record.length;
        }
        // The table is built again because the offsets just changed, and the CRC has to cover the
        // new table; the field widths are fixed, so tableSize stays right.
        const QByteArray bytes = table();
        tableCrc = static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), bytes.size()));
        return *this;
    }

    QByteArray bytes() const
    {
        // Writes the header fields as stored, not as derived from records: a row that changes
        // count or tableSize without relayout() keeps a table that disagrees with them, and that
        // disagreement is the damage being tested.
        QByteArray file = magic;
        append(file, version);
        append(file, flags);
        append(file, count);
        append(file, tableSize);
        append(file, tableCrc);
        return file + table() + data;
    }

    template <typename T>
    static T load(const QByteArray& bytes, int at)
    {
        T value = 0;
        // Little-endian: the highest byte goes in first and is shifted up. Bytes 01 02 at at give
        // 0x0201.
        for (int i = int(sizeof(T)) - 1; i >= 0; --i)
            value = static_cast<T>((value << 8) | static_cast<quint8>(bytes.at(at + i)));
        return value;
    }

    template <typename T>
    static void append(QByteArray& bytes, T value)
    {
        // Lowest byte first, so append and load are inverses of each other.
        for (size_t i = 0; i < sizeof(T); ++i)
            bytes += static_cast<char>(static_cast<quint8>(value >> (8 * i)));
    }
};

// A data row's damage: takes the parsed valid file and returns the bytes to feed the tool.
using Mutation = std::function<QByteArray(ArtImage)>;
// A data row's setup for a pack: gets the folder to pack and the art file's path.
using PackSetup = std::function<void(const QString&, const QString&)>;
// Relative file name -> content.
using FileMap = QMap<QString, QByteArray>;

QByteArray flippedAt(QByteArray bytes, qsizetype at)
{
    // Flips the lowest bit of one byte, a one-bit change that CRC-32 always detects.
    bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
    return bytes;
}

// Entries of the valid file the damaged ones are made from: an empty one, and one larger
// than the stream buffer so a late checksum failure happens after earlier entries were written.
const QList<QPair<QString, QByteArray>> kFixtureEntries = {
    {QStringLiteral("a1"), randomBytes(700, 1)},
    {QStringLiteral("b2"), QByteArray()},
    {QStringLiteral("c3"), randomBytes(kLargeEntrySize, 3)},
    {QStringLiteral("d4"), randomBytes(100, 4)},
};
} // namespace

// Lets the data rows carry std::function values in QTest columns.
Q_DECLARE_METATYPE(Mutation)
Q_DECLARE_METATYPE(PackSetup)

class BalloonHelpTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void roundTripIsLosslessAndRepackIsIdentical_data();
    void roundTripIsLosslessAndRepackIsIdentical();
    void damagedArtFileLeavesFolderUntouched_data();
    void damagedArtFileLeavesFolderUntouched();
    void unpackNeverWritesOutsideFolder_data();
    void unpackNeverWritesOutsideFolder();
    void failedPackLeavesNoArtFile_data();
    void failedPackLeavesNoArtFile();
    void wrongUsageExitsWithTwo_data();
    void wrongUsageExitsWithTwo();
    void unpackKilledBeforeItsRenameLeavesNoFolder();

private:
    // Packs kFixtureEntries with the tool and returns the art file's bytes.
    QByteArray validArtFile();

    QTemporaryDir m_tempDir;
    int m_rows = 0;
    QDir m_dir; // fresh for every data row
};

void BalloonHelpTest::init()
{
    QVERIFY(m_tempDir.isValid());
    // init runs before every data row; the function name plus a running number that never resets
    // gives each row its own folder, such as "wrongUsageExitsWithTwo-3".
    const QString row = QStringLiteral("%1-%2").arg(QTest::currentTestFunction()).arg(m_rows++);
    QVERIFY(QDir(m_tempDir.path()).mkdir(row));
    m_dir = QDir(m_tempDir.filePath(row));
    // Checked for every row, so a tool that is missing or not executable fails each test with its
    // path.
    QVERIFY2(QFileInfo(kTool).isExecutable(), qPrintable(kTool));
}

QByteArray BalloonHelpTest::validArtFile()
{
    // A random name keeps the fixture folder of each call separate.
    const QString folder = m_dir.filePath(QStringLiteral("fixture-%1").arg(QRandomGenerator::global()->generate()));
    const QString artFile = folder + QStringLiteral(".bin");
    QDir().mkpath(folder);
    for (const auto& [name, bytes] : kFixtureEntries)
        writeFile(folder + u'/' + name, bytes);
    const ToolRun run = runTool({QStringLiteral("-e"), folder, artFile});
    // A failed pack is only reported as a warning here; the caller's checks on the returned bytes
    // are what fail.
    if (run.exitCode != 0)
        qWarning("packing the fixture failed: %s", run.standardError.constData());
    return readFile(artFile);
}

void BalloonHelpTest::roundTripIsLosslessAndRepackIsIdentical_data()
{
    QTest::addColumn<FileMap>("files");
    QTest::addColumn<QString>("place"); // folder under the temporary folder for all paths
    QTest::addColumn<bool>("throughShell");

    // Every byte value from 0 to 255 at both ends of the binary entry, so each possible byte is
    // carried through a pack and an unpack.
    QByteArray everyByte;
    for (int i = 0; i < 256; ++i)
        everyByte += static_cast<char>(i);
    const QMap<QString, QByteArray> mixed{
        {QStringLiteral("empty"), QByteArray()},
        {QStringLiteral("binary.bin"), everyByte + randomBytes(2 * kLargeEntrySize, 7) + everyByte},
        {QStringLiteral("name with blanks.txt"), "blanks\n"},
        {QStringLiteral("naïve ünïcödé ✓.txt"), "unicode\n"},
        {QStringLiteral(".hidden"), "dot file\n"},
        {QStringLiteral("Zeta"), "upper case sorts before lower case\n"},
    };
    QTest::newRow("mixed entries") << mixed << QStringLiteral("plain") << false;
    QTest::newRow("no entries") << FileMap() << QStringLiteral("plain") << false;
    // Blanks, a dollar sign and parentheses in every path test the escaping through /bin/sh.
    QTest::newRow("through /bin/sh, blanks in paths") << mixed << QStringLiteral("my art $work (1)") << true;
}

void BalloonHelpTest::roundTripIsLosslessAndRepackIsIdentical()
{
    QFETCH(FileMap, files);
    QFETCH(QString, place);
    QFETCH(bool, throughShell);

    const QString root = m_dir.filePath(place);
    const QString source = root + QStringLiteral("/source files");
    const QString artFile = root + QStringLiteral("/S Art File.bin");
    const QString unpacked = root + QStringLiteral("/new/unpacked here");
    const QString repacked = root + QStringLiteral("/repacked.bin");
    QVERIFY(QDir().mkpath(source + QStringLiteral("/subfolder")));
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        writeFile(source + u'/' + it.key(), it.value());
    // Subfolders are not entries.
    writeFile(source + QStringLiteral("/subfolder/inner"), "not packed");

    auto tool = [throughShell](const QString& mode, const QString& from, const QString& to) {
        return throughShell ? runThroughShell(mode, from, to) : runTool({mode, from, to});
    };
    ToolRun run = tool(QStringLiteral("-e"), source, artFile);
    // A successful run writes nothing to stderr.
    QVERIFY2(run.exitCode == 0 && run.standardError.isEmpty(), run.standardError.constData());
    run = tool(QStringLiteral("-d"), artFile, unpacked);
    QVERIFY2(run.exitCode == 0 && run.standardError.isEmpty(), run.standardError.constData());
    // snapshot() includes subfolders, so matching files exactly also shows that the unpacked
    // subfolder was not packed.
    QCOMPARE(snapshot(unpacked), files);
    // A new folder is built beside its final place and renamed there: nothing else is left
    // next to it, and it gets the mode mkdir would give it.
    QCOMPARE(QDir(root + QStringLiteral("/new")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("unpacked here")});
    // The umask can only be read by setting it, so it is set to 0 and restored at once. With umask
    // 022 the expected mode is 0755.
    const mode_t umaskNow = ::umask(0);
    ::umask(umaskNow);
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(unpacked).constData(), &info), 0);
    QCOMPARE(info.st_mode & 07777, 0777 & ~umaskNow);

    run = tool(QStringLiteral("-e"), unpacked, repacked);
    QVERIFY2(run.exitCode == 0, run.standardError.constData());
    // Packing the unpacked folder gives the same bytes again, so the packed form depends only on
    // the entries and not on how the files were written.
    QVERIFY(readFile(repacked) == readFile(artFile));

    // Unpacking over an existing folder replaces same-named files and keeps the others.
    const QString existing = root + QStringLiteral("/existing");
    QVERIFY(QDir().mkpath(existing));
    writeFile(existing + QStringLiteral("/keep me.txt"), "kept");
    writeFile(existing + QStringLiteral("/empty"), "old content to be replaced");
    run = tool(QStringLiteral("-d"), artFile, existing);
    QVERIFY2(run.exitCode == 0, run.standardError.constData());
    QMap<QString, QByteArray> expected = files;
    expected.insert(QStringLiteral("keep me.txt"), "kept");
    // In the "no entries" row the unpack touches nothing, so the old "empty" file keeps its old
    // content.
    if (!files.contains(QStringLiteral("empty")))
        expected.insert(QStringLiteral("empty"), "old content to be replaced");
    QCOMPARE(snapshot(existing), expected);
}

void BalloonHelpTest::damagedArtFileLeavesFolderUntouched_data()
{
    QTest::addColumn<Mutation>("mutation");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<quint64>("fileSizeLimit");

    using Image = ArtImage;
    const quint64 none = kNoLimit;
    // Every row made with this helper runs without a file-size limit.
    const auto row = [none](const char* name, Mutation mutation, const char* message) {
        QTest::newRow(name) << mutation << QByteArray(message) << none;
    };

    row("empty file", [](Image) { return QByteArray(); }, "truncated header");
    row("bad magic number", [](Image i) { return flippedAt(i.bytes(), 0); }, "bad magic number");
    row("CR LF turned into LF", [](Image i) { return i.bytes().replace("\r\n", "\n"); }, "bad magic number");
    // 20 bytes is 4 short of the 24-byte header.
    row("header cut short", [](Image i) { return i.bytes().left(20); }, "truncated header");
    row("newer version", [](Image i) { i.version = 2; return i.bytes(); }, "unsupported format version 2");
    row("unknown flags", [](Image i) { i.flags = 1; return i.bytes(); }, "unsupported flags 1");
    row("entry count over the limit", [](Image i) { i.count = 0xFFFFFFFF; return i.bytes(); }, "too many entries");
    row("table size over the limit", [](Image i) { i.tableSize = 0xFFFFFFFF; return i.bytes(); },
        "entry table too large");
    // One byte short of the header plus the table.
    row("table cut short", [](Image i) { return i.bytes().left(Image::kHeaderSize + int(i.tableSize) - 1); },
        "truncated entry table");
    // A table of tableSize bytes holds at most tableSize / 22 fixed-size records; a 120-byte table
    // fits 5, so a count of 6 cannot fit.
    row("more entries than the table holds", [](Image i) { i.count = i.tableSize / Image::kRecordFixedSize + 1; return i.bytes(); },
        "entry table too small for");
    // The name is the last field of a record, so one byte less of table ends inside the name of
    // entry 3, the last record.
    row("last record cut inside its name",
        [](Image i) { i.tableSize -= 1; return i.bytes(); },
        "entry 3 name runs past the end of the entry table");
    // The table still holds four records, so stopping after three leaves a record's bytes unread.
    row("fewer entries than the table holds", [](Image i) { i.count = 3; return i.bytes(); },
        "bytes after its last record");
    row("offset past the end of the file",
        [](Image i) { i.records[1].offset = std::numeric_limits<quint64>::max() - 8; return i.bytes(); },
        "entry 1 offset is beyond the end of the file");
    // Entry 3 is given entry 2's start, so the two overlap.
    row("entries overlap", [](Image i) { i.records[3].offset = i.records[2].offset; return i.bytes(); },
        "entry 3 offset");
    row("length that would overflow",
        [](Image i) { i.records[2].length = std::numeric_limits<quint64>::max(); return i.bytes(); },
        "entry 2 is truncated");
    // The last byte of the file belongs to entry 3, "d4".
    row("data cut short", [](Image i) { return i.bytes().chopped(1); }, "entry 3 is truncated");
    row("trailing bytes", [](Image i) { return i.bytes() + "x"; }, "1 trailing bytes after the last entry");
    // These rows call relayout(), so count, offsets and the table CRC agree again and only the
    // name rule can be what fails.
    row("empty name", [](Image i) { i.records[1].name = ""; return i.relayout().bytes(); }, "entry 1 has a forbidden name");
    row("name \".\"", [](Image i) { i.records[0].name = "."; return i.relayout().bytes(); }, "entry 0 has a forbidden name");
    row("name \"..\"", [](Image i) { i.records[0].name = ".."; return i.relayout().bytes(); }, "entry 0 has a forbidden name");
    row("name with '/'", [](Image i) { i.records[1].name = "b/"; return i.relayout().bytes(); }, "name contains '/'");
    row("name with '\\'", [](Image i) { i.records[1].name = "b\\"; return i.relayout().bytes(); }, "name contains '\\'");
    row("name with NUL", [](Image i) { i.records[1].name = QByteArray("b\0", 2); return i.relayout().bytes(); },
        "name contains a NUL byte");
    row("name with newline", [](Image i) { i.records[1].name = "b\n"; return i.relayout().bytes(); },
        "name contains a control character");
    // 256 bytes, one more than the 255 the message names.
    row("name too long", [](Image i) { i.records[1].name = QByteArray(256, 'b'); return i.relayout().bytes(); },
        "entry 1 name longer than 255 bytes");
    // Entry 1 is already named "b2".
    row("duplicate names", [](Image i) { i.records[2].name = "b2"; return i.relayout().bytes(); },
        "entry 2 duplicates the name of entry 1");
    // "z" sorts after "b2", so the order first breaks at entry 1.
    row("names out of order", [](Image i) { i.records[0].name = "z"; return i.relayout().bytes(); },
        "entry 1 is out of order");
    // Without relayout() the table CRC is stale; the new name keeps a length of 2, so the layout
    // still fits.
    row("name damaged, table CRC kept", [](Image i) { i.records[0].name = "a0"; return i.bytes(); },
        "entry table checksum mismatch");
    // Offsets start right after the table, so this is the first byte of entry 0.
    row("first entry's data damaged", [](Image i) { return flippedAt(i.bytes(), Image::kHeaderSize + i.tableSize); },
        "entry 0 checksum mismatch");
    // The last byte of the file is the last byte of entry 3.
    row("last entry's data damaged", [](Image i) { return flippedAt(i.bytes(), i.bytes().size() - 1); },
        "entry 3 checksum mismatch");
    QTest::newRow("disk full while unpacking") << Mutation([](Image i) { return i.bytes(); })
                                               << QByteArray("cannot unpack entry 2") << quint64(1024 * 1024);
}

void BalloonHelpTest::damagedArtFileLeavesFolderUntouched()
{
    QFETCH(Mutation, mutation);
    QFETCH(QByteArray, message);
    QFETCH(quint64, fileSizeLimit);

    const QByteArray valid = validArtFile();
    QVERIFY(!valid.isEmpty());
    const QString artFile = m_dir.filePath(QStringLiteral("damaged.bin"));
    // Each row damages its own freshly packed valid file.
    writeFile(artFile, mutation(ArtImage::parse(valid)));

    // Into a folder that holds files, one named like an entry: nothing may change.
    const QString folder = m_dir.filePath(QStringLiteral("existing"));
    QVERIFY(QDir().mkpath(folder));
    writeFile(folder + QStringLiteral("/keep.txt"), "untouched");
    // A file named like entry 0, so a partial unpack that replaced it would show.
    writeFile(folder + QStringLiteral("/a1"), "older a1");
    const auto before = snapshot(folder);
    verifyOneLineFailure(runTool({QStringLiteral("-d"), artFile, folder}, fileSizeLimit), message);
    // A failed check inside verifyOneLineFailure returns only from the helper, so the test stops
    // here explicitly.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(snapshot(folder), before);

    // Into a folder that does not exist yet: it must not be left behind, nor its parents.
    const QString missing = m_dir.filePath(QStringLiteral("new/nested"));
    verifyOneLineFailure(runTool({QStringLiteral("-d"), artFile, missing}, fileSizeLimit), message);
    if (QTest::currentTestFailed())
        return;
    // Only "new" is checked: when it is gone, nothing below it remains.
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("new"))));
}

void BalloonHelpTest::unpackNeverWritesOutsideFolder_data()
{
    QTest::addColumn<QByteArray>("entryName");
    QTest::addColumn<bool>("plantLink"); // the folder holds a link named like the entry
    QTest::addColumn<int>("exitCode");

    QTest::newRow("parent folder") << QByteArray("..") << false << 1;
    QTest::newRow("up and out") << QByteArray("../escaped") << false << 1;
    QTest::newRow("into a subfolder") << QByteArray("inner/escaped") << false << 1;
    QTest::newRow("absolute path") << QByteArray("/escaped") << false << 1;
    QTest::newRow("backslash path") << QByteArray("..\\escaped") << false << 1;
    // A planted link must be replaced by a plain file, so this row exits 0.
    QTest::newRow("link to outside, replaced not followed") << QByteArray("escaped") << true << 0;
}

void BalloonHelpTest::unpackNeverWritesOutsideFolder()
{
    QFETCH(QByteArray, entryName);
    QFETCH(bool, plantLink);
    QFETCH(int, exitCode);

    // A file with one record: the first fixture entry under the row's name, its data cut to that
    // entry's 700 bytes, and relayout() makes every other field agree.
    ArtImage image = ArtImage::parse(validArtFile());
    QVERIFY(image.count > 0);
    image.records = {image.records.first()};
    image.records[0].name = entryName;
    image.data = image.data.left(int(image.records[0].length));
    const QString artFile = m_dir.filePath(QStringLiteral("hostile.bin"));
    writeFile(artFile, image.relayout().bytes());

    const QString root = m_dir.filePath(QStringLiteral("sandbox"));
    const QString folder = root + QStringLiteral("/folder");
    // "inner" exists, so "inner/escaped" would have a real folder to land in.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/inner")));
    writeFile(root + QStringLiteral("/victim"), "outside the folder");
    if (plantLink)
        QVERIFY(QFile::link(root + QStringLiteral("/victim"), folder + QStringLiteral("/escaped")));
    const auto before = snapshot(root);

    const ToolRun run = runTool({QStringLiteral("-d"), artFile, folder});
    QCOMPARE(run.exitCode, exitCode);

    auto after = snapshot(root);
    QCOMPARE(after.value(QStringLiteral("victim")), QByteArray("outside the folder"));
    // The "absolute path" row would create this file at the root of the file system.
    QVERIFY(!QFileInfo::exists(QStringLiteral("/escaped")));
    if (plantLink) {
        // The link itself is replaced by the entry, as a plain file.
        QVERIFY(!QFileInfo(folder + QStringLiteral("/escaped")).isSymLink());
        // take() removes the replaced entry, so the rest can be compared with the snapshot from
        // before the run.
        QCOMPARE(after.take(QStringLiteral("folder/escaped")), kFixtureEntries.first().second);
        auto expected = before;
        expected.remove(QStringLiteral("folder/escaped"));
        QCOMPARE(after, expected);
    } else {
        QCOMPARE(after, before);
    }
}

void BalloonHelpTest::failedPackLeavesNoArtFile_data()
{
    using Setup = PackSetup;
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<quint64>("fileSizeLimit");
    QTest::addColumn<bool>("oldArtFileTooDoesNotChange");

    const quint64 none = kNoLimit;
    QTest::newRow("FIFO among the files")
        << Setup([](const QString& folder, const QString&) {
               // The "zz" prefix sorts the bad item after the fixture's names.
               QCOMPARE(::mkfifo(QFile::encodeName(folder + QStringLiteral("/zz fifo")).constData(), 0644), 0);
           })
        << QByteArray("zz fifo is not a regular file") << none << true;
    QTest::newRow("symbolic link among the files")
        << Setup([](const QString& folder, const QString&) {
               // The link points outside the folder; the row expects it to be refused, not
               // followed.
               QVERIFY(QFile::link(QStringLiteral("/etc/hostname"), folder + QStringLiteral("/zz link")));
           })
        << QByteArray("zz link is a symbolic link") << none << true;
    QTest::newRow("file name with a backslash")
        << Setup([](const QString& folder, const QString&) { writeFile(folder + QStringLiteral("/a\\b"), "x"); })
        << QByteArray("cannot be an art-file entry: name contains '\\'") << none << true;
    // The newline shows as \x0a, so the message stays on one line.
    QTest::newRow("file name with a newline, reported on one line")
        << Setup([](const QString& folder, const QString&) { writeFile(folder + QStringLiteral("/a\nb"), "x"); })
        << QByteArray("a\\x0ab cannot be an art-file entry") << none << true;
    QTest::newRow("folder missing")
        << Setup([](const QString& folder, const QString&) { QVERIFY(QDir(folder).removeRecursively()); })
        << QByteArray("cannot open folder") << none << true;
    // No setup: the fixture's 1.5 MiB entry exceeds the 1 MiB write limit part-way through the
    // pack.
    QTest::newRow("disk full half-way through")
        << Setup([](const QString&, const QString&) {}) << QByteArray("File too large") << quint64(1024 * 1024)
        << true;
    QTest::newRow("art file's folder missing")
        << Setup([](const QString&, const QString& artFile) { QDir().rmdir(QFileInfo(artFile).path()); })
        << QByteArray("cannot create a temporary file") << none << false;
    QTest::newRow("art file is a folder")
        << Setup([](const QString&, const QString& artFile) { QDir().mkpath(artFile); })
        << QByteArray("is a folder") << none << false;
}

void BalloonHelpTest::failedPackLeavesNoArtFile()
{
    QFETCH(PackSetup, setup);
    QFETCH(QByteArray, message);
    QFETCH(quint64, fileSizeLimit);
    QFETCH(bool, oldArtFileTooDoesNotChange);

    // Each row runs once without and, where its last column allows, once with an older art file
    // already at the destination.
    for (const bool oldArtFile : {false, true}) {
        if (oldArtFile && !oldArtFileTooDoesNotChange)
            continue;
        const QString root = m_dir.filePath(QStringLiteral("pack-%1").arg(oldArtFile));
        const QString folder = root + QStringLiteral("/files");
        const QString output = root + QStringLiteral("/output");
        const QString artFile = output + QStringLiteral("/SArtFile_.bin");
        QVERIFY(QDir().mkpath(folder) && QDir().mkpath(output));
        for (const auto& [name, bytes] : kFixtureEntries)
            writeFile(folder + u'/' + name, bytes);
        if (oldArtFile)
            writeFile(artFile, "previous art file");
        setup(folder, artFile);
        if (QTest::currentTestFailed())
            return;
        const auto before = snapshot(output);

        verifyOneLineFailure(runTool({QStringLiteral("-e"), folder, artFile}, fileSizeLimit), message);
        if (QTest::currentTestFailed())
            return;
        // No art file, no temporary left beside it, and an older art file exactly as it was.
        QCOMPARE(snapshot(output), before);
        // Afterwards the art-file path exists only as the older art file, or as the folder the "is
        // a folder" row made.
        QCOMPARE(QFileInfo::exists(artFile), oldArtFile || QFileInfo(artFile).isDir());
    }
}

void BalloonHelpTest::wrongUsageExitsWithTwo_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("nothing") << QStringList();
    QTest::newRow("mode only") << QStringList{QStringLiteral("-d")};
    QTest::newRow("one path") << QStringList{QStringLiteral("-e"), QStringLiteral("folder")};
    QTest::newRow("three paths") << QStringList{QStringLiteral("-d"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    QTest::newRow("unknown mode") << QStringList{QStringLiteral("-x"), QStringLiteral("a"), QStringLiteral("b")};
}

void BalloonHelpTest::wrongUsageExitsWithTwo()
{
    QFETCH(QStringList, arguments);
    const ToolRun run = runTool(arguments);
    // Exit 2 tells wrong usage apart from the 1 that every other failure gives.
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.standardError.startsWith("usage: "));
    QCOMPARE(run.standardError.count('\n'), 1);
}

void BalloonHelpTest::unpackKilledBeforeItsRenameLeavesNoFolder()
{
    const QString artFile = m_dir.filePath(QStringLiteral("SArtFile.bin"));
    writeFile(artFile, validArtFile());
    const QString folder = m_dir.filePath(QStringLiteral("temp/files"));

    QProcess stopped;
    stopped.start(QStringLiteral(UNPACK_STOPPED_BEFORE_RENAME), {artFile, folder});
    QVERIFY(stopped.waitForFinished(kToolTimeoutMs));
    // The helper has to end by crashing, not by exiting; otherwise its stderr is shown.
    QVERIFY2(stopped.exitStatus() == QProcess::CrashExit, stopped.readAllStandardError().constData());

    // Every entry was written and checked, yet none is where a reader would look for it.
    QVERIFY(!QFileInfo::exists(folder));
    const QStringList left = QDir(m_dir.filePath(QStringLiteral("temp"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // Exactly one hidden leftover beside the target, holding all four fixture entries.
    QCOMPARE(left.size(), 1);
    QVERIFY2(left.first().startsWith(QStringLiteral(".BalloonHelp-")), qPrintable(left.first()));
    QCOMPARE(snapshot(m_dir.filePath(QStringLiteral("temp/")) + left.first()).size(), kFixtureEntries.size());

    // The leftover is hidden beside the folder, never inside it, and a new unpack is whole.
    const ToolRun run = runTool({QStringLiteral("-d"), artFile, folder});
    QVERIFY2(run.exitCode == 0, run.standardError.constData());
    FileMap expected;
    for (const auto& [name, bytes] : kFixtureEntries)
        expected.insert(name, bytes);
    QCOMPARE(snapshot(folder), expected);
}

QTEST_GUILESS_MAIN(BalloonHelpTest)
#include "BalloonHelpTest.moc"
