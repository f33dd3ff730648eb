#pragma once

#include "artwork/PictureIntake.h"
#include "artwork/ScreenFitting.h"
#include "platform/FileHandle.h"
#include "platform/Picture.h"
#include "store/BackupSearch.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <filesystem>
#include <memory>
#include <optional>

class ArtworkLocations;
class AuthorizationShell;
class JobView;
class RepeatingTimer;

// One open volume: the program state the jobs read and change, the one privileged channel with
// the timer that polls it, and the file work of the open and close sequences. A front end, the
// window or the command line, owns one and shows what it does through a JobView.
class VolumeSession : public QObject {
    Q_OBJECT
public:
    // Needs the platform installed: the timer comes from its scheduler.
    explicit VolumeSession(QObject* parent = nullptr);
    ~VolumeSession() override;

    RepeatingTimer* Timer1() const { return m_Timer1.get(); }
    AuthorizationShell* AuthorizationShell1() const { return m_AuthorizationShell1; }
    // Where the artwork of the system that the gate found lives.
    ArtworkLocations locations() const;

    // The version gate, the leftovers, the first-run backup, the art-file backup check and both
    // previews. False when the start cannot go on: the failure has been shown and the program
    // is ending. Throws what a missing file or picture throws; the caller reports it as #104.
    QCoro::Task<bool> open(JobView& view);
    // The close sequence's file work: the art-file systems' staging folder emptied.
    QCoro::Task<> close();

    QCoro::Task<> SubfolderDeleteLoop(FileHandle folder);

    // The current-artwork previews for the system's code. The image preview answers false when
    // its failure has ended the program; otherwise a missing file reaches the caller as
    // MissingObject.
    QCoro::Task<bool> drawCurrentImage(JobView& view);
    void drawCurrentLogo(JobView& view);

    // Pfad fitted to the screen and written where the install job picks it up: the 10.7
    // texture, or the two art-file entries of 10.7.4 or 10.8.
    QCoro::Task<ScreenFitting::Result> Kuchikkon();
    QCoro::Task<ScreenFitting::Result> Kuchikkon10_7_4();
    QCoro::Task<ScreenFitting::Result> Kuchikkon10_8();

    // The program state.
    FileHandle Pfad;
    FileHandle PfadLogo;
    Picture MyLogo;
    qint32 SysVer = 0;
    // Where the new image's preview was read from, so that a job can tell that file unchanged
    // without reading it again.
    PictureIntake::StampedPreview newImageRead;
    // A backup the person named to use as the originals (the command line's --adopt): taken
    // without a question, instead of the first start's backup, or instead of the backups there
    // are, which are then set aside as a fresh backup sets them aside.
    std::optional<std::filesystem::path> adoptFrom;

private:
    // The channel is polled while Timer1 runs; a command's end switches it off until a job
    // switches it back on after its step.
    void Timer1_Action();
    void AuthorizationShell1_Completed();

    // The first-run backups; false when their failure has ended the program.
    QCoro::Task<bool> FirstRun10_56();
    QCoro::Task<bool> FirstRun10_7();
    QCoro::Task<bool> FirstRun10_7_4();
    QCoro::Task<bool> FirstRun10_8();
    QCoro::Task<bool> FirstRun_for_version();
    QCoro::Task<bool> firstRun(qint32 code);
    // Before the first start's backup: a backup that exists already, offered to the person, or
    // the one named in adoptFrom. False when the start cannot go on; the failure has been shown.
    QCoro::Task<bool> lookForBackups(const ArtworkLocations& at, bool firstStart);
    QCoro::Task<bool> adoptNamed(const ArtworkLocations& at, bool firstStart);

    QCoro::Task<bool> DrawCurrentImage10_56(JobView& view);
    QCoro::Task<bool> DrawCurrentImage10_7(JobView& view);
    QCoro::Task<bool> DrawCurrentImage10_7_4(JobView& view);
    QCoro::Task<bool> DrawCurrentImage10_8(JobView& view);
    QCoro::Task<bool> drawCurrentImage(JobView& view, qint32 code);
    void DrawCurrentLogo(JobView& view);
    void DrawCurrentLogo10_7(JobView& view);
    void drawCurrentLogo(JobView& view, qint32 code);

    // The found backup the person chose to adopt at this first start.
    std::optional<BackupSearch::Found> m_adoption;
    std::unique_ptr<RepeatingTimer> m_Timer1;
    AuthorizationShell* m_AuthorizationShell1 = nullptr;
};
