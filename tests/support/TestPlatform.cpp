/*
 * Fakes the platform for tests: a virtual clock for coroutine pauses and repeating timers, dialogs
 * answered from scripts, and a command runner that logs each command and then runs it for real. A
 * pause puts its coroutine handle into a map ordered by virtual deadline and sequence number. Each
 * pump runs from a zero-delay single-shot timer, fires one due timer tick or resumes one sleeper,
 * and schedules the next pump while work remains. TestPlatform builds every fake, points all their
 * logs at one shared TestLog, and installs the assembled Platform for its own lifetime.
 */
#include "TestPlatform.h"

#include "platform/EventLoopYield.h"
#include "platform/FileHandle.h"

#include <QCoreApplication>
#include <algorithm>
#include <QTimer>

struct VirtualScheduler::Sleep {
    VirtualScheduler* scheduler;
    std::chrono::milliseconds deadline;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        // The sequence number breaks ties between equal deadlines, so two pauses that end at the
        // same virtual time resume in the order they were asked for.
        scheduler->m_sleepers.emplace(std::pair{deadline, scheduler->m_sequence++}, handle);
        scheduler->schedulePump();
    }
    void await_resume() const noexcept {}
};

// Fires only from pump(), never by real time; the constructor registers it so pump() can find the
// earliest due tick.
class VirtualScheduler::Timer : public RepeatingTimer {
public:
    Timer(VirtualScheduler* scheduler, std::chrono::milliseconds interval, std::function<void()> action)
        : scheduler(scheduler), m_interval(interval), action(std::move(action))
    {
        scheduler->m_timers.insert(this);
    }
    ~Timer() override
    {
        // scheduler is null when the scheduler was destroyed first, because its destructor clears
        // it, so a timer that outlives it touches nothing.
        if (scheduler)
            scheduler->m_timers.erase(this);
    }
    void start() override
    {
        active = true;
        // The first tick is one interval after the current virtual time: started at 300 ms with a
        // 100 ms interval, it is due at 400 ms.
        next = (scheduler ? scheduler->m_now : std::chrono::milliseconds(0)) + m_interval;
    }
    void stop() override { active = false; }
    bool isActive() const override { return active; }
    std::chrono::milliseconds interval() const override { return m_interval; }

    VirtualScheduler* scheduler;
    std::chrono::milliseconds m_interval;
    std::function<void()> action;
    bool active = false;
    std::chrono::milliseconds next{0};
};

VirtualScheduler::~VirtualScheduler()
{
    // Detaches every live timer so that their destructors and start() do not reach a destroyed
    // scheduler.
    for (Timer* timer : m_timers)
        timer->scheduler = nullptr;
}

std::unique_ptr<RepeatingTimer> VirtualScheduler::repeatingTimer(std::chrono::milliseconds interval,
                                                                 std::function<void()> action)
{
    return std::make_unique<Timer>(this, interval, std::move(action));
}

QCoro::Task<> VirtualScheduler::pause(std::chrono::milliseconds duration)
{
    if (log)
        log->add(QStringLiteral("pause %1").arg(duration.count()));
    m_totalPaused += duration;
    m_pauses.append(int(duration.count()));
    // The deadline is relative to virtual time, not the real clock: a pause of 500 at m_now 200
    // wakes at 700.
    Sleep sleep{this, m_now + duration};
    co_await sleep;
}

QCoro::Task<> VirtualScheduler::yield()
{
    // Gives up one real turn of the event loop and leaves the virtual clock where it is.
    co_await EventLoopYield{};
}

void VirtualScheduler::processEventsOnce()
{
    ++m_processEventsCalls;
    QCoreApplication::processEvents();
}

void VirtualScheduler::schedulePump()
{
    // Only one pump is pending at a time; several pauses made in the same turn share it.
    if (m_pumpScheduled)
        return;
    m_pumpScheduled = true;
    // Using m_context as the receiver drops the pending call when the scheduler is destroyed, so
    // pump() never runs on a dead object.
    QTimer::singleShot(0, &m_context, [this] { pump(); });
}

void VirtualScheduler::pump()
{
    m_pumpScheduled = false;
    // With no sleeper the clock stands still and no timer fires; the next pause schedules a pump
    // again.
    if (m_sleepers.empty())
        return;
    auto first = m_sleepers.begin();
    // A tick due by the next wake-up runs first, one per turn, in the order of their times.
    Timer* due = nullptr;
    for (Timer* timer : m_timers) {
        // Picks the earliest tick due no later than the first wake-up. Example: sleeper at 1000,
        // timers next at 400 and 700: the 400 one fires, its next becomes 400 plus its interval,
        // and a later pump chooses again.
        if (timer->active && timer->next <= first->first.first && (!due || timer->next < due->next))
            due = timer;
    }
    if (due) {
        // max keeps the virtual clock from ever moving backwards.
        m_now = std::max(m_now, due->next);
        due->next += due->m_interval;
        // Scheduled before the action runs, because the sleeper that is still waiting needs a
        // later pump whatever the action does.
        schedulePump();
        due->action();
        return;
    }
    const auto handle = first->second;
    m_now = std::max(m_now, first->first.first);
    // Erased before resuming, because the resumed coroutine may pause again and add new entries to
    // the map.
    m_sleepers.erase(first);
    // With no sleeper left, no pump is scheduled here; a pause made by the resumed coroutine
    // schedules its own.
    if (!m_sleepers.empty())
        schedulePump();
    handle.resume();
}

QCoro::Task<> RecordingDialogs::messageBox(QString text)
{
    messages.append(text);
    if (log)
        log->add(QStringLiteral("message ") + text);
    // One turn of the event loop passes, as it would while a real box is shown.
    co_await EventLoopYield{};
}

namespace {

// A question recorded, then answered from the script after a turn of the event loop, as a box
// would be; declined when the script has no answer left.
QCoro::Task<bool> recordedQuestion(QStringList& asked, std::deque<bool>& answers, TestLog* log, const QString& kind,
                                   QString text)
{
    asked.append(text);
    if (log)
        log->add(kind + u' ' + text);
    co_await EventLoopYield{};
    if (answers.empty())
        co_return false;
    const bool answer = answers.front();
    answers.pop_front();
    co_return answer;
}

} // namespace

QCoro::Task<bool> RecordingDialogs::confirm(QString text, QString)
{
    QCoro::Task<bool> asking = recordedQuestion(questions, confirmAnswers, log, QStringLiteral("confirm"), std::move(text));
    co_return co_await std::move(asking);
}

QCoro::Task<bool> RecordingDialogs::offerFoundBackup(QString text, std::filesystem::path)
{
    QCoro::Task<bool> asking = recordedQuestion(offers, offerAnswers, log, QStringLiteral("offer"), std::move(text));
    co_return co_await std::move(asking);
}

QCoro::Task<std::optional<std::filesystem::path>> RecordingDialogs::chooseFolder(QString)
{
    ++folderDialogs;
    co_await EventLoopYield{};
    if (folderAnswers.empty())
        co_return std::nullopt;
    auto answer = folderAnswers.front();
    folderAnswers.pop_front();
    co_return answer;
}

QCoro::Task<QString> RecordingDialogs::saveFileName(QString caption, QString suggestedName)
{
    saveQuestions.append(caption + u'|' + suggestedName);
    co_await EventLoopYield{};
    co_return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
}

QCoro::Task<ProgramEnd> RecordingRunner::run(QByteArray program, QList<QByteArray> arguments)
{
    argvs.append(QList<QByteArray>{program} + arguments);
    QList<QByteArray> words;
    for (const QByteArray& word : argvs.last())
        words.append(shellQuoted(word));
    commands.append(words.join(' '));
    if (log)
        log->add(TestLog::command(argvs.last()));
    // After it is recorded, the command runs through a plain ProgramRunner, so tests see its true
    // result.
    ProgramRunner real;
    co_return co_await real.run(program, arguments);
}

TestPlatform::TestPlatform(HostOptions options)
    : system(options)
    , authorization(QStringLiteral(SCENEVA_BUNDLE_DIR "/Contents/MacOS/sceneva-launcher"),
                    [this] { return system.volumeRoot(); })
    , m_platform{system, scheduler, dialogs, runner, desktop, authorization}
{
    scheduler.log = &log;
    dialogs.log = &log;
    runner.log = &log;
    authorization.log = &log;
    // From here on the code under test reaches these fakes through the installed platform.
    installPlatform(&m_platform);
}

TestPlatform::~TestPlatform()
{
    // Uninstalled in the destructor body, before any member is destroyed, so nothing reaches a
    // fake through the platform while the fakes are torn down.
    installPlatform(nullptr);
}

HostOptions TestPlatform::optionsFor(const QString& root, const QString& home)
{
    HostOptions options;
    options.root = root.toStdString();
    options.home = home.toStdString();
    options.executable = SCENEVA_BUNDLE_DIR "/Contents/MacOS/Sceneva";
    options.screen = QSize(1440, 900);
    return options;
}
