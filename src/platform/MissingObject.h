#pragma once

#include <stdexcept>

// Raised when code uses a file handle or picture that could not be obtained. Start-up and the
// jobs trap it around a whole sequence of steps and turn it into their own message, so one
// missing folder anywhere in a sequence ends that sequence instead of crashing the program.
class MissingObject : public std::runtime_error {
public:
    explicit MissingObject(const char* what) : std::runtime_error(what) {}
};
