/*
 * Starts a private system bus and polkitd so the real pkexec can be run as root, checking each
 * prerequisite in turn and keeping the reason of the first one that fails. Only a constructor that
 * reaches its end sets isValid; the destructor stops polkitd before the bus it depends on.
 */
#include "PolkitStack.h"

#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include <unistd.h>

namespace {

template <typename Condition>
bool waitFor(Condition condition)
{
    // Polls up to 100 times with 50 ms waits, about five seconds in all; QTest::qWait keeps events
    // running between checks.
    for (int turn = 0; turn < 100; ++turn) {
        if (condition())
            return true;
        QTest::qWait(50);
    }
    return false;
}

} // namespace

PolkitStack::PolkitStack()
{
    // Root is authorized without a password, so any other user would leave pkexec waiting for one.
    if (::geteuid() != 0) {
        m_reason = "the real pkexec is tried as root only (root needs no password)";
        return;
    }
    const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
    const QString polkitd = QStringLiteral("/usr/lib/polkit-1/polkitd");
    const QString bus = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (pkexec.isEmpty() || bus.isEmpty() || !QFile::exists(polkitd)) {
        m_reason = "pkexec, dbus-daemon or polkitd is not installed";
        return;
    }
    // An existing socket means another system bus owns that path, and starting a second one there
    // would disturb it.
    if (QFile::exists(QStringLiteral("/run/dbus/system_bus_socket"))) {
        m_reason = "a system bus runs already; the test does not touch it";
        return;
    }
    m_bus.start(bus, {QStringLiteral("--system"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile")});
    // waitForStarted only shows the process launched; the socket file appearing shows the bus has
    // set up its endpoint.
    if (!m_bus.waitForStarted(5000) || !waitFor([] { return QFile::exists(QStringLiteral("/run/dbus/system_bus_socket")); })) {
        m_reason = "the system bus did not start";
        return;
    }
    m_polkit.setProcessChannelMode(QProcess::ForwardedChannels);
    m_polkit.start(polkitd, {QStringLiteral("--no-debug")});
    if (!m_polkit.waitForStarted(5000)) {
        m_reason = "polkitd did not start";
        return;
    }
    // pkexec can ask polkitd only once it owns its name on the bus.
    const QString send = QStandardPaths::findExecutable(QStringLiteral("dbus-send"));
    const auto named = [&] {
        QProcess query;
        // Asks the bus daemon itself whether the PolicyKit1 name has an owner; only the reply text
        // "boolean true" counts as yes.
        query.start(send, {QStringLiteral("--system"), QStringLiteral("--print-reply"),
                           QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                           QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                           QStringLiteral("string:org.freedesktop.PolicyKit1")});
        return query.waitForFinished(5000) && query.readAllStandardOutput().contains("boolean true");
    };
    if (send.isEmpty() || !waitFor(named)) {
        m_reason = "polkitd did not take its name on the bus";
        return;
    }
    m_valid = true;
}

PolkitStack::~PolkitStack()
{
    for (QProcess* process : {&m_polkit, &m_bus}) {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
            process->waitForFinished(5000);
        }
    }
    // The socket is removed only after a full start, when this object's bus made it.
    if (m_valid)
        QFile::remove(QStringLiteral("/run/dbus/system_bus_socket"));
}
