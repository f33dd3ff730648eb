/*
 * Builds failure statuses; every failure goes through failure, which clears ok and sets the
 * message.
 */
#include "ArtStatus.h"

#include <cstring>

ArtStatus ArtStatus::failure(std::string message)
{
    ArtStatus status;
    status.m_ok = false;
    status.m_message = std::move(message);
    return status;
}

ArtStatus ArtStatus::systemFailure(std::string_view what, int error)
{
    std::string message(what);
    message += ": ";
    message += std::strerror(error);
    return failure(std::move(message));
}

ArtStatus ArtStatus::withContext(std::string_view context) const
{
    // Success is returned unchanged, so callers can add context to any result without checking it
    // first.
    if (m_ok)
        return *this;
    std::string message(context);
    message += ": ";
    message += m_message;
    return failure(std::move(message));
}
