#pragma once

#include <string>
#include <string_view>

// Success, or a one-line description of what went wrong. Only the command line prints it.
class [[nodiscard]] ArtStatus {
public:
    static ArtStatus success() { return ArtStatus(); }
    static ArtStatus failure(std::string message);
    // A failure described as "what went wrong" plus the system's reason for errno.
    static ArtStatus systemFailure(std::string_view what, int error);

    bool ok() const { return m_ok; }
    const std::string& message() const { return m_message; }
    // Prefixes a failure's message with "context: "; success stays success.
    ArtStatus withContext(std::string_view context) const;

private:
    ArtStatus() = default;

    bool m_ok = true;
    std::string m_message;
};
