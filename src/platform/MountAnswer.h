#pragma once

#include <QCoro/QCoroTask>
#include <chrono>
#include <filesystem>

// Whether the file system mounted at folder answers: a child process looks at the folder and
// reads the first byte of the Mac system's version file in it. A FUSE file system is served by
// some process that may never answer, and a process waiting for it may never end, not even when
// killed; so the waiting is left to a child that is abandoned (killed, and reaped whenever it
// ends) when deadline passes first. True when the child ended in time, whatever it found.
QCoro::Task<bool> answersInChild(std::filesystem::path folder, std::chrono::steady_clock::time_point deadline);
