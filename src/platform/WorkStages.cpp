/*
 * Keeps one process-wide hook in a function-local static and calls it, when set, as each Scope
 * begins and ends; with no hook a Scope does nothing.
 */
#include "WorkStages.h"

namespace WorkStages {

namespace {
Hook& installed()
{
    static Hook hook;
    return hook;
}

void announce(std::string_view stage, Edge edge)
{
    if (const Hook& hook = installed())
        hook(stage, edge);
}
} // namespace

void setHook(Hook hook)
{
    installed() = std::move(hook);
}

Scope::Scope(std::string_view stage)
    : m_stage(stage)
{
    announce(m_stage, Edge::Begin);
}

Scope::~Scope()
{
    announce(m_stage, Edge::End);
}

} // namespace WorkStages
