#include "TestPlatform.h"

#include "platform/EventLoopYield.h"

#include <QCoreApplication>
#include <QTimer>

struct VirtualScheduler::Sleep {
    VirtualScheduler* scheduler;
    std::chrono::milliseconds deadline;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        scheduler->m_sleepers.emplace(std::pair{deadline, scheduler->m_sequence++}, handle);
        scheduler->schedulePump();
    }
    void await_resume() const noexcept {}
};

QCoro::Task<> VirtualScheduler::pause(std::chrono::milliseconds duration)
{
    m_totalPaused += duration;
    m_pauses.append(int(duration.count()));
    Sleep sleep{this, m_now + duration};
    co_await sleep;
}

QCoro::Task<> VirtualScheduler::yield()
{
    co_await EventLoopYield{};
}

void VirtualScheduler::processEventsOnce()
{
    ++m_processEventsCalls;
    QCoreApplication::processEvents();
}

void VirtualScheduler::schedulePump()
{
    if (m_pumpScheduled)
        return;
    m_pumpScheduled = true;
    QTimer::singleShot(0, &m_context, [this] { pump(); });
}

void VirtualScheduler::pump()
{
    m_pumpScheduled = false;
    if (m_sleepers.empty())
        return;
    auto first = m_sleepers.begin();
    const auto handle = first->second;
    m_now = std::max(m_now, first->first.first);
    m_sleepers.erase(first);
    if (!m_sleepers.empty())
        schedulePump();
    handle.resume();
}

QCoro::Task<> RecordingDialogs::messageBox(QString text)
{
    messages.append(text);
    co_await EventLoopYield{};
}

QCoro::Task<> RecordingRunner::run(QByteArray command, QByteArray parameters)
{
    commands.append(parameters.isEmpty() ? command : command + ' ' + parameters);
    ShellCommandRunner real;
    co_await real.run(command, parameters);
}

TestPlatform::TestPlatform(HostOptions options)
    : system(std::move(options))
    , m_platform{system, scheduler, dialogs, runner, desktop}
{
    installPlatform(&m_platform);
}

TestPlatform::~TestPlatform()
{
    installPlatform(nullptr);
}

HostOptions TestPlatform::optionsFor(const QString& root, const QString& home)
{
    HostOptions options;
    options.root = root;
    options.home = home;
    options.executable = QStringLiteral(SCENEVA_BUNDLE_DIR "/Contents/MacOS/Sceneva");
    options.screen = QSize(1440, 900);
    return options;
}
