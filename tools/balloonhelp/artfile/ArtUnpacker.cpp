#include "ArtUnpacker.h"

#include "ArtFileReader.h"
#include "ArtFileSource.h"
#include "ArtFormat.h"
#include "ArtNames.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr const char* kStagingPrefix = ".BalloonHelp-";
constexpr int kStagingAttempts = 16;

ArtStatus writeAll(int fd, const unsigned char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return ArtStatus::systemFailure("cannot write", errno);
        }
        if (put == 0)
            return ArtStatus::failure("cannot write: no progress");
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    return ArtStatus::success();
}

struct FolderPath {
    std::string parent; // "." for a bare name
    std::string name;   // empty when the path names no new folder ("/", ".", "..")
};

FolderPath splitFolderPath(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const std::size_t slash = folder.rfind('/');
    FolderPath path;
    path.name = slash == std::string::npos ? folder : folder.substr(slash + 1);
    path.parent = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
    if (path.name == "." || path.name == ".." || folder == "/")
        path.name.clear();
    return path;
}

std::string joined(const std::string& parent, const std::string& name)
{
    return parent == "." ? name : parent == "/" ? "/" + name : parent + "/" + name;
}
}

ArtUnpacker::~ArtUnpacker()
{
    cleanUp();
}

ArtStatus ArtUnpacker::unpack(const std::string& artPath, const std::string& folder)
{
    m_artShown = ArtNames::printable(artPath);
    ArtFileSource source;
    if (ArtStatus status = source.open(artPath); !status.ok())
        return status.withContext(m_artShown);
    ArtFileReader reader;
    if (ArtStatus status = reader.open(source); !status.ok())
        return status.withContext(m_artShown);
    if (folder.empty())
        return ArtStatus::failure("the folder name is empty");

    const FolderPath path = splitFolderPath(folder);
    if (!path.name.empty()) {
        if (ArtStatus status = makeParents(path.parent); !status.ok())
            return status;
        struct stat info {};
        if (::lstat(joined(path.parent, path.name).c_str(), &info) != 0) {
            if (errno != ENOENT)
                return ArtStatus::systemFailure("cannot inspect " + ArtNames::printable(folder), errno);
            return unpackAsNewFolder(reader, path.parent, path.name);
        }
    }
    return unpackIntoExistingFolder(reader, folder);
}

ArtStatus ArtUnpacker::makeParents(const std::string& parent)
{
    // Remember each folder made, so a failed run can take them away again.
    for (std::size_t end = 1; end <= parent.size(); ++end) {
        if (end < parent.size() && parent[end] != '/')
            continue;
        const std::string prefix = parent.substr(0, end);
        if (::mkdir(prefix.c_str(), 0777) == 0)
            m_createdFolders.push_back(prefix);
        else if (errno != EEXIST)
            return ArtStatus::systemFailure("cannot create folder " + ArtNames::printable(prefix), errno);
    }
    return ArtStatus::success();
}

ArtStatus ArtUnpacker::unpackAsNewFolder(const ArtFileReader& reader, const std::string& parent, const std::string& name)
{
    if (ArtStatus status = openFolder(parent); !status.ok())
        return status;
    const std::string shown = ArtNames::printable(joined(parent, name));
    if (ArtStatus status = makeStagingFolder(parent); !status.ok())
        return status;
    if (ArtStatus status = stageEntries(reader, shown, true); !status.ok())
        return status;
    return publish(shown, name);
}

ArtStatus ArtUnpacker::unpackIntoExistingFolder(const ArtFileReader& reader, const std::string& folder)
{
    if (ArtStatus status = openFolder(folder); !status.ok())
        return status;
    if (ArtStatus status = checkTargets(reader, folder); !status.ok())
        return status;
    if (ArtStatus status = makeStagingFolder(folder); !status.ok())
        return status;
    if (ArtStatus status = stageEntries(reader, ArtNames::printable(folder), false); !status.ok())
        return status;
    return putInPlace(reader, folder);
}

ArtStatus ArtUnpacker::openFolder(const std::string& folder)
{
    m_folder = UniqueFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!m_folder.valid())
        return ArtStatus::systemFailure("cannot open folder " + ArtNames::printable(folder), errno);
    return ArtStatus::success();
}

ArtStatus ArtUnpacker::checkTargets(const ArtFileReader& reader, const std::string& folder) const
{
    // A rename cannot put a file over a folder; finding that out half-way through the renames
    // would leave the target half-updated, so look before writing anything.
    for (const ArtEntry& entry : reader.entries()) {
        struct stat info {};
        if (::fstatat(m_folder.get(), entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode))
            return ArtStatus::failure(ArtNames::printable(folder + "/" + entry.name)
                                      + " is a folder and cannot be replaced by an entry");
    }
    return ArtStatus::success();
}

ArtStatus ArtUnpacker::makeStagingFolder(const std::string& folder)
{
    // Made relative to an open folder so a renamed path cannot redirect it, with a name
    // nobody can predict, so no entry can be named to collide with it on purpose.
    std::random_device random;
    for (int attempt = 0; attempt < kStagingAttempts; ++attempt) {
        char suffix[17];
        std::snprintf(suffix, sizeof suffix, "%08x%08x", random(), random());
        std::string name = std::string(kStagingPrefix) + suffix;
        if (::mkdirat(m_folder.get(), name.c_str(), 0700) == 0) {
            m_stagingName = std::move(name);
            m_staging = UniqueFd(::openat(m_folder.get(), m_stagingName.c_str(),
                                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!m_staging.valid())
                return ArtStatus::systemFailure("cannot open a temporary folder in " + ArtNames::printable(folder), errno);
            return ArtStatus::success();
        }
        if (errno != EEXIST)
            return ArtStatus::systemFailure("cannot make a temporary folder in " + ArtNames::printable(folder), errno);
    }
    return ArtStatus::failure("cannot make a temporary folder in " + ArtNames::printable(folder));
}

ArtStatus ArtUnpacker::stageEntries(const ArtFileReader& reader, const std::string& shownFolder, bool underEntryNames)
{
    // The staging folder is private (0700) and new, so nothing else can have put a link in it.
    // Without O_EXCL, names that a case-insensitive file system folds together end as the
    // later entry, as a rename would.
    const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC;
    // No larger than the largest entry, and not cleared first: the reads fill what is used, and
    // an art file of small entries then never touches most of a full-size buffer.
    std::uint64_t largest = 1;
    for (const ArtEntry& entry : reader.entries())
        largest = std::max(largest, entry.length);
    const std::size_t bufferSize = std::size_t(std::min<std::uint64_t>(ArtFormat::kStreamBufferSize, largest));
    const auto storage = std::make_unique_for_overwrite<unsigned char[]>(bufferSize);
    const std::span<unsigned char> buffer(storage.get(), bufferSize);
    m_stagedNames.reserve(reader.entries().size());
    for (std::size_t i = 0; i < reader.entries().size(); ++i) {
        const std::string number = std::to_string(i);
        m_stagedNames.push_back(underEntryNames ? reader.entries()[i].name : number);
        UniqueFd out(::openat(m_staging.get(), m_stagedNames.back().c_str(), flags, 0666));
        if (!out.valid())
            return ArtStatus::systemFailure("cannot create a temporary file in " + shownFolder, errno);
        // Tell a fault of the art file from a fault of the disk being written to.
        ArtStatus writeStatus = ArtStatus::success();
        const ArtStatus status = reader.readEntry(i, buffer, [&](const unsigned char* data, std::size_t size) {
            writeStatus = writeAll(out.get(), data, size);
            return writeStatus;
        });
        if (!writeStatus.ok())
            return writeStatus.withContext("cannot unpack entry " + number + " into " + shownFolder);
        if (!status.ok())
            return status.withContext(m_artShown);
        if (const int error = out.close(); error != 0)
            return ArtStatus::systemFailure("cannot unpack entry " + number + " into " + shownFolder, error);
    }
    return ArtStatus::success();
}

ArtStatus ArtUnpacker::putInPlace(const ArtFileReader& reader, const std::string& folder)
{
    const std::vector<ArtEntry>& entries = reader.entries();
    for (; m_placed < entries.size(); ++m_placed) {
        const std::string& staged = m_stagedNames[m_placed];
        // renameat never follows a symbolic link at the destination: it replaces the link
        // itself, so a link planted in the folder cannot send an entry elsewhere.
        if (::renameat(m_staging.get(), staged.c_str(), m_folder.get(), entries[m_placed].name.c_str()) != 0) {
            const int error = errno;
            return ArtStatus::systemFailure("cannot put entry " + staged + " in place as "
                                                + ArtNames::printable(folder + "/" + entries[m_placed].name)
                                                + (m_placed > 0 ? " (the folder is partly updated)" : ""),
                                            error);
        }
    }
    m_staging.close();
    ::unlinkat(m_folder.get(), m_stagingName.c_str(), AT_REMOVEDIR);
    m_stagingName.clear();
    m_createdFolders.clear();
    return ArtStatus::success();
}

ArtStatus ArtUnpacker::publish(const std::string& shownFolder, const std::string& name)
{
    // The folder was private while it filled; it ends with the mode mkdir would have given it.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(m_staging.get(), 0777 & ~mask) != 0)
        return ArtStatus::systemFailure("cannot set the mode of " + shownFolder, errno);
    if (m_beforePublish)
        m_beforePublish();
    // NOREPLACE: whatever took the name meanwhile stays, and this run fails cleanly.
    int renamed = ::renameat2(m_folder.get(), m_stagingName.c_str(), m_folder.get(), name.c_str(), RENAME_NOREPLACE);
    if (renamed != 0 && errno == EINVAL) // a file system without it; a plain rename still never replaces a full folder
        renamed = ::renameat(m_folder.get(), m_stagingName.c_str(), m_folder.get(), name.c_str());
    if (renamed != 0)
        return ArtStatus::systemFailure("cannot put " + shownFolder + " in place", errno);
    m_staging.close();
    m_stagingName.clear();
    m_stagedNames.clear();
    m_createdFolders.clear();
    return ArtStatus::success();
}

void ArtUnpacker::cleanUp()
{
    if (!m_stagingName.empty()) {
        for (std::size_t i = m_placed; i < m_stagedNames.size(); ++i)
            ::unlinkat(m_staging.get(), m_stagedNames[i].c_str(), 0);
        m_staging.close();
        ::unlinkat(m_folder.get(), m_stagingName.c_str(), AT_REMOVEDIR);
        m_stagingName.clear();
    }
    m_folder.close();
    // Innermost first; rmdir only removes a folder that is still empty, so nothing another
    // process put there meanwhile is lost.
    for (auto it = m_createdFolders.rbegin(); it != m_createdFolders.rend(); ++it)
        ::rmdir(it->c_str());
    m_createdFolders.clear();
}
