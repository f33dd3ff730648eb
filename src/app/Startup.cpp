#include "Startup.h"

#include "App.h"
#include "StartupFailure.h"
#include "VolumeFinder.h"
#include "platform/Platform.h"
#include "platform/SystemInfo.h"
#include "session/VolumeChoice.h"
#include "artwork/BuiltinPictures.h"
#include "ui/FileTypes.h"
#include "ui/MainWin.h"
#include "ui/MenuBarStyle.h"
#include "ui/ShownName.h"
#include "ui/VolumeChooser.h"

#include <QApplication>
#include <algorithm>

namespace fs = std::filesystem;

namespace {

void openVolume(const fs::path& root, StartChoice choice)
{
    SystemInfo& system = platform().system;
    // A second program on the same home says so and quits before it has touched the working
    // folder, or made a window whose close handler would.
    QString problem;
    const VolumeChoice::Claim claim = VolumeChoice::open(root, choice.homePerVolume, &problem);
    if (claim == VolumeChoice::Claim::HomeRefused) {
        showStartupFailure(problem);
        return;
    }
    if (claim == VolumeChoice::Claim::InUse) {
        showStartupFailure(homeInUseProblem());
        return;
    }
    FileTypes::registerTypes();
    static App* app = new App;
    // The open check runs first, so a volume without the default picture gets exactly one message
    // and no window.
    if (!app->Event_Open())
        return;
    const auto release = system.systemRelease();
    MainWin::instance()->showVolume(shownName(system.volumeName()), release ? release->productVersion : QString());
}

// No mounted file system can hold the start up: the search ends within its limit, and one that
// did not answer is only listed as such.
QCoro::Task<> findAndOpen(StartChoice choice)
{
    auto search = VolumeFinder::candidatesWithin(platform().system.volumes(), VolumeFinder::kAnswerLimit);
    std::vector<VolumeCandidate> candidates = co_await std::move(search);
    const auto openable = std::count_if(candidates.begin(), candidates.end(),
                                        [](const VolumeCandidate& candidate) { return candidate.answered; });
    if (openable == 1) {
        const auto only = std::find_if(candidates.begin(), candidates.end(),
                                       [](const VolumeCandidate& candidate) { return candidate.answered; });
        openVolume(only->root, choice);
        co_return;
    }
    auto* chooser = new VolumeChooser(std::move(candidates));
    QObject::connect(chooser, &VolumeChooser::chosen, qApp, [choice](const fs::path& root) { openVolume(root, choice); });
    chooser->show();
}

} // namespace

QString homeInUseProblem()
{
    return VolumeChoice::inUseProblem();
}

void startProgram(StartChoice choice)
{
    // Read meanwhile on a worker: the window shows them as soon as it is made.
    BuiltinPictures::startReading();
    // Before any menu bar exists, which asks the style for its overflow icon when it is made.
    QApplication::setStyle(new MenuBarStyle);
    SystemInfo& system = platform().system;
    if (!choice.findVolume || VolumeFinder::probe(system.volumeRoot(), system.volumes())) {
        openVolume(system.volumeRoot(), choice);
        return;
    }
    findAndOpen(choice);
}
