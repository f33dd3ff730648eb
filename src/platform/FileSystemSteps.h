#pragma once

#include <filesystem>
#include <functional>

// Every change that FileHandle makes to the file system is announced here just before it is
// made. Tests hook in to stop the program at any one of these steps, as a crash or a kill would.
namespace FileSystemSteps {

using Hook = std::function<void(const char* step, const std::filesystem::path& path)>;

// Replaces the hook; an empty one removes it.
void setHook(Hook hook);
void announce(const char* step, const std::filesystem::path& path);

} // namespace FileSystemSteps
