#include "ArtPacker.h"

#include "ArtFileWriter.h"
#include "ArtFormat.h"
#include "ArtNames.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr const char* kTempPattern = ".BalloonHelp-pack-XXXXXX";

std::string joined(const std::string& folder, const std::string& name)
{
    return ArtNames::printable(folder + "/" + name);
}

mode_t creationMode()
{
    // The temporary file is made 0600; give the art file the mode a plain create would have.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}
}

ArtPacker::~ArtPacker()
{
    m_output.close();
    if (!m_tempPath.empty())
        ::unlink(m_tempPath.c_str());
}

ArtStatus ArtPacker::pack(const std::string& folder, const std::string& artPath)
{
    if (ArtStatus status = listFiles(folder); !status.ok())
        return status;
    // Made only after listing, so an art file written into the folder it packs never packs itself.
    if (ArtStatus status = createOutput(artPath); !status.ok())
        return status;
    if (ArtStatus status = writeEntries(folder); !status.ok())
        return status;
    return commit(artPath);
}

ArtStatus ArtPacker::listFiles(const std::string& folder)
{
    const std::string shown = ArtNames::printable(folder);
    m_folder = UniqueFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!m_folder.valid())
        return ArtStatus::systemFailure("cannot open folder " + shown, errno);
    const int listFd = ::dup(m_folder.get());
    if (listFd < 0)
        return ArtStatus::systemFailure("cannot list folder " + shown, errno);
    DIR* dir = ::fdopendir(listFd);
    if (dir == nullptr) {
        ::close(listFd);
        return ArtStatus::systemFailure("cannot list folder " + shown, errno);
    }
    ArtStatus status = ArtStatus::success();
    for (;;) {
        errno = 0;
        const dirent* item = ::readdir(dir);
        if (item == nullptr) {
            if (errno != 0)
                status = ArtStatus::systemFailure("cannot list folder " + shown, errno);
            break;
        }
        const std::string name = item->d_name;
        if (name == "." || name == "..")
            continue;
        // The listing usually says what each name is; ask the file system only when it does not.
        unsigned char type = item->d_type;
        if (type == DT_UNKNOWN) {
            struct stat info {};
            if (::fstatat(m_folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
                status = ArtStatus::systemFailure("cannot inspect " + joined(folder, name), errno);
                break;
            }
            type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISLNK(info.st_mode) ? DT_LNK : S_ISREG(info.st_mode) ? DT_REG : DT_FIFO;
        }
        if (type == DT_DIR)
            continue;
        // A link could smuggle in a file from anywhere; refusing is clearer than skipping it.
        if (type == DT_LNK) {
            status = ArtStatus::failure(joined(folder, name) + " is a symbolic link; art files hold only regular files");
            break;
        }
        if (type != DT_REG) {
            status = ArtStatus::failure(joined(folder, name) + " is not a regular file");
            break;
        }
        if (const std::string_view problem = ArtNames::problem(name); !problem.empty()) {
            status = ArtStatus::failure(joined(folder, name) + " cannot be an art-file entry: " + std::string(problem));
            break;
        }
        m_names.push_back(name);
    }
    ::closedir(dir);
    if (!status.ok())
        return status;
    if (m_names.size() > ArtFormat::kMaxEntries)
        return ArtStatus::failure(shown + " holds " + std::to_string(m_names.size()) + " files, more than the "
                                  + std::to_string(ArtFormat::kMaxEntries) + " an art file can hold");
    std::sort(m_names.begin(), m_names.end(),
              [](const std::string& a, const std::string& b) { return ArtNames::compare(a, b) < 0; });
    return ArtStatus::success();
}

ArtStatus ArtPacker::createOutput(const std::string& artPath)
{
    const std::string shown = ArtNames::printable(artPath);
    const std::size_t slash = artPath.rfind('/');
    if (artPath.empty() || slash == artPath.size() - 1)
        return ArtStatus::failure(shown + " names a folder, not an art file");
    m_outputDir = slash == std::string::npos ? "." : slash == 0 ? "/" : artPath.substr(0, slash);
    struct stat info {};
    if (::stat(artPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return ArtStatus::failure(shown + " is a folder");

    std::string temp = m_outputDir + "/" + kTempPattern;
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return ArtStatus::systemFailure("cannot create a temporary file in " + ArtNames::printable(m_outputDir), errno);
    m_output = UniqueFd(fd);
    m_tempPath = temp;
    if (::fchmod(fd, creationMode()) != 0)
        return ArtStatus::systemFailure("cannot set the mode of " + ArtNames::printable(m_tempPath), errno);
    return ArtStatus::success();
}

ArtStatus ArtPacker::writeEntries(const std::string& folder)
{
    const std::string shownTemp = ArtNames::printable(m_tempPath);
    ArtFileWriter writer(m_output.get(), ArtFormat::kStreamBufferSize);
    if (ArtStatus status = writer.begin(m_names); !status.ok())
        return status.withContext(shownTemp);
    for (const std::string& name : m_names) {
        // The folder may have changed since it was listed: open without following links or
        // blocking on a FIFO, then check again what was opened.
        UniqueFd in(::openat(m_folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!in.valid())
            return ArtStatus::systemFailure("cannot open " + joined(folder, name), errno);
        struct stat info {};
        if (::fstat(in.get(), &info) != 0)
            return ArtStatus::systemFailure("cannot inspect " + joined(folder, name), errno);
        if (!S_ISREG(info.st_mode))
            return ArtStatus::failure(joined(folder, name) + " is not a regular file");

        // An entry is the file's first st_size bytes as of now, the same snapshot tar takes;
        // stopping there also saves a read per file that would only return end-of-file.
        std::uint64_t left = static_cast<std::uint64_t>(info.st_size);
        bool readFailed = false;
        const ArtStatus status = writer.addEntry([&](std::span<unsigned char> space, std::size_t& got) {
            got = 0;
            if (left == 0)
                return ArtStatus::success();
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(space.size(), left));
            for (;;) {
                const ssize_t n = ::read(in.get(), space.data(), want);
                if (n > 0) {
                    got = static_cast<std::size_t>(n);
                    left -= got;
                    return ArtStatus::success();
                }
                if (n < 0 && errno == EINTR)
                    continue;
                readFailed = true;
                if (n == 0)
                    return ArtStatus::failure(joined(folder, name) + " shrank while it was being packed");
                return ArtStatus::systemFailure("cannot read " + joined(folder, name), errno);
            }
        });
        if (!status.ok())
            return readFailed ? status : status.withContext(shownTemp);
    }
    return writer.finish().withContext(shownTemp);
}

ArtStatus ArtPacker::commit(const std::string& artPath)
{
    const std::string shownTemp = ArtNames::printable(m_tempPath);
    // Without the sync, a crash soon after the rename could leave a complete-looking name on
    // an empty or partial file.
    if (::fsync(m_output.get()) != 0)
        return ArtStatus::systemFailure("cannot sync " + shownTemp, errno);
    if (const int error = m_output.close(); error != 0)
        return ArtStatus::systemFailure("cannot write " + shownTemp, error);
    if (::rename(m_tempPath.c_str(), artPath.c_str()) != 0)
        return ArtStatus::systemFailure("cannot rename " + shownTemp + " to " + ArtNames::printable(artPath), errno);
    m_tempPath.clear();
    // Makes the rename itself durable. The art file is already in place and complete, so a
    // failure here is not reported as a failed pack.
    const UniqueFd dir(::open(m_outputDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid())
        ::fsync(dir.get());
    return ArtStatus::success();
}
