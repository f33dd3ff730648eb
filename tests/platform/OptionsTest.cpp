/*
 * Tests command-line parsing. Folder paths given by --root and --home keep their exact bytes
 * through the byte-level parseOptions, whether each value is a separate word or joined with "=".
 * The parser records whether each folder was given, and ownExecutable names this test binary by an
 * absolute path. Each byte case builds a C-style argv from std::string words, the way main
 * receives it.
 */
#include "platform/Options.h"

#include <QTest>
#include <vector>

namespace fs = std::filesystem;

// Lets QTest carry the vector as a data column.
Q_DECLARE_METATYPE(std::vector<std::string>)

class OptionsTest : public QObject {
    Q_OBJECT

private slots:
    // Folder names reach the program as bytes; one that is not valid UTF-8 must not turn into
    // its look-alike with U+FFFD.
    void pathsKeepTheirExactBytes_data()
    {
        QTest::addColumn<std::vector<std::string>>("arguments");
        QTest::addColumn<QByteArray>("root");
        QTest::addColumn<QByteArray>("home");

        // lookAlike holds the bytes a lossy conversion would make of bad, so only a byte-exact
        // comparison tells the two apart.
        const std::string bad = "/x/bad\xff";
        const std::string lookAlike = "/x/bad\xef\xbf\xbd";
        QTest::newRow("separate values") << std::vector<std::string>{"--root", bad + "root", "--home", bad + "home"}
                                         << QByteArray::fromStdString(bad + "root") << QByteArray::fromStdString(bad + "home");
        QTest::newRow("joined values") << std::vector<std::string>{"--root=" + bad, "--home=" + bad + "\xfe"}
                                       << QByteArray::fromStdString(bad) << QByteArray::fromStdString(bad + "\xfe");
        // Without --root the expected root is "/", and the second --home replaces the first.
        QTest::newRow("last one wins") << std::vector<std::string>{"--home", lookAlike, "--home", bad}
                                       << QByteArray("/") << QByteArray::fromStdString(bad);
        // The word after --home is taken as its value even though it starts with "--", so --root
        // is never set and the root stays "/".
        QTest::newRow("a value that looks like an option")
            << std::vector<std::string>{"--screen", "800x600", "--home", "--root=" + bad}
            << QByteArray("/") << QByteArray::fromStdString("--root=" + bad);
        // An empty expected home makes the test skip its check.
        QTest::newRow("look-alike stays itself") << std::vector<std::string>{"--root", lookAlike}
                                                 << QByteArray::fromStdString(lookAlike) << QByteArray();
    }
    void pathsKeepTheirExactBytes()
    {
        QFETCH(std::vector<std::string>, arguments);
        QFETCH(QByteArray, root);
        QFETCH(QByteArray, home);
        // The first word is argv[0], the program name, so the options start at index 1 as on a
        // real command line.
        std::vector<std::string> words{"sceneva"};
        words.insert(words.end(), arguments.begin(), arguments.end());
        // argv points into the strings in words, so words must outlive the parse; the trailing
        // nullptr matches argv[argc] in a real main.
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        QString error;
        const auto options = parseOptions(int(words.size()), argv.data(), &error);
        QVERIFY2(options, qPrintable(error));
        QCOMPARE(QByteArray::fromStdString(options->host.root.native()), root);
        // Without --home the home path is not fixed by these cases, so it is checked only where
        // one is expected.
        if (!home.isEmpty())
            QCOMPARE(QByteArray::fromStdString(options->host.home.native()), home);
    }

    // Only a folder given on the command line is taken as it is: without --root the start looks
    // for the Mac volume, without --home each volume gets its own.
    void whichFoldersWereGiven_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("rootGiven");
        QTest::addColumn<bool>("homeGiven");
        QTest::newRow("none") << QStringList() << false << false;
        QTest::newRow("root") << QStringList{QStringLiteral("--root"), QStringLiteral("/mnt/mac")} << true << false;
        QTest::newRow("home") << QStringList{QStringLiteral("--home=/h")} << false << true;
        // An explicit "/" still counts as given, even though it equals the root used when none is
        // given.
        QTest::newRow("root /, home") << QStringList{QStringLiteral("--root=/"), QStringLiteral("--home"), QStringLiteral("/h")}
                                      << true << true;
    }
    void whichFoldersWereGiven()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, rootGiven);
        QFETCH(bool, homeGiven);
        QString error;
        // The QStringList overload is used here, since these cases need no invalid bytes.
        const auto options = parseOptions(QStringList{QStringLiteral("sceneva")} + arguments, &error);
        QVERIFY2(options, qPrintable(error));
        QCOMPARE(options->rootGiven, rootGiven);
        QCOMPARE(options->homeGiven, homeGiven);
    }

    void ownExecutableIsThisProgram()
    {
        const fs::path self = ownExecutable();
        QVERIFY(self.is_absolute());
        // Only the file name is compared, because the absolute folder depends on where the build
        // puts the binary.
        QCOMPARE(QString::fromStdString(self.filename().native()), QStringLiteral("OptionsTest"));
    }
};

QTEST_GUILESS_MAIN(OptionsTest)
#include "OptionsTest.moc"
