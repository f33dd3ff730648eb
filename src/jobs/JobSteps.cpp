#include "JobSteps.h"

#include "app/SystemCode.h"
#include "platform/ArtFileCheck.h"
#include "platform/FileHandle.h"
#include "platform/Picture.h"
#include "platform/Platform.h"
#include "platform/RepeatingTimer.h"
#include "platform/WorkStages.h"
#include "platform/Scheduler.h"
#include "ui/MainWin.h"
#include "ui/ProgressWheel.h"

#include <QLabel>

namespace {

// Drawn tiny, so a JPEG is decoded at an eighth of its size; a truncated or corrupt file still
// gives no picture.
OpenedPicture decodedTiny(const FileHandle& file)
{
    return openPicture(file, [](QSize full) {
        return std::optional<ScaledDraw>(ScaledDraw{QRect(QPoint(), full), QSize(8, 8)});
    });
}

} // namespace

namespace JobSteps {

bool usesLinenLogo(qint32 code)
{
    return (code >= SystemCode::Lion && code < 108) || code == SystemCode::Lion74 || code == SystemCode::MountainLion;
}

bool usesTiffLogo(qint32 code)
{
    return code >= SystemCode::Leopard && code < SystemCode::Lion;
}

void openStatus(MainWin& window)
{
    window.StatusText()->show();
    window.repaint();
    platform().scheduler.processEventsOnce();
}

void closeStatus(MainWin& window)
{
    window.StatusText()->hide();
    window.repaint();
    window.PWheel()->hide();
}

void keepWindowAfterFailedCommand(MainWin& window, const StepVariant& variant)
{
    if (variant.restartsTimer)
        window.Timer1()->start();
    closeStatus(window);
}

QCoro::Task<bool> drawCurrentImage(MainWin& window, qint32 code)
{
    const WorkStages::Scope stage(WorkStages::Preview);
    if (code == SystemCode::MountainLion)
        co_return co_await window.DrawCurrentImage10_8();
    if (code == SystemCode::Lion74)
        co_return co_await window.DrawCurrentImage10_7_4();
    if (code == SystemCode::Lion)
        co_return co_await window.DrawCurrentImage10_7();
    co_return co_await window.DrawCurrentImage10_56();
}

void drawCurrentLogo(MainWin& window, qint32 code)
{
    if (usesLinenLogo(code))
        window.DrawCurrentLogo10_7();
    else
        window.DrawCurrentLogo();
}

bool isUsableBackup(const FileHandle& backup, BackupKind kind)
{
    if (backup.isEmpty() || backup.fileSize() <= 0)
        return false;
    if (kind == BackupKind::ArtFile)
        return isWholeArtFile(backup);
    return bool(decodedTiny(backup).picture);
}

bool isStagedPicture(const FileHandle& staged, std::optional<PictureFormat> format, std::optional<QSize> size)
{
    if (staged.isEmpty() || staged.fileSize() <= 0)
        return false;
    if (format) {
        const std::optional<QByteArray> head = staged.readAll(kMaxVolumeFileBytes);
        if (!head || sniffPictureFormat(head->left(8)) != format)
            return false;
    }
    const OpenedPicture opened = decodedTiny(staged);
    return opened.picture && (!size || opened.fullSize == *size);
}

} // namespace JobSteps
