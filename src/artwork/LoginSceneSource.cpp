#include "LoginSceneSource.h"

#include "ScreenFitting.h"
#include "app/ArtworkLocations.h"
#include "platform/MissingObject.h"
#include "platform/Platform.h"

#include <QList>

namespace {

// A screen-size picture takes a while to decode and fit; toggling, reopening the window or
// saving must not do it again while the file is unchanged. Each file's stamp tells a changed
// file (a new install, an edited picture) from the one that was fitted.
struct Fitted {
    QByteArray stamp;
    std::filesystem::path path;
    QSize screen;
    QSize size;
    QImage image;
};

// The current and the new picture, each on the screen and at full size.
constexpr qsizetype kKeptPictures = 4;

QList<Fitted>& fittedPictures()
{
    static QList<Fitted> kept;
    return kept;
}

QImage fittedPicture(const FileHandle& file, QSize screen, QSize size)
{
    if (file.isEmpty())
        return {};
    const QByteArray stamp = file.stamp();
    if (stamp.isEmpty())
        return {};
    QList<Fitted>& kept = fittedPictures();
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const Fitted& entry = kept.at(i);
        if (entry.stamp == stamp && entry.path == file.nativePath() && entry.screen == screen && entry.size == size) {
            kept.move(i, 0);
            return kept.first().image;
        }
    }
    const QImage image = ScreenFitting::fitted(file, screen, size);
    if (image.isNull())
        return {};
    kept.prepend({stamp, file.nativePath(), screen, size, image});
    while (kept.size() > kKeptPictures)
        kept.removeLast();
    return image;
}

} // namespace

LoginSceneSource::LoginSceneSource(qint32 code, QSize screen, Dropped dropped)
    : m_code(code)
    , m_screen(screen)
    , m_dropped(std::move(dropped))
{
}

void LoginSceneSource::forgetFittedPictures()
{
    fittedPictures().clear();
}

FileHandle LoginSceneSource::currentImage() const
{
    try {
        const ArtworkLocations at(platform().system, m_code);
        return at.usesArtFile() ? at.previewSource() : at.imageFile();
    } catch (const MissingObject&) {
        return {};
    }
}

Picture LoginSceneSource::currentLogo() const
{
    try {
        return openPicture(ArtworkLocations(platform().system, m_code).logoFile());
    } catch (const MissingObject&) {
        return {};
    }
}

LoginScene LoginSceneSource::scene(Showing showing, QSize size) const
{
    const bool fresh = showing == Showing::New;
    const FileHandle image = fresh && hasNewImage() ? m_dropped.image : currentImage();
    LoginScene scene;
    scene.code = m_code;
    scene.screen = m_screen;
    scene.background = fittedPicture(image, m_screen, size);
    scene.logo = fresh && hasNewLogo() ? m_dropped.logo : currentLogo();
    return scene;
}
