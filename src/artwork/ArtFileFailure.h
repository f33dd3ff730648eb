#pragma once

#include "platform/MissingObject.h"

#include <QString>

// An art-file step that failed, with its cause in words for the user. It is a missing object,
// so every trap that ends a sequence on a missing entry ends it on this too, and may show why.
class ArtFileFailure : public MissingObject {
public:
    explicit ArtFileFailure(QString cause)
        : MissingObject("an art-file step failed")
        , m_cause(std::move(cause))
    {
    }
    const QString& cause() const { return m_cause; }

private:
    QString m_cause;
};
