// The login-window mock-up window on a 10.6 volume: how it is opened, which pictures "Current"
// and "New" show, saving it as PNG, reusing fitted pictures, and that it writes nothing else.

#include "UiFixture.h"

#include "app/ArtworkLocations.h"
#include "app/SystemCode.h"
#include "artwork/LoginSceneSource.h"
#include "artwork/LoginWindowMockup.h"
#include "artwork/ScreenFitting.h"
#include "support/AwaitTask.h"
#include "support/TestFiles.h"
#include "support/VersionScenes.h"
#include "ui/LinkLabel.h"
#include "ui/LoginWindowPreview.h"
#include "ui/MainWin.h"
#include "ui/MenuBar1.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using Showing = LoginSceneSource::Showing;

namespace {

constexpr QSize kScreen(1440, 900); // the test platform's target screen

// Rows of different colours, so a wrong band or a picture from elsewhere shows.
QImage rows(QSize size)
{
    // Each row gets its own red and green, and blue switches between 0 and 200 every 50 columns.
    // For a 2000-high picture, row 1000 is (127, 128, 0 or 200), so a band cut from the wrong
    // place, or a flipped picture, gives different pixels.
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(y * 255 / size.height(), 255 - y * 255 / size.height(), (x / 50 % 2) * 200));
    return image;
}

// Alpha 128 makes the logo blend with what lies under it in the mock-up, so the comparison also
// checks how it is composited.
QImage halfTransparentLogo()
{
    QImage logo(60, 40, QImage::Format_ARGB32);
    logo.fill(QColor(200, 30, 30, 128));
    return logo;
}

// encodeName gives the path's bytes in the local file name encoding, and FileHandle is built from
// those bytes, not from the QString.
FileHandle handleOf(const QString& path)
{
    return FileHandle(QFile::encodeName(path).toStdString());
}

} // namespace

// Each test gets a fresh UiFixture and main window from init, and loses them in cleanup. m_files,
// a single temporary folder, lives as long as the test object, so file names written by one test
// can be met again by a later test, and every write replaces the file.
class LoginWindowPreviewTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_files.isValid());
        // Fitted pictures are kept across LoginSceneSource objects, so the cache is emptied before
        // each test. Without this, the reuse test could start with pictures a previous test
        // already fitted.
        LoginSceneSource::forgetFittedPictures();
        m_fixture = std::make_unique<UiFixture>();
        QVERIFY(m_fixture->isValid());
        m_window = m_fixture->openMainWin();
        QVERIFY(m_window);
    }
    void cleanup() { m_fixture.reset(); }

    // The menu item is checked by text, by shortcut and as the only entry of the View menu. It and
    // the main window's link must both open the preview, and asking again must not open a second
    // one.
    void theMenuItemAndTheLinkOpenIt()
    {
        QAction* item = MenuBar1::instance().PreviewLoginWindowMenu();
        QCOMPARE(item->text(), QStringLiteral("Preview Login Window"));
        QCOMPARE(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
        QCOMPARE(MenuBar1::instance().View()->actions(), QList<QAction*>{item});

        item->trigger();
        LoginWindowPreview* preview = LoginWindowPreview::openWindow();
        QVERIFY(preview && preview->isVisible());
        preview->close();
        // The test polls until openWindow reports no window, since the closed window may not go
        // away at once.
        QTRY_VERIFY(!LoginWindowPreview::openWindow());

        QVERIFY(m_window->PreviewLink()->isVisible());
        QTest::mouseClick(m_window->PreviewLink(), Qt::LeftButton);
        preview = LoginWindowPreview::openWindow();
        QVERIFY(preview && preview->isVisible());
        // The whole target screen at its proportions, no larger than the target.
        const QSize shown = preview->shownMockup().size();
        QVERIFY(shown.width() <= kScreen.width());
        // Cross-multiplying tests the proportions without division. A 720x450 mock-up gives
        // 720*900 − 450*1440 = 0. The allowed difference of 1440 equals one row in the height
        // product, so one row of rounding passes.
        QVERIFY(std::abs(shown.width() * kScreen.height() - shown.height() * kScreen.width()) <= kScreen.width());
        // Asking again brings the same window forward.
        item->trigger();
        QCOMPARE(LoginWindowPreview::openWindow(), preview);
    }

    // With nothing dropped, New is disabled and the mock-up must equal one rendered from the
    // system's own image and logo. Asking for New is ignored, so showing stays Current.
    void withoutADropBothSidesShowTheCurrentArtwork()
    {
        m_window->PreviewLoginWindowMenu_Action();
        LoginWindowPreview* preview = LoginWindowPreview::openWindow();
        QVERIFY(preview);
        QCOMPARE(preview->showing(), Showing::Current);
        QVERIFY(preview->CurrentButton()->isChecked());
        QVERIFY(!preview->NewButton()->isEnabled());
        QVERIFY(!preview->Problem()->isVisible());
        const QImage shown = preview->shownMockup();
        // The empty handle and the null picture make expected fall back to the system files for
        // both pictures.
        QCOMPARE(shown, expected(Showing::Current, {}, {}, shown.size()));
        preview->setShowing(Showing::New);
        QCOMPARE(preview->showing(), Showing::Current);
    }

    // Image and logo each come from the drop where there was one, else from the system.
    void newTakesEachPictureFromItsDrop_data()
    {
        QTest::addColumn<bool>("image");
        QTest::addColumn<bool>("logo");
        QTest::newRow("image only") << true << false;
        QTest::newRow("logo only") << false << true;
        QTest::newRow("both") << true << true;
    }
    // For each row, the dropped pictures replace only their own part of the New mock-up. The other
    // part comes from the system, and switching to Current and back redraws the right one each
    // time.
    void newTakesEachPictureFromItsDrop()
    {
        QFETCH(bool, image);
        QFETCH(bool, logo);
        FileHandle droppedImage;
        Picture droppedLogo;
        if (image) {
            const QString path = m_files.filePath(QStringLiteral("tall.jpg"));
            // A 1000x2000 upright picture, unlike the landscape target, so the fitting has to crop
            // or scale it visibly.
            QVERIFY(writeFile(path, encodedImage(rows(QSize(1000, 2000)), "JPEG")));
            droppedImage = handleOf(path);
            QVERIFY(awaitTask(m_window->IWNew_DropObject(droppedImage)));
        }
        if (logo) {
            const QString path = m_files.filePath(QStringLiteral("logo.png"));
            QVERIFY(writeFile(path, encodedImage(halfTransparentLogo(), "PNG")));
            QVERIFY(awaitTask(m_window->RoundRectangle2_DropObject(handleOf(path))));
            // The logo the window made from the drop is what the preview must use. Passing that
            // same Picture to expected keeps the comparison exact.
            droppedLogo = m_window->MyLogo;
            QVERIFY(droppedLogo);
        }
        m_window->PreviewLoginWindowMenu_Action();
        LoginWindowPreview* preview = LoginWindowPreview::openWindow();
        QVERIFY(preview);
        QCOMPARE(preview->showing(), Showing::New);
        QVERIFY(preview->NewButton()->isChecked());
        // The size of the mock-up the window chose is reused, so every expected render is made at
        // the same size as the one shown.
        const QSize size = preview->shownMockup().size();
        QCOMPARE(preview->shownMockup(), expected(Showing::New, droppedImage, droppedLogo, size));

        QTest::mouseClick(preview->CurrentButton(), Qt::LeftButton);
        QCOMPARE(preview->showing(), Showing::Current);
        QCOMPARE(preview->shownMockup(), expected(Showing::Current, {}, {}, size));
        QTest::mouseClick(preview->NewButton(), Qt::LeftButton);
        QCOMPARE(preview->shownMockup(), expected(Showing::New, droppedImage, droppedLogo, size));
    }

    // Saving writes the full 1440x900 mock-up, whatever size is shown. A cancelled dialog writes
    // nothing and says nothing, and an unwritable path gives one message.
    void saveAsPngWritesTheFullTargetSize()
    {
        RecordingDialogs& dialogs = m_fixture->platform().dialogs;
        m_window->PreviewLoginWindowMenu_Action();
        LoginWindowPreview* preview = LoginWindowPreview::openWindow();
        QVERIFY(preview);
        const QString path = m_files.filePath(QStringLiteral("login.png"));
        // The fake dialogs give this path as the answer to the next save question.
        dialogs.saveAnswers = {path};
        QVERIFY(awaitTask(preview->SaveButton_Action()));
        // Each save question is recorded as "title|suggested file name".
        QCOMPARE(dialogs.saveQuestions, QStringList{QStringLiteral("Save as PNG|Login Window.png")});
        QVERIFY(bytesOf(path).startsWith("\x89PNG"));
        const QImage saved(path);
        QCOMPARE(saved.size(), kScreen);
        // Both sides are converted to RGB32 so that only the pixels are compared, not a difference
        // in format or alpha.
        QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), preview->fullMockup().convertToFormat(QImage::Format_RGB32));
        QCOMPARE(dialogs.messages, QStringList());

        // Cancelled: nothing is written.
        QVERIFY(QFile::remove(path));
        // No new answer is queued, so this save runs as a cancelled dialog.
        QVERIFY(awaitTask(preview->SaveButton_Action()));
        QVERIFY(!QFile::exists(path));
        QCOMPARE(dialogs.messages, QStringList());

        // A place that cannot be written says so.
        const QString nowhere = m_files.filePath(QStringLiteral("no such folder/login.png"));
        // The folder does not exist, so writing the file must fail.
        dialogs.saveAnswers = {nowhere};
        QVERIFY(awaitTask(preview->SaveButton_Action()));
        QCOMPARE(dialogs.messages, QStringList{QStringLiteral("The picture could not be saved as ") + nowhere});
    }

    // Opening, toggling and saving read the volume and the working folder, and change neither.
    void itWritesNothingToTheVolumeOrTheWorkingFolder()
    {
        const QString path = m_files.filePath(QStringLiteral("new.jpg"));
        QVERIFY(writeFile(path, encodedImage(rows(QSize(2000, 1000)), "JPEG")));
        QVERIFY(awaitTask(m_window->IWNew_DropObject(handleOf(path))));
        SystemInfo& system = m_fixture->platform().system;
        const QString root = QString::fromStdString(system.systemFolder().parent().nativePath().string());
        const QString home = QString::fromStdString(system.libraryFolder().parent().nativePath().string());
        // Listings of the volume root and of the home folder taken before the preview runs. They
        // must be the same afterwards. The empty check keeps an empty listing from passing
        // trivially.
        const QStringList volumeBefore = digest(root);
        const QStringList homeBefore = digest(home);
        QVERIFY(!volumeBefore.isEmpty() && !homeBefore.isEmpty());

        m_window->PreviewLoginWindowMenu_Action();
        LoginWindowPreview* preview = LoginWindowPreview::openWindow();
        QVERIFY(preview);
        preview->setShowing(Showing::Current);
        preview->setShowing(Showing::New);
        // The PNG goes into the temporary folder, which is outside both listed places.
        m_fixture->platform().dialogs.saveAnswers = {m_files.filePath(QStringLiteral("saved.png"))};
        QVERIFY(awaitTask(preview->SaveButton_Action()));
        preview->close();
        QCOMPARE(digest(root), volumeBefore);
        QCOMPARE(digest(home), homeBefore);
    }

    // A fitted picture is reused while its file is unchanged, and fitted again once it changes.
    void aFittedPictureIsReusedUntilItsFileChanges()
    {
        const QString path = m_files.filePath(QStringLiteral("new.jpg"));
        QVERIFY(writeFile(path, encodedImage(rows(QSize(2000, 1000)), "JPEG")));
        // The source gets only a new image, and an empty logo.
        const LoginSceneSource source(SystemCode::SnowLeopard, kScreen, {handleOf(path), {}});
        const QSize size(720, 450);
        // 720x450 is half of 1440x900, so it keeps the screen's proportions.
        const QImage first = source.scene(Showing::New, size).background;
        QVERIFY(!first.isNull());
        // Equal cache keys mean the very same image data came back, so the second call reused the
        // first fitted picture instead of fitting it again.
        QCOMPARE(source.scene(Showing::Current, size).background.cacheKey(),
                 source.scene(Showing::Current, size).background.cacheKey());
        QCOMPARE(source.scene(Showing::New, size).background.cacheKey(), first.cacheKey());
        // Another size is another picture.
        QVERIFY(source.scene(Showing::New, kScreen).background.cacheKey() != first.cacheKey());

        QImage changed = rows(QSize(2000, 1000));
        changed.invertPixels();
        // The inverted pixels give a different file with the same size. The source must notice the
        // change and fit the picture again.
        QVERIFY(writeFile(path, encodedImage(changed, "JPEG")));
        const QImage again = source.scene(Showing::New, size).background;
        QVERIFY(again.cacheKey() != first.cacheKey());
        // The refitted picture must equal a fresh fit of the new file.
        QCOMPARE(again, ScreenFitting::fitted(handleOf(path), kScreen, size));
    }

    // An unreadable new picture is said so above the mock-up instead of showing something else.
    void anUnreadableDropIsSaidSo()
    {
        const QString good = m_files.filePath(QStringLiteral("good.jpg"));
        QVERIFY(writeFile(good, encodedImage(rows(QSize(800, 500)), "JPEG")));
        QVERIFY(awaitTask(m_window->IWNew_DropObject(handleOf(good))));
        // The drop was read and accepted first. Cutting the file to 10 bytes afterwards makes the
        // preview's own read of it fail.
        QVERIFY(QFile::resize(good, 10));
        m_window->PreviewLoginWindowMenu_Action();
        LoginWindowPreview* preview = LoginWindowPreview::openWindow();
        QVERIFY(preview);
        QVERIFY(preview->Problem()->isVisible());
        QCOMPARE(preview->Problem()->text(), QStringLiteral("The new login image cannot be read."));
        // The message belongs to New only, so it goes away on Current.
        preview->setShowing(Showing::Current);
        QVERIFY(!preview->Problem()->isVisible());
    }

private:
    // The mock-up drawn from the system's own files where nothing was dropped.
    QImage expected(Showing showing, const FileHandle& image, const Picture& logo, QSize size)
    {
        SystemInfo& system = m_fixture->platform().system;
        const ArtworkLocations at(system, SystemCode::SnowLeopard);
        const bool fresh = showing == Showing::New;
        LoginScene scene;
        scene.code = SystemCode::SnowLeopard;
        scene.screen = kScreen;
        scene.background = ScreenFitting::fitted(fresh && !image.isEmpty() ? image : at.imageFile(), kScreen, size);
        scene.logo = fresh && logo ? logo : openPicture(at.logoFile());
        return LoginWindowMockup::render(scene, size);
    }

    QTemporaryDir m_files;
    std::unique_ptr<UiFixture> m_fixture;
    MainWin* m_window = nullptr;
};

QTEST_MAIN(LoginWindowPreviewTest)
#include "LoginWindowPreviewTest.moc"
