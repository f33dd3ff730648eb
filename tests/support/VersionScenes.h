#pragma once

#include "support/DemoVolume.h"
#include "support/TestPlatform.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The demo system volumes of every supported generation, copied afresh for each test, and the
// ways tests look at what a run left in a folder.

// System files, relative to the volume's root.
extern const QString kJpegImage;
extern const QString kTiffLogo;
extern const QString kTexture;
extern const QString kLinenLogo;
extern const QString kArtFile;
extern const QString kVersionFile;

// The Library folder's relative paths below the home folder.
extern const QString kWorking;
extern const QString kOldPrefs;

// What each system generation keeps where; the tables name only the version.
struct Generation {
    QString version;
    qint32 code;
    QString image;        // the login image, or the art file holding it
    QString logo;
    QString previewEntry; // the art-file entry the preview shows; empty for a plain file
    QString logoFolder;   // a folder on the logo's path whose absence leaves it unresolvable

    // Whether the login image lives in the art file rather than a plain file of its own.
    bool usesArtFile() const { return !previewEntry.isEmpty(); }
};

const Generation& generationOf(const QString& version);

QString fileName(const QString& path);
// The folder that holds path: everything before its last slash.
QString folderOf(const QString& path);
// Every item below folder, relative to it, folders with a trailing slash. Hidden items count:
// a half-finished copy left behind is exactly what this should show.
QStringList tree(const QString& folder);
// tree() with each file's content digest, to tell that nothing below folder changed.
QStringList digest(const QString& folder);
QStringList prefixed(const QString& prefix, const QStringList& items);
QStringList sorted(QStringList items);

// The art file's entries as the art-file tool itself unpacks them, apart from the program.
class Unpacked {
public:
    explicit Unpacked(const QString& artFile);
    bool isValid() const { return m_valid; }
    QStringList names() const;
    QString path(const QString& name) const { return m_dir.path() + u'/' + name; }

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
};

// Writing a volume runs the demo tool (and the art-file tool), so each version is written once
// and copied for every test, which may then change its copy.
const DemoVolume& pristine(const QString& version);

// One test's world: a copy of a demo volume and a home folder with Library/Preferences.
class Scene {
public:
    explicit Scene(const QString& version);
    // Removes the scene also where a name in it is not valid UTF-8, which QTemporaryDir cannot.
    ~Scene();

    bool isValid() const { return m_valid; }
    const Generation& generation() const { return m_generation; }
    QString root() const { return m_dir.path() + QStringLiteral("/volume"); }
    QString home() const { return m_dir.path() + QStringLiteral("/home"); }
    QString system(const QString& relative) const { return root() + u'/' + relative; }
    QString inHome(const QString& relative) const { return home() + u'/' + relative; }
    QString working(const QString& relative = {}) const;
    QString imageBackup() const;
    QString logoBackup() const;
    QString scratch(const QString& relative) const { return m_dir.path() + u'/' + relative; }

    HostOptions options() const { return TestPlatform::optionsFor(root(), home()); }

private:
    const Generation& m_generation;
    QTemporaryDir m_dir;
    bool m_valid = false;
};
