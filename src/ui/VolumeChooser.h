#pragma once

#include "app/VolumeFinder.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <filesystem>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;

// The window a start shows before the main window when it finds no Mac volume, or several: a
// row per volume to open, or the plain statement that none is mounted with how to mount one;
// and a folder of the user's choice, or Quit, either way.
class VolumeChooser : public QWidget {
    Q_OBJECT
public:
    explicit VolumeChooser(std::vector<VolumeCandidate> candidates);

    QTreeWidget* Volumes() const { return m_volumes; }
    QLabel* Explanation() const { return m_explanation; }
    QPushButton* OpenButton() const { return m_open; }
    QPushButton* ChooseFolderButton() const { return m_chooseFolder; }
    QPushButton* QuitButton() const { return m_quit; }

    // What the window says when no volume is mounted.
    static QString noVolumeText();
    // What a row says of a mounted file system that did not answer in time.
    static QString notAnsweredText();
    // What it says of a chosen folder whose file system did not answer in time.
    static QString notAnsweredFolderText(const QString& folder);
    // What it says of a chosen folder that holds no system the program serves.
    static QString noSystemText(const QString& folder);
    // What a row says of a volume that shares its UUID with the volumes at roots.
    static QString sameUuidText(const std::vector<std::filesystem::path>& roots);

signals:
    // The user chose the volume at root; the window closes itself.
    void chosen(std::filesystem::path root);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void openSelected();
    QCoro::Task<> chooseFolder();
    void choose(const std::filesystem::path& root);

    std::vector<VolumeCandidate> m_candidates;
    QLabel* m_explanation = nullptr;
    QTreeWidget* m_volumes = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_chooseFolder = nullptr;
    QPushButton* m_quit = nullptr;
    bool m_done = false; // chosen or quitting: a close is no longer a quit
    bool m_asking = false;
};
