/*
 * Loads the program's built-in pictures from the resources folder on first request and keeps each
 * one in its own slot. Every later call then hands back the same picture instance until
 * resetForTesting empties the slots. A load that finds no folder or no file is not kept, and the
 * next call tries again.
 */
#include "BuiltinPictures.h"

#include "platform/FileHandle.h"
#include "platform/ItemExists.h"
#include "platform/MissingObject.h"
#include "platform/Platform.h"
#include "platform/SystemInfo.h"

#include <array>

namespace {

enum Slot { NoIMGSlot, NoLGSlot, NoLG2Slot, LogoSlot, AboutBackgroundSlot, SlotCount };

std::array<Picture, SlotCount>& pictureSlots()
{
    static std::array<Picture, SlotCount> pictures;
    return pictures;
}

Picture load(Slot slot, const char* fileName)
{
    Picture& picture = pictureSlots()[slot];
    // Callers compare against the returned instance, so a filled slot is handed back rather than
    // read again.
    if (picture)
        return picture;
    try {
        const FileHandle resources = platform().system.resourcesFolder();
        if (!resolvesAndExists(resources))
            return {};
        picture = readPictureWithQt(resources.child(QString::fromUtf8(fileName)));
    } catch (const MissingObject&) {
        // A Resources path that vanished between the checks counts as a missing file.
        picture.reset();
    }
    return picture;
}

} // namespace

Picture BuiltinPictures::NoIMG() { return load(NoIMGSlot, "NoIMG.jpg"); }
Picture BuiltinPictures::NoLG() { return load(NoLGSlot, "NoLG.jpg"); }
Picture BuiltinPictures::NoLG2() { return load(NoLG2Slot, "NoLG2.jpg"); }
Picture BuiltinPictures::Dravik_Logo16x16() { return load(LogoSlot, "Dravik_Logo16x16.png"); }

Picture BuiltinPictures::AboutScenevaBG3_640x300_Lion2()
{
    return load(AboutBackgroundSlot, "AboutScenevaBG 3_640x300_Lion-2.png");
}

void BuiltinPictures::resetForTesting()
{
    pictureSlots().fill(nullptr);
}
