#include "PictureModule.h"

#include "PhotoshopDecoder.h"
#include "PictureCodec.h"
#include "Platform.h"
#include "SystemInfo.h"

#include <QPromise>
#include <QThreadPool>
#include <chrono>
#include <condition_variable>
#include <dlfcn.h>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace {

struct State {
    std::mutex mutex;
    const PictureCodec* linked = nullptr;
    const PictureCodec* codec = nullptr;
    std::optional<PictureModule::Failure> failure;
    std::optional<QFuture<bool>> loading;
    std::optional<QFuture<void>> warming;
    // Something waits for the load: a drop, a job or a preview.
    bool awaited = false;
    // What runs once the load has ended, that is once codec or failure is set.
    std::vector<std::function<void()>> atEnd;
};

State& state()
{
    static State instance;
    return instance;
}

// The loader's message usually starts with the file's name, which the failure names already.
QString reasonWithoutFile(const char* error, const std::filesystem::path& file)
{
    QString reason = QString::fromLocal8Bit(error ? error : "unknown error");
    const QString prefix = QString::fromLocal8Bit(file.c_str()) + QStringLiteral(": ");
    if (reason.startsWith(prefix))
        reason.remove(0, prefix.size());
    return reason;
}

// A module's exported entry, or why there is none.
struct Entry {
    void* function = nullptr;
    std::optional<PictureModule::Failure> failure;
};

Entry openModule(const std::filesystem::path& file, const char* fileName, const char* entryName)
{
    if (file.empty())
        return {nullptr, PictureModule::Failure{fileName, QStringLiteral("the program's own folder is not known")}};
    // Kept to itself: its libraries' names must not resolve anything the program loads later.
    // Each module is linked to bind all of its own references here, so a library that lacks one
    // fails this load with the loader's message. The picture libraries below it bind their calls
    // as they are first made, as they would in any program linked to them: binding the whole
    // tree now costs a drop that waits for the load about a tenth of its wait.
    void* handle = ::dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle)
        return {nullptr, PictureModule::Failure{file, reasonWithoutFile(::dlerror(), file)}};
    void* function = ::dlsym(handle, entryName);
    if (!function) {
        ::dlclose(handle);
        return {nullptr, PictureModule::Failure{file, QStringLiteral("it belongs to another version of Sceneva")}};
    }
    return {function, std::nullopt};
}

struct Loaded {
    const PictureCodec* codec = nullptr;
    std::optional<PictureModule::Failure> failure;
};

Loaded load(const std::filesystem::path& file)
{
    const Entry entry = openModule(file, kPictureModuleFile, kPictureCodecEntry);
    if (!entry.function)
        return {nullptr, entry.failure};
    const PictureCodec* codec = reinterpret_cast<PictureCodecEntry>(entry.function)();
    codec->initialise();
    return {codec, std::nullopt};
}

std::filesystem::path besidesExecutable(const char* fileName)
{
    return PictureModule::besides(platform().system.executableFile().nativePath(), fileName);
}

// The Photoshop module: loaded at the first Photoshop file, on the thread that reads it, under a
// lock of its own so that the picture module's state never waits for ImageMagick.
struct PhotoshopState {
    std::mutex mutex;
    const PhotoshopDecoder* linked = nullptr;
    // Once tried, one of the two is set: a failed load is not tried again.
    const PhotoshopDecoder* decoder = nullptr;
    std::optional<PictureModule::Failure> failure;
};

PhotoshopState& photoshopState()
{
    static PhotoshopState instance;
    return instance;
}

// A load to begin: what it will answer, and the work to run once the state's lock is let go
// (none when a load has begun already).
struct Begun {
    QFuture<bool> future;
    std::function<void()> work;
};

Begun begin(State& s)
{
    if (s.linked)
        return {QtFuture::makeReadyFuture(true), {}};
    if (s.loading)
        return {*s.loading, {}};
    const std::filesystem::path file = besidesExecutable(kPictureModuleFile);
    // libvips loads optional modules of its own (HEIF, PDF, slides, ImageMagick once more) from
    // below VIPSHOME when it starts: several times the time and memory of the rest of its start,
    // for formats the program never reads, and code that a caller's environment could choose.
    // Pointed at the module's own folder, which holds none, it loads nothing. Set here, on the
    // thread that starts the load (the user-interface thread), not on the loading thread.
    if (!file.empty())
        qputenv("VIPSHOME", QByteArray(file.parent_path().c_str()));
    auto promise = std::make_shared<QPromise<bool>>();
    auto warming = std::make_shared<QPromise<void>>();
    s.loading = promise->future();
    s.warming = warming->future();
    promise->start();
    warming->start();
    auto work = [promise, warming, file] {
        const Loaded loaded = load(file);
        bool awaited = false;
        std::vector<std::function<void()>> atEnd;
        {
            State& s = state();
            const std::lock_guard lock(s.mutex);
            s.codec = loaded.codec;
            s.failure = loaded.failure;
            atEnd.swap(s.atEnd);
            awaited = s.awaited;
        }
        promise->addResult(loaded.codec != nullptr);
        promise->finish();
        for (const auto& work : atEnd)
            work();
        // The warm-up is for drops still to come. A drop that waited for the load warms the
        // library up itself, and a warm-up beside it would only take the processor from it.
        if (loaded.codec && !awaited)
            loaded.codec->warmUp();
        warming->finish();
    };
    return {*s.loading, work};
}

// The load's own thread, not one of the workers' pool: a picture read on a worker waits for the
// load, and with every worker waiting so, a load queued behind them would never start.
class Loader : public QThreadPool {
public:
    Loader() { setMaxThreadCount(1); }
};

QThreadPool& loader()
{
    static Loader pool;
    return pool;
}

// While the libraries load, the dynamic loader holds a lock that every new thread takes, so the
// thread that makes one waits for the whole load. The global pool's workers are made before it
// instead, as many as the pool may run: a picture dropped meanwhile is read on one of them, and
// Qt's own image conversions on the user-interface thread spread over all of them. Each waits
// until all have come, so that none is taken again for the next, or gives up when a busy worker
// keeps one from coming.
void makeWorkersReady()
{
    struct Arrivals {
        std::mutex mutex;
        std::condition_variable all;
        int count = 0;
    };
    QThreadPool* pool = QThreadPool::globalInstance();
    const int workers = pool->maxThreadCount();
    auto arrivals = std::make_shared<Arrivals>();
    for (int i = 0; i < workers; ++i) {
        pool->start([arrivals, workers] {
            std::unique_lock lock(arrivals->mutex);
            if (++arrivals->count == workers)
                arrivals->all.notify_all();
            else
                arrivals->all.wait_for(lock, std::chrono::milliseconds(20), [&] { return arrivals->count == workers; });
        });
    }
}

void launch(const Begun& begun)
{
    if (!begun.work)
        return;
    makeWorkersReady();
    loader().start(begun.work);
}

QFuture<bool> beginLoading(bool awaited)
{
    State& s = state();
    Begun begun;
    {
        const std::lock_guard lock(s.mutex);
        s.awaited = s.awaited || awaited;
        begun = begin(s);
    }
    launch(begun);
    return begun.future;
}

} // namespace

std::filesystem::path PictureModule::besides(const std::filesystem::path& executable, const char* fileName)
{
    if (!executable.is_absolute())
        return {};
    return executable.parent_path() / fileName;
}

void PictureModule::startLoading()
{
    beginLoading(false);
}

QFuture<bool> PictureModule::loaded()
{
    return beginLoading(true);
}

void PictureModule::whenLoaded(std::function<void()> work)
{
    State& s = state();
    Begun begun;
    bool now = false;
    {
        const std::lock_guard lock(s.mutex);
        s.awaited = true;
        now = s.linked || s.codec || s.failure;
        if (!now) {
            s.atEnd.push_back(std::move(work));
            begun = begin(s);
        }
    }
    if (now)
        work();
    else
        launch(begun);
}

const PictureCodec* PictureModule::codec()
{
    State& s = state();
    Begun begun;
    {
        const std::lock_guard lock(s.mutex);
        if (s.linked)
            return s.linked;
        if (s.codec)
            return s.codec;
        s.awaited = true;
        begun = begin(s);
    }
    if (begun.work)
        begun.work();
    begun.future.waitForFinished();
    const std::lock_guard lock(s.mutex);
    return s.codec;
}

std::optional<PictureModule::Failure> PictureModule::failure()
{
    State& s = state();
    const std::lock_guard lock(s.mutex);
    return s.failure;
}

const PhotoshopDecoder* PictureModule::photoshop()
{
    PhotoshopState& s = photoshopState();
    const std::lock_guard lock(s.mutex);
    if (s.linked)
        return s.linked;
    if (!s.decoder && !s.failure) {
        const Entry entry = openModule(besidesExecutable(kPhotoshopModuleFile), kPhotoshopModuleFile, kPhotoshopDecoderEntry);
        if (entry.function)
            s.decoder = reinterpret_cast<PhotoshopDecoderEntry>(entry.function)();
        s.failure = entry.failure;
    }
    return s.decoder;
}

std::optional<PictureModule::Failure> PictureModule::photoshopFailure()
{
    PhotoshopState& s = photoshopState();
    const std::lock_guard lock(s.mutex);
    return s.failure;
}

void PictureModule::linkPhotoshop(const PhotoshopDecoder* decoder)
{
    PhotoshopState& s = photoshopState();
    const std::lock_guard lock(s.mutex);
    s.linked = decoder;
}

void PictureModule::link(const PictureCodec* codec)
{
    State& s = state();
    const std::lock_guard lock(s.mutex);
    s.linked = codec;
}

void PictureModule::resetForTesting()
{
    State& s = state();
    std::optional<QFuture<void>> warming;
    {
        const std::lock_guard lock(s.mutex);
        warming = s.warming;
    }
    if (warming)
        warming->waitForFinished();
    const std::lock_guard lock(s.mutex);
    s.linked = nullptr;
    s.codec = nullptr;
    s.failure.reset();
    s.loading.reset();
    s.warming.reset();
    s.awaited = false;
    s.atEnd.clear();
    PhotoshopState& p = photoshopState();
    const std::lock_guard photoshopLock(p.mutex);
    p.linked = nullptr;
    p.decoder = nullptr;
    p.failure.reset();
}
