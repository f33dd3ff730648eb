#pragma once

#include <QString>

#include <optional>

// Which Mac OS X release a demo volume pretends to be, and so where that release keeps its
// login-window artwork.
class DemoSystem {
public:
    // How the release stores its login image: each generation moved it somewhere else.
    enum class Generation {
        Jpeg,          // 10.5, 10.6: DefaultDesktop.jpg
        Texture,       // 10.7.0 – 10.7.3: the full-screen linen texture
        ArtFile267,    // 10.7.4 and later 10.7: art-file entries 267-1 / 267-2
        ArtFile272,    // 10.8: art-file entries 272-1 / 272-2
    };

    // Accepts "10.5", "10.6", "10.7", "10.7.4", "10.8" and any "10.x.y" with x from 5 to 8.
    static std::optional<DemoSystem> fromArgument(const QString& argument);

    Generation generation() const { return m_generation; }
    int minor() const { return m_minor; }
    int patch() const { return m_patch; }
    // "10.8.2"
    QString productVersion() const;
    // "10.8": short enough to fit into the text drawn on small pictures.
    QString shortLabel() const;
    QString buildVersion() const;
    QString copyright() const;
    bool hasArtFile() const;
    // The art-file entry number that holds the login image, or 0 when there is no art file.
    int loginImageEntry() const;
    // 10.7 and later keep the logo in LoginUIKit and draw a linen texture behind full-screen windows.
    bool hasLoginUiKit() const { return m_minor >= 7; }

private:
    DemoSystem(int minor, int patch, bool shortForm);

    int m_minor;
    int m_patch;
    bool m_shortForm;
    Generation m_generation;
};
