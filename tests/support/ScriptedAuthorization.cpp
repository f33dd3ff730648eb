/*
 * Scripted authorization for tests: each executeWithPrivileges records the call, takes the next
 * scripted step, and either hands the start to a real LauncherAuthorization or answers with a
 * FakeStream bound to a FakeCommand. The stream and the test share that FakeCommand through a
 * shared pointer, so the test can read what was written, inspect each read's result or call
 * finish() while the code under test still holds the stream.
 */
#include "ScriptedAuthorization.h"

#include "platform/EventLoopYield.h"

#include <QFile>

namespace {

class FakeStream : public PrivilegedStream {
public:
    explicit FakeStream(std::shared_ptr<FakeCommand> command) : m_command(std::move(command)) {}

    void setNonBlocking() override {}
    qint64 read(char* data, qint64 size) override
    {
        // Once closed every read gives 0; otherwise up to size bytes come off the front of output,
        // e.g. 10 bytes waiting and size 4 gives 4 and leaves 6.
        const qint64 got = m_command->closed ? 0 : std::min<qint64>(size, m_command->output.size());
        std::copy_n(m_command->output.constData(), got, data);
        m_command->output.remove(0, got);
        m_command->readResults.append(got);
        return got;
    }
    // Both the ended flag and empty output are needed, so output still waiting is read before the
    // end is reported.
    bool atEnd() const override { return m_command->ended && m_command->output.isEmpty(); }
    void write(const QByteArray& data) override
    {
        if (!m_command->closed)
            m_command->received += data;
    }
    void close() override { m_command->closed = true; }
    QCoro::Task<CommandEnd> waitForEnd(std::chrono::milliseconds) override
    {
        // The fake ends when the test says so; a few turns of the loop give it the chance.
        for (int turn = 0; turn < 50 && !m_command->ended; ++turn)
            co_await EventLoopYield{};
        // After 50 turns without finish() it answers an end that did not happen; the timeout
        // argument plays no part.
        if (!m_command->ended)
            co_return CommandEnd{false, CommandFailure::None, {}};
        co_return m_command->end;
    }

private:
    std::shared_ptr<FakeCommand> m_command;
};

} // namespace

ScriptedAuthorization::ScriptedAuthorization(QString launcher, LauncherAuthorization::RootSource root)
    : m_launcherPath(launcher)
    , m_root(std::move(root))
    , m_launcher(launcher.toStdString(), QString(), m_root)
{
}

OSStatus ScriptedAuthorization::create(AuthorizationRef* reference)
{
    ++creates;
    if (createStatus != AuthorizationStatus::Success)
        return createStatus;
    return m_launcher.create(reference);
}

void ScriptedAuthorization::free(AuthorizationRef reference)
{
    freed.append(reference);
}

QCoro::Task<ExecuteResult> ScriptedAuthorization::executeWithPrivileges(AuthorizationRef reference, QByteArray tool,
                                                                        const char* const* arguments)
{
    Call call{reference, tool, {}};
    for (const char* const* argument = arguments; *argument; ++argument)
        call.arguments.append(QByteArray(*argument));
    calls.append(call);
    if (log) {
        QString line = QStringLiteral("privileged ") + QFile::decodeName(tool);
        for (const QByteArray& argument : call.arguments)
            line += u' ' + QFile::decodeName(argument);
        log->add(line);
    }
    // An empty script gives a default step, whose kind is RunLauncher.
    const ScriptedStart step = script.empty() ? ScriptedStart{} : script.front();
    if (!script.empty())
        script.pop_front();

    if (step.kind == ScriptedStart::RunLauncher)
        co_return co_await m_launcher.executeWithPrivileges(reference, tool, arguments);
    // Refusals and fake starts answer only after a turn of the event loop, never before the caller
    // first suspends.
    co_await EventLoopYield{};
    if (step.kind == ScriptedStart::Refused)
        co_return ExecuteResult{step.status, nullptr};
    if (step.effect)
        step.effect();
    auto command = std::make_shared<FakeCommand>();
    command->output = step.output;
    command->ended = step.ends;
    command->end = step.end;
    commands.append(command);
    co_return ExecuteResult{AuthorizationStatus::Success, std::make_unique<FakeStream>(command)};
}
