#include "BuiltinPictures.h"

#include "platform/FileHandle.h"
#include "platform/ItemExists.h"
#include "platform/MissingObject.h"
#include "platform/OffThread.h"
#include "platform/Platform.h"
#include "platform/SystemInfo.h"

#include <QFuture>
#include <array>

namespace {

enum Slot { NoIMGSlot, NoLGSlot, NoLG2Slot, LogoSlot, AboutBackgroundSlot, SlotCount };

const char* const fileNames[SlotCount] = {"NoIMG.jpg", "NoLG.jpg", "NoLG2.jpg", "Dravik_Logo16x16.png",
                                          "AboutScenevaBG 3_640x300_Lion-2.png"};

std::array<Picture, SlotCount>& pictureSlots()
{
    static std::array<Picture, SlotCount> pictures;
    return pictures;
}

// Reads started by startReading() that no accessor has taken yet.
std::array<QFuture<Picture>, SlotCount>& readsInFlight()
{
    static std::array<QFuture<Picture>, SlotCount> reads;
    return reads;
}

// An empty handle when the folder is missing.
FileHandle resourcesFolder()
{
    const FileHandle resources = platform().system.resourcesFolder();
    return resolvesAndExists(resources) ? resources : FileHandle();
}

FileHandle fileOf(const FileHandle& resources, Slot slot)
{
    return resources.isEmpty() ? FileHandle() : resources.child(QString::fromUtf8(fileNames[slot]));
}

Picture read(const FileHandle& file)
{
    return file.isEmpty() ? Picture() : readPictureWithQt(file);
}

Picture load(Slot slot)
{
    Picture& picture = pictureSlots()[slot];
    if (picture)
        return picture;
    if (QFuture<Picture>& started = readsInFlight()[slot]; started.isValid()) {
        // At most as long as reading it here would take, since the read is under way.
        picture = started.result();
        started = {};
        if (picture)
            return picture;
    }
    try {
        picture = read(fileOf(resourcesFolder(), slot));
    } catch (const MissingObject&) {
        // A Resources path that vanished between the checks counts as a missing file.
        picture.reset();
    }
    return picture;
}

} // namespace

Picture BuiltinPictures::NoIMG() { return load(NoIMGSlot); }
Picture BuiltinPictures::NoLG() { return load(NoLGSlot); }
Picture BuiltinPictures::NoLG2() { return load(NoLG2Slot); }
Picture BuiltinPictures::Dravik_Logo16x16() { return load(LogoSlot); }
Picture BuiltinPictures::AboutScenevaBG3_640x300_Lion2() { return load(AboutBackgroundSlot); }

void BuiltinPictures::startReading()
{
    FileHandle resources;
    try {
        resources = resourcesFolder();
    } catch (const MissingObject&) {
        // The accessors find it missing too.
        return;
    }
    for (const Slot slot : {NoIMGSlot, NoLGSlot, NoLG2Slot, LogoSlot}) {
        if (pictureSlots()[slot] || readsInFlight()[slot].isValid())
            continue;
        // A read that fails there gives an empty picture, and the accessor reads again.
        readsInFlight()[slot] = offThread<Picture>([file = fileOf(resources, slot)] { return read(file); });
    }
}

void BuiltinPictures::resetForTesting()
{
    pictureSlots().fill(nullptr);
    for (QFuture<Picture>& started : readsInFlight()) {
        started.waitForFinished();
        started = {};
    }
}
