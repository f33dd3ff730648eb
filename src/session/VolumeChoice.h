#pragma once

#include <QString>
#include <filesystem>

// Points the program at the volume it works on, for either front end: its root, its own home
// folder (unless one was given), and the claim on that home that keeps a second program off.
namespace VolumeChoice {

enum class Claim {
    Claimed,
    InUse,       // another program has the home folder
    HomeRefused, // the volume's own home cannot be made private to the user; problem says why
};

Claim open(const std::filesystem::path& root, bool homePerVolume, QString* problem);

// What a second program on the same home is told, naming the volume it was started on.
QString inUseProblem();

} // namespace VolumeChoice
