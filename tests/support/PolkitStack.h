#pragma once

#include <QByteArray>
#include <QProcess>

// A system bus and polkitd of the test's own, so that the real pkexec can run as root, who is
// authorized without a password. Stops what it started; reason() says why it could not start.
class PolkitStack {
public:
    PolkitStack();
    ~PolkitStack();
    PolkitStack(const PolkitStack&) = delete;
    PolkitStack& operator=(const PolkitStack&) = delete;

    bool isValid() const { return m_valid; }
    QByteArray reason() const { return m_reason; }

private:
    QProcess m_bus;
    QProcess m_polkit;
    bool m_valid = false;
    QByteArray m_reason;
};

