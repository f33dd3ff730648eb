#pragma once

#include <QCoro/QCoroTask>

// Ends once the descriptor can be read, with the event loop turning meanwhile. The descriptor
// stays the caller's, who keeps it open until then.
QCoro::Task<> untilReadable(int fd);
