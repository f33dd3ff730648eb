// The jobs without a window: a view that records what it is asked to show, interleaved with the
// platform's pauses, messages and privileged starts, shows that each job says what it does in
// the order the window shows it.

#include "support/AwaitTask.h"
#include "support/TestFiles.h"
#include "support/TestPlatform.h"
#include "support/VersionScenes.h"

#include "artwork/BuiltinPictures.h"
#include "artwork/PictureIntake.h"
#include "jobs/NoLogoTh.h"
#include "jobs/ReSetTh.h"
#include "jobs/SetTh.h"
#include "platform/PictureModule.h"
#include "session/JobView.h"
#include "session/VolumeSession.h"

#include <QTest>

namespace {

class RecordingView : public JobView {
public:
    // Implements JobView by appending one "view ..." entry to the shared TestLog per call. The
    // view and the platform's privileged starts write to the same log, so their relative order can
    // be compared. The log is held by reference, so it must outlive the view.
    RecordingView(TestLog& log, int page) : m_log(log), m_page(page) {}

    int page() const override { return m_page; }
    void showStatus() override { m_log.add(QStringLiteral("view status shown")); }
    void hideStatus() override { m_log.add(QStringLiteral("view status hidden")); }
    void disableSet() override { m_log.add(QStringLiteral("view set disabled")); }
    // An empty preview tests false and is logged as "none", so a job that shows no current image
    // can be told apart from one that shows a picture.
    void showCurrentImage(const Picture& preview) override
    {
        m_log.add(preview ? QStringLiteral("view current image") : QStringLiteral("view current image none"));
    }
    void showCurrentLogo(const Picture&) override { m_log.add(QStringLiteral("view current logo")); }
    // Returns what showNewImage last stored, so a job that reads the new image back sees what it
    // or the test put there.
    Picture newImage() const override { return m_newImage; }
    void showNewImage(const Picture& preview) override
    {
        m_newImage = preview;
        // The builtin NoIMG picture is logged as the placeholder. Any other picture, even an empty
        // one, is logged as a plain new image.
        m_log.add(preview == BuiltinPictures::NoIMG() ? QStringLiteral("view new image placeholder")
                                                       : QStringLiteral("view new image"));
    }
    Picture newLogo() const override { return m_newLogo; }
    // Sorts the shown logo three ways: the builtin NoLG picture is the placeholder, NoLG2 is
    // "none", and anything else is a real logo.
    void showNewLogo(const Picture& backdrop) override
    {
        m_newLogo = backdrop;
        if (backdrop == BuiltinPictures::NoLG())
            m_log.add(QStringLiteral("view new logo placeholder"));
        else if (backdrop == BuiltinPictures::NoLG2())
            m_log.add(QStringLiteral("view new logo none"));
        else
            m_log.add(QStringLiteral("view new logo"));
    }

private:
    TestLog& m_log;
    int m_page;
    Picture m_newImage;
    Picture m_newLogo;
};

// The view's calls and the privileged starts, in order; the pauses and messages are the window
// tests' business.
QStringList viewAndSteps(const TestLog& log)
{
    // Keeps the entries that begin with any of the three prefixes. A "message " entry stays too,
    // so a failure message shows up between the steps.
    return log.only({QStringLiteral("view "), QStringLiteral("privileged "), QStringLiteral("message ")});
}

// Strips the arguments so comparisons do not depend on paths or message text. For example,
// "privileged /bin/mv a b" keeps sections 0 to 1 and becomes "privileged /bin/mv", and any message
// becomes just "message".
QStringList withoutArguments(QStringList entries)
{
    for (QString& entry : entries) {
        if (entry.startsWith(QStringLiteral("privileged ")))
            entry = entry.section(u' ', 0, 1);
        if (entry.startsWith(QStringLiteral("message ")))
            entry = QStringLiteral("message");
    }
    return entries;
}

// A volume opened as a front end opens it, with a recording view on one page; the log then holds
// only what comes after the open.
struct OpenedVolume {
    // Members are built in declaration order: scene, then platform from scene.options(), then view
    // on platform.log. The comma expression resets the builtin pictures before the platform is
    // made, so no data row sees pictures left from an earlier one.
    OpenedVolume(const QString& version, int page)
        : scene(version)
        , platform((BuiltinPictures::resetForTesting(), scene.options()))
        , view(platform.log, page)
    {
    }
    // False when the volume could not be written or opened.
    bool open()
    {
        // The && short-circuits, so an invalid scene never starts the open task. The log is
        // cleared either way. The result is true only when the task ended, the session opened and
        // the picture module reports loaded.
        bool opened = false;
        const bool ended = scene.isValid()
            && awaitTask([this, &opened]() -> QCoro::Task<> { opened = co_await session.open(view); }());
        platform.log.entries.clear();
        return ended && opened && PictureModule::loaded().result();
    }

    const Scene scene;
    TestPlatform platform;
    VolumeSession session;
    RecordingView view;
};

} // namespace

class JobViewOrderTest : public QObject {
    Q_OBJECT

private slots:
    // Crosses three versions with three endings, giving nine rows, so each ending is checked on
    // each version.
    void imageInstall_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("ending");
        for (const char* version : {"10.6", "10.7", "10.8"}) {
            for (const char* ending : {"installed", "cancelled", "command failed"})
                QTest::addRow("%s %s", version, ending) << QString::fromLatin1(version) << QString::fromLatin1(ending);
        }
    }
    void imageInstall()
    {
        QFETCH(QString, version);
        QFETCH(QString, ending);
        OpenedVolume volume(version, 0);
        QVERIFY(volume.open());
        // The structured binding names references to the members, so changes to session and view
        // act on the volume itself.
        auto& [scene, platform, session, view] = volume;

        // Writes a 640 by 400 noise JPEG and makes it the session's chosen file and preview.
        // Showing it puts it in view.newImage() before the job runs, which the failure branch
        // compares against.
        QTemporaryDir pictures;
        const QString file = pictures.filePath(QStringLiteral("new.jpg"));
        QVERIFY(writeFile(file, encodedImage(noisePicture({640, 400}), "JPEG")));
        session.Pfad = FileHandle(file.toStdString());
        session.newImageRead = PictureIntake::stampedImagePreview(session.Pfad, platform.system.currentTime());
        view.showNewImage(session.newImageRead.picture);
        // "cancelled" scripts a start refused with Canceled, and "command failed" scripts a start
        // whose command fails with NoSpace. "installed" leaves the script untouched.
        if (ending == u"cancelled")
            platform.authorization.script.push_back(ScriptedStart::refused(AuthorizationStatus::Canceled));
        else if (ending == u"command failed")
            platform.authorization.script.push_back(ScriptedStart::failing(CommandFailure::NoSpace));
        // The system image's bytes before the job let each ending check whether the install
        // changed them.
        const QByteArray before = bytesOf(scene.system(scene.generation().image));
        // Clearing here leaves only what the job itself logs, without the setup's showNewImage
        // entry.
        platform.log.entries.clear();

        JobOutcome outcome;
        QVERIFY(awaitTask([&]() -> QCoro::Task<> { outcome = co_await SetTh(session, view); }(), 60000));
        const QStringList steps = withoutArguments(viewAndSteps(platform.log));
        // The four closing steps are shared by an install and a cancelled dialog. The failure
        // branch expects none of them.
        const QStringList closing{"view set disabled", "view current image", "view new image placeholder",
                                  "view status hidden"};
        if (ending == u"command failed") {
            QCOMPARE(outcome.kind, JobOutcome::Kind::Failed);
            // The command said why; the new picture stays for another try, without the closing steps.
            QCOMPARE(steps, QStringList({"view status shown", "privileged /bin/mv", "message", "view status hidden"}));
            QCOMPARE(view.newImage(), session.newImageRead.picture);
            QCOMPARE(bytesOf(scene.system(scene.generation().image)), before);
            return;
        }
        // A dismissed dialog says nothing and closes as an install does.
        QCOMPARE(steps, QStringList({"view status shown", "privileged /bin/mv"}) + closing);
        if (ending == u"cancelled") {
            QCOMPARE(outcome.kind, JobOutcome::Kind::Cancelled);
            QCOMPARE(bytesOf(scene.system(scene.generation().image)), before);
            return;
        }
        QCOMPARE(outcome.kind, JobOutcome::Kind::Done);
        QVERIFY(bytesOf(scene.system(scene.generation().image)) != before);
    }

    void logoJobs_data()
    {
        QTest::addColumn<QString>("version");
        QTest::newRow("10.5") << QStringLiteral("10.5");
        QTest::newRow("10.7.4") << QStringLiteral("10.7.4");
    }
    // Runs NoLogoTh and then ReSetTh on the same session and view, so the second job starts from
    // the state the first left behind.
    void logoJobs()
    {
        QFETCH(QString, version);
        // The view reports page 1 here, where imageInstall uses page 0.
        OpenedVolume volume(version, 1);
        QVERIFY(volume.open());
        auto& [scene, platform, session, view] = volume;

        JobOutcome outcome;
        QVERIFY(awaitTask([&]() -> QCoro::Task<> { outcome = co_await NoLogoTh(session, view); }(), 60000));
        QCOMPARE(outcome.kind, JobOutcome::Kind::Done);
        QCOMPARE(withoutArguments(viewAndSteps(platform.log)),
                 QStringList({"view new logo none", "view status shown", "privileged /bin/mv", "view set disabled",
                              "view current logo", "view new logo placeholder", "view status hidden"}));

        // Cleared so the second expectation covers only ReSetTh's entries. That job runs /bin/cp
        // and shows the current logo without disabling the set button or changing the new logo.
        platform.log.entries.clear();
        QVERIFY(awaitTask([&]() -> QCoro::Task<> { outcome = co_await ReSetTh(session, view); }(), 60000));
        QCOMPARE(outcome.kind, JobOutcome::Kind::Done);
        QCOMPARE(withoutArguments(viewAndSteps(platform.log)),
                 QStringList({"view status shown", "privileged /bin/cp", "view current logo", "view status hidden"}));
    }
};

QTEST_MAIN(JobViewOrderTest)
#include "JobViewOrderTest.moc"
