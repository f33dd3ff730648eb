#include "VolumeChooser.h"

#include "platform/Dialogs.h"
#include "platform/Platform.h"
#include "platform/SystemInfo.h"
#include "ShownName.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

enum Column { NameColumn, SystemColumn, MountColumn, FreeColumn, AccessColumn, Columns };

// Wide enough for any real volume's name and mount point; a longer one is elided in its middle,
// with the whole of it in the tooltip, so that it cannot push the other columns out of sight.
constexpr int kWidestColumn = 200;

QString systemText(const SystemRelease& release)
{
    const QString build = release.buildVersion.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(release.buildVersion);
    return shownName(QStringLiteral("Mac OS X %1%2").arg(release.productVersion, build));
}

void setName(QTreeWidgetItem* row, int column, const QString& name)
{
    const QString shown = shownName(name);
    row->setText(column, shown);
    row->setToolTip(column, plainToolTip(shown));
}

QString freeSpaceText(const VolumeCandidate& candidate)
{
    return candidate.state ? QLocale().formattedDataSize(qint64(candidate.state->freeBytes)) : QStringLiteral("?");
}

} // namespace

QString VolumeChooser::noVolumeText()
{
    return QStringLiteral("No Mac OS X 10.5–10.8 system volume is mounted.\n\n"
                          "Mount the Mac's disk first, for example: "
                          "sudo mount -t hfsplus -o force,rw /dev/sdb2 /mnt/mac");
}

QString VolumeChooser::notAnsweredText()
{
    return QStringLiteral("Did not answer");
}

QString VolumeChooser::notAnsweredFolderText(const QString& folder)
{
    return QStringLiteral("The folder “%1” did not answer in time, so Sceneva could not look for a Mac OS X "
                          "system in it.")
        .arg(shownName(folder));
}

QString VolumeChooser::noSystemText(const QString& folder)
{
    return QStringLiteral("The folder “%1” holds no Mac OS X 10.5–10.8 system.\n\n"
                          "Choose the folder that holds the Mac's System folder: the top of its mounted "
                          "volume.")
        .arg(shownName(folder));
}

QString VolumeChooser::sameUuidText(const std::vector<std::filesystem::path>& roots)
{
    QStringList shown;
    for (const std::filesystem::path& root : roots)
        shown << QString::fromLocal8Bit(root.c_str());
    return QStringLiteral("same UUID as %1").arg(shown.join(QStringLiteral(", ")));
}

VolumeChooser::VolumeChooser(std::vector<VolumeCandidate> candidates)
    : m_candidates(std::move(candidates))
{
    setObjectName(QStringLiteral("VolumeChooser"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Sceneva"));
    auto* layout = new QVBoxLayout(this);

    m_explanation = new QLabel(this);
    m_explanation->setObjectName(QStringLiteral("Explanation"));
    m_explanation->setWordWrap(true);
    m_explanation->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_explanation);

    m_volumes = new QTreeWidget(this);
    m_volumes->setObjectName(QStringLiteral("Volumes"));
    m_volumes->setRootIsDecorated(false);
    m_volumes->setColumnCount(Columns);
    m_volumes->setHeaderLabels({QStringLiteral("Volume"), QStringLiteral("System"), QStringLiteral("Mount point"),
                                QStringLiteral("Free space"), QStringLiteral("Access")});
    m_volumes->setTextElideMode(Qt::ElideMiddle);
    QTreeWidgetItem* first = nullptr;
    for (const VolumeCandidate& candidate : m_candidates) {
        auto* row = new QTreeWidgetItem(m_volumes);
        setName(row, NameColumn, candidate.name);
        setName(row, MountColumn, QString::fromLocal8Bit(candidate.root.c_str()));
        row->setTextAlignment(FreeColumn, Qt::AlignRight | Qt::AlignVCenter);
        if (!candidate.answered) {
            // Listed so that the user knows why a volume may be missing, but it cannot be opened.
            row->setText(SystemColumn, notAnsweredText());
            row->setToolTip(SystemColumn, QStringLiteral("The file system mounted here did not answer in time, so "
                                                         "Sceneva could not look for a Mac OS X system on it."));
            row->setText(FreeColumn, QStringLiteral("?"));
            row->setFlags(Qt::NoItemFlags);
            continue;
        }
        row->setText(SystemColumn, systemText(candidate.release));
        row->setText(FreeColumn, freeSpaceText(candidate));
        // Shown, since its artwork can be looked at but not changed until it is remounted.
        QString access = candidate.readOnly() ? QStringLiteral("Read-only") : QStringLiteral("Writable");
        if (!candidate.sameUuid.empty()) {
            // Copies of one disk share a working folder: the person should know why the second
            // one will not open while the first is.
            setName(row, AccessColumn, access + QStringLiteral("; ") + sameUuidText(candidate.sameUuid));
            row->setToolTip(AccessColumn,
                            plainToolTip(shownName(sameUuidText(candidate.sameUuid))
                                         + QStringLiteral("\n\nVolumes with the same file system UUID are copies of one "
                                                          "disk\n(made with dd, for instance). They share one working "
                                                          "folder\nand its backups, so only one of them can be open at a "
                                                          "time.")));
        } else {
            row->setText(AccessColumn, access);
        }
        if (!first)
            first = row;
    }
    m_volumes->header()->setMaximumSectionSize(kWidestColumn);
    m_volumes->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(m_volumes);

    auto* buttons = new QHBoxLayout;
    m_chooseFolder = new QPushButton(QStringLiteral("Choose Folder…"), this);
    m_chooseFolder->setObjectName(QStringLiteral("ChooseFolderButton"));
    m_quit = new QPushButton(QStringLiteral("Quit"), this);
    m_quit->setObjectName(QStringLiteral("QuitButton"));
    m_open = new QPushButton(QStringLiteral("Open"), this);
    m_open->setObjectName(QStringLiteral("OpenButton"));
    buttons->addWidget(m_chooseFolder);
    buttons->addStretch();
    buttons->addWidget(m_quit);
    buttons->addWidget(m_open);
    layout->addLayout(buttons);

    // Names and paths from the volumes appear in it: text, never markup.
    m_explanation->setTextFormat(Qt::PlainText);
    if (!first) {
        m_explanation->setText(m_candidates.empty() ? noVolumeText()
                                                    : noVolumeText() + QStringLiteral("\n\nThese mounted file systems did "
                                                                                      "not answer in time:"));
        m_volumes->setVisible(!m_candidates.empty());
        m_open->hide();
        m_chooseFolder->setDefault(true);
    } else {
        m_explanation->setText(QStringLiteral("Several Mac OS X system volumes are mounted. Choose the one to work on:"));
        m_volumes->setCurrentItem(first);
        m_open->setDefault(true);
    }
    resize(m_candidates.empty() ? QSize(520, 160) : QSize(720, 280));

    connect(m_open, &QPushButton::clicked, this, &VolumeChooser::openSelected);
    connect(m_volumes, &QTreeWidget::itemActivated, this, &VolumeChooser::openSelected);
    connect(m_chooseFolder, &QPushButton::clicked, this, [this] { chooseFolder(); });
    connect(m_quit, &QPushButton::clicked, this, &QWidget::close);
}

void VolumeChooser::openSelected()
{
    const int row = m_volumes->indexOfTopLevelItem(m_volumes->currentItem());
    if (row >= 0 && size_t(row) < m_candidates.size() && m_candidates[size_t(row)].answered)
        choose(m_candidates[size_t(row)].root);
}

QCoro::Task<> VolumeChooser::chooseFolder()
{
    // One dialog at a time; a second click while it is open changes nothing.
    if (m_asking || m_done)
        co_return;
    m_asking = true;
    const QPointer<VolumeChooser> self(this);
    const auto folder = co_await platform().dialogs.chooseFolder(QStringLiteral("Choose the Mac volume's folder"));
    // The user may have quit meanwhile.
    if (!self)
        co_return;
    m_asking = false;
    if (!folder || m_done)
        co_return;
    // Any folder may be on a file system that never answers, so it is looked at as a FUSE mount
    // is, within the search's time limit.
    m_asking = true;
    const auto deadline = std::chrono::steady_clock::now() + VolumeFinder::kAnswerLimit;
    auto probing = VolumeFinder::probeWithin(*folder, platform().system.volumes(), true, deadline);
    const VolumeFinder::Probed probed = co_await std::move(probing);
    if (!self)
        co_return;
    m_asking = false;
    if (m_done)
        co_return;
    if (probed.candidate) {
        choose(*folder);
        co_return;
    }
    const QString shown = QString::fromLocal8Bit(folder->c_str());
    // Made apart from the wait: GCC 12 mishandles a temporary of a conditional in a co_await.
    const QString text = probed.answered ? noSystemText(shown) : notAnsweredFolderText(shown);
    m_asking = true;
    co_await platform().dialogs.messageBox(text);
    if (self)
        m_asking = false;
}

void VolumeChooser::choose(const std::filesystem::path& root)
{
    if (m_done)
        return;
    m_done = true;
    // The main window opens first: the program would end when its last window closed.
    emit chosen(root);
    close();
}

void VolumeChooser::closeEvent(QCloseEvent* event)
{
    // Closing the window, or Quit, before a volume was chosen ends the program: there is nothing
    // to work on.
    if (!m_done) {
        m_done = true;
        platform().dialogs.quit();
    }
    event->accept();
}
