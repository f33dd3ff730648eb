#pragma once

#include "ScriptedAuthorization.h"
#include "TestLog.h"

#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/HostSystem.h"
#include "platform/Platform.h"
#include "platform/Scheduler.h"
#include "platform/ProgramRunner.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <coroutine>
#include <deque>
#include <filesystem>
#include <optional>
#include <map>
#include <set>

// Pauses take no real time but keep their order: each sleeper wakes in the order of its
// virtual deadline, one per turn of the event loop, so interleaved coroutines run as they would
// with real time.
// Repeating timers fire in virtual time too: when the next sleeper's deadline is reached, every
// tick due by then runs first. Without a sleeper the clock stands still and no timer fires.
class VirtualScheduler : public Scheduler {
public:
    ~VirtualScheduler() override;
    QCoro::Task<> pause(std::chrono::milliseconds duration) override;
    QCoro::Task<> yield() override;
    void processEventsOnce() override;
    std::unique_ptr<RepeatingTimer> repeatingTimer(std::chrono::milliseconds interval,
                                                   std::function<void()> action) override;

    std::chrono::milliseconds now() const { return m_now; }
    std::chrono::milliseconds totalPaused() const { return m_totalPaused; }
    QList<int> pauses() const { return m_pauses; } // every pause asked for, in ms, in order
    int processEventsCalls() const { return m_processEventsCalls; }

    TestLog* log = nullptr; // each pause as "pause N"

private:
    struct Sleep;
    class Timer;
    void schedulePump();
    void pump();

    std::chrono::milliseconds m_now{0};
    std::chrono::milliseconds m_totalPaused{0};
    QList<int> m_pauses;
    int m_processEventsCalls = 0;
    quint64 m_sequence = 0;
    bool m_pumpScheduled = false;
    std::map<std::pair<std::chrono::milliseconds, quint64>, std::coroutine_handle<>> m_sleepers;
    std::set<Timer*> m_timers;
    QObject m_context; // ends a pending pump together with the scheduler
};

// The host's system with a clock that a test may move ahead, so that a file the test has just
// written counts as written long ago.
class TestSystem : public HostSystem {
public:
    using HostSystem::HostSystem;
    QDateTime currentTime() override { return HostSystem::currentTime().addSecs(secondsAhead); }
    qint64 secondsAhead = 0;
};

// Captures every message box text and quit request instead of showing anything; answers
// questions and folder dialogs from a script (no answer left: declined, cancelled).
class RecordingDialogs : public Dialogs {
public:
    QCoro::Task<> messageBox(QString text) override;
    // Answers with the next of saveAnswers (cancelled, "", when none is left).
    QCoro::Task<QString> saveFileName(QString caption, QString suggestedName) override;
    void quit() override { ++quitRequests; }
    QCoro::Task<bool> confirm(QString text, QString accept) override;
    QCoro::Task<std::optional<std::filesystem::path>> chooseFolder(QString caption) override;
    // Recorded in offers; answered with the next of offerAnswers (declined when none is left).
    QCoro::Task<bool> offerFoundBackup(QString text, std::filesystem::path folder) override;

    QStringList messages;
    QStringList offers;
    std::deque<bool> offerAnswers;
    QStringList questions;
    QStringList saveAnswers;
    QStringList saveQuestions; // each caption and suggested name, as "CAPTION|NAME"
    int quitRequests = 0;
    int folderDialogs = 0;
    std::deque<bool> confirmAnswers;
    std::deque<std::optional<std::filesystem::path>> folderAnswers;
    TestLog* log = nullptr; // each message as "message TEXT", each question as "confirm TEXT"
};

class RecordingDesktop : public Desktop {
public:
    void openUrl(const QUrl& url) override { openedUrls.append(url); }
    void bringToFront() override { ++frontRequests; }

    QList<QUrl> openedUrls;
    int frontRequests = 0;
};

// Records every command and runs it for real.
class RecordingRunner : public CommandRunner {
public:
    QCoro::Task<ProgramEnd> run(QByteArray program, QList<QByteArray> arguments) override;

    QList<QList<QByteArray>> argvs;  // each command exactly as run, program first
    QList<QByteArray> commands;      // each command for reading: its arguments in shell form, joined by blanks
    TestLog* log = nullptr;          // each command as "run PROGRAM ARGUMENT..."
};

// The whole platform for one test: a system under a test root, a home folder, and the fakes
// above. Installs itself on construction and uninstalls on destruction.
class TestPlatform {
public:
    explicit TestPlatform(HostOptions options);
    ~TestPlatform();
    TestPlatform(const TestPlatform&) = delete;
    TestPlatform& operator=(const TestPlatform&) = delete;

    // Options for a root and home, with the executable inside the build's bundle.
    static HostOptions optionsFor(const QString& root, const QString& home);

    TestLog log; // pauses, messages, commands and privileged starts, in order
    TestSystem system;
    VirtualScheduler scheduler;
    RecordingDialogs dialogs;
    RecordingRunner runner;
    RecordingDesktop desktop;
    ScriptedAuthorization authorization;

private:
    Platform m_platform;
};
