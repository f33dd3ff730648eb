#pragma once

#include <QCoro/QCoroTask>
#include <functional>

// Makes sure a folder creation or file copy took effect without reporting failures: do the step
// and look for its result; if missing, pause 200 ms, do it again and look again; if still
// missing, do it a third time without looking.
QCoro::Task<> withThreeAttempts(std::function<void()> step, std::function<bool()> check);
