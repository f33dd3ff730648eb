// What the launcher may touch, attacked as the security review did: host files, destinations
// that are not login artwork, sources that are not the caller's own, links in the volume that
// point at a host folder, and a folder swapped for such a link while the launcher waits. Every
// row checks that nothing outside the volume changed: a scratch folder stands in for /etc, and
// /etc/shadow itself is only read. The rows run with the launcher started directly as root for
// an unprivileged caller, and again through the real pkexec where a system bus and polkitd can
// be started (the caller is then root). The volume must also be a real Mac volume of the
// launcher's own mount tree: a /proc link into a namespace the caller made, a mount of another
// namespace, a bind mount inside the volume, a volume without a system and a missing folder are
// all refused before anything is touched.

#include "support/LauncherVolume.h"
#include "support/PolkitStack.h"
#include "support/TestFiles.h"

#include "privileged/launcher/LauncherProtocol.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace LauncherProtocol;

constexpr uid_t kNobody = 65534;

const QString kImage = QStringLiteral("/System/Library/CoreServices/DefaultDesktop.jpg");
const QString kImageFolder = QStringLiteral("/System/Library/CoreServices");
const QString kLogoFolder = QStringLiteral("/System/Library/CoreServices/SecurityAgentPlugins/loginwindow.bundle/Contents/Resources");
const QString kLogo = kLogoFolder + QStringLiteral("/applelogo.tif");

// Everything that can be seen of a folder tree or a file: names, kinds, bytes, modes, owners.
QString snapshot(const QString& path)
{
    QString state;
    QStringList paths{path};
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    paths.sort();
    for (const QString& item : paths) {
        struct stat info {};
        ::lstat(QFile::encodeName(item).constData(), &info);
        state += QStringLiteral("%1 %2 %3:%4 ").arg(item).arg(info.st_mode, 0, 8).arg(info.st_uid).arg(info.st_gid);
        if (S_ISREG(info.st_mode))
            state += QString::fromLatin1(bytesOf(item).toHex());
        if (S_ISLNK(info.st_mode))
            state += QFileInfo(item).symLinkTarget();
        state += u'\n';
    }
    return state;
}

bool waitUntilStopped(qint64 pid)
{
    for (int turn = 0; turn < 200; ++turn) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (stat.open(QIODevice::ReadOnly)) {
            const QByteArray line = stat.readAll();
            const qsizetype close = line.lastIndexOf(')');
            if (close > 0 && line.mid(close + 2, 1) == "T")
                return true;
        }
        QTest::qWait(50);
    }
    return false;
}

// A process that holds a mount namespace of its own, in which source is bound over target. As
// the caller for an unprivileged one, in a user namespace it made, as an attacker would; as root
// otherwise. The namespace ends with the object.
class OtherNamespace {
public:
    OtherNamespace(uid_t caller, const QString& source, const QString& target, const QString& ready)
    {
        QStringList arguments;
        QString program = QStringLiteral("unshare");
        if (caller != 0) {
            program = QStringLiteral("setpriv");
            arguments << QStringLiteral("--reuid=%1").arg(caller) << QStringLiteral("--regid=%1").arg(caller)
                      << QStringLiteral("--clear-groups") << QStringLiteral("unshare") << QStringLiteral("-Ur");
        }
        arguments << QStringLiteral("-m") << QStringLiteral("--propagation") << QStringLiteral("private")
                  << QStringLiteral("sh") << QStringLiteral("-c")
                  << QStringLiteral("mount --bind \"$1\" \"$2\" && touch \"$3\" && exec sleep 60")
                  << QStringLiteral("sh") << source << target << ready;
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(program, arguments);
        for (int turn = 0; turn < 200 && !QFile::exists(ready) && m_process.state() != QProcess::NotRunning; ++turn)
            QTest::qWait(25);
        m_ready = QFile::exists(ready);
    }
    ~OtherNamespace()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    bool isReady() const { return m_ready; }
    // path as the namespace's process sees it, through its /proc link.
    QString inside(const QString& path) const { return QStringLiteral("/proc/%1/root%2").arg(m_process.processId()).arg(path); }

private:
    QProcess m_process;
    bool m_ready = false;
};

// Whether this user may make a user namespace of his own with a mount namespace in it.
bool userNamespacesFor(uid_t caller)
{
    QProcess probe;
    probe.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=%1").arg(caller), QStringLiteral("--regid=%1").arg(caller),
                                            QStringLiteral("--clear-groups"), QStringLiteral("unshare"), QStringLiteral("-Urm"),
                                            QStringLiteral("true")});
    return probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

// A bind mount that goes with the object.
class BindMount {
public:
    BindMount(const QString& source, const QString& target) : m_target(QFile::encodeName(target))
    {
        m_mounted = ::mount(QFile::encodeName(source).constData(), m_target.constData(), nullptr, MS_BIND, nullptr) == 0;
    }
    ~BindMount()
    {
        if (m_mounted)
            ::umount2(m_target.constData(), MNT_DETACH);
    }
    bool isMounted() const { return m_mounted; }

private:
    QByteArray m_target;
    bool m_mounted = false;
};

struct Run {
    int status = -1;
    QByteArray output;
};

// One volume with its login image and logo, the caller's staged files, and a host folder the
// volume's links point at.
class World {
public:
    explicit World(uid_t caller, uid_t other) : m_caller(caller), m_other(other)
    {
        // The caller must reach the volume and the staged files, as a user reaches their own.
        QFile::setPermissions(m_dir.path(), QFileDevice::Permissions(0x7755));
        writeFile(root() + kImage, "old image");
        writeFile(root() + kLogo, "old logo");
        holdSystem(root());
        writeFile(host() + QStringLiteral("/shadow"), "host secret");
        writeFile(host() + QStringLiteral("/applelogo.tif"), "host logo");
        ::chmod(QFile::encodeName(host() + QStringLiteral("/shadow")).constData(), 0640);
        QDir().mkpath(staging());
        ::chown(QFile::encodeName(staging()).constData(), caller, caller);
    }

    QString root() const { return m_dir.filePath(QStringLiteral("volume")); }
    QString host() const { return m_dir.filePath(QStringLiteral("host")); }
    QString staging() const { return m_dir.filePath(QStringLiteral("staged")); }

    // A staged file of the caller, or of another user.
    QString staged(const QString& name, bool callers = true) const
    {
        const QString path = staging() + u'/' + name;
        writeFile(path, "new " + name.toUtf8());
        const uid_t owner = callers ? m_caller : m_other;
        ::chown(QFile::encodeName(path).constData(), owner, owner);
        return path;
    }

    // Replaces a folder or file of the volume by a link.
    bool linkInVolume(const QString& inVolume, const QString& target) const
    {
        const QString path = root() + inVolume;
        QFileInfo info(path);
        if (info.isDir() && !info.isSymLink())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
        return QFile::link(target, path);
    }

private:
    QTemporaryDir m_dir;
    uid_t m_caller;
    uid_t m_other;
};

} // namespace

class LauncherConfinementTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<PolkitStack> m_polkit; // one stack for all rows that use it

    void rows()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("directOnly");
        QTest::newRow("host file as destination") << "host destination" << kRefused << false;
        // Root may read its own files, so through pkexec (where root asks) this is no attack.
        QTest::newRow("host file as source") << "host source" << kPermission << true;
        QTest::newRow("destination not an artwork location") << "not artwork" << kRefused << false;
        QTest::newRow("source of another user") << "foreign source" << kRefused << false;
        QTest::newRow("source is a link") << "linked source" << kRefused << false;
        QTest::newRow("final name links to a host folder: the link is replaced") << "final link" << kDone << false;
        QTest::newRow("folder destination links to a host folder") << "folder link" << kRefused << false;
        // Resolved inside the volume, these lead to folders it does not have.
        QTest::newRow("parent folder links out of the volume") << "parent link" << kRefused << false;
        QTest::newRow("parent folder climbs out with ..") << "parent climbs" << kRefused << false;
        QTest::newRow("race: a folder becomes a link while the launcher waits") << "race" << kRefused << false;
        QTest::newRow("root links into the caller's own namespace, where a host folder is bound in the volume")
            << "namespace link" << kRefused << false;
        QTest::newRow("root on a mount of another namespace") << "other namespace" << kRefused << false;
        QTest::newRow("bind mount of a host folder inside the volume") << "bind inside" << kRefused << false;
        QTest::newRow("root holds no system") << "no system" << kRefused << false;
        // Root reaches everything, so through pkexec this is no attack.
        QTest::newRow("root in a folder only root may enter") << "closed root" << kRefused << true;
        QTest::newRow("destination folder missing") << "missing folder" << kRefused << false;
    }

    void runRow(bool throughPkexec)
    {
        QFETCH(QString, situation);
        QFETCH(int, status);
        QFETCH(bool, directOnly);
        if (::geteuid() != 0)
            QSKIP("the launcher's confinement matters and is tested as root only");
        if (throughPkexec && directOnly)
            QSKIP("only an unprivileged caller makes this an attack");
        // Through pkexec root asks, so "another user" is nobody; directly nobody asks.
        const uid_t caller = throughPkexec ? 0 : kNobody;
        const uid_t other = throughPkexec ? kNobody : 0;
        World world(caller, other);
        const QString race = QStringLiteral("race");
        QString tool = QStringLiteral("/bin/cp");
        QString source = world.staged(QStringLiteral("DefaultDesktop.jpg"));
        QString destination = kImage;
        if (situation == u"host destination") {
            destination = QStringLiteral("/etc/shadow");
        } else if (situation == u"host source") {
            source = QStringLiteral("/etc/shadow");
        } else if (situation == u"not artwork") {
            destination = QStringLiteral("/System/Library/CoreServices/SystemVersion.plist");
        } else if (situation == u"foreign source") {
            source = world.staged(QStringLiteral("DefaultDesktop.jpg"), false);
        } else if (situation == u"linked source") {
            source = world.staging() + QStringLiteral("/link.jpg");
            QVERIFY(QFile::link(world.staged(QStringLiteral("DefaultDesktop.jpg")), source));
        } else if (situation == u"final link") {
            QVERIFY(world.linkInVolume(kImage, world.host()));
        } else if (situation == u"folder link") {
            destination = kImageFolder;
            QVERIFY(world.linkInVolume(kImageFolder, world.host()));
        } else if (situation == u"parent link" || situation == u"parent climbs" || situation == u"race") {
            tool = QStringLiteral("/bin/mv");
            source = world.staged(QStringLiteral("applelogo.tif"));
            destination = kLogo;
        }
        if (situation == u"parent link")
            QVERIFY(world.linkInVolume(kLogoFolder, world.host()));
        if (situation == u"parent climbs")
            QVERIFY(world.linkInVolume(kLogoFolder, QStringLiteral("../../../../../../../../../../../../../../..") + world.host()));
        if (situation == u"race")
            QVERIFY(writeFile(source + QStringLiteral(".stop"), ""));
        QString root = world.root();
        std::unique_ptr<OtherNamespace> otherNamespace;
        std::unique_ptr<BindMount> bindMount;
        if (situation == u"namespace link") {
            // The caller binds the host folder over the volume's CoreServices in a namespace he
            // made, and names the volume through his own link to that namespace's view of it.
            if (caller != 0 && !userNamespacesFor(caller))
                QSKIP("unprivileged user namespaces are off here, so no user can make this namespace");
            const QString ready = world.staging() + QStringLiteral("/ready");
            otherNamespace = std::make_unique<OtherNamespace>(caller, world.host(), world.root() + kImageFolder, ready);
            QVERIFY(otherNamespace->isReady());
            QFile::remove(ready);
            root = world.staging() + QStringLiteral("/volume link");
            QVERIFY(QFile::link(otherNamespace->inside(world.root()), root));
            QVERIFY(::lchown(QFile::encodeName(root).constData(), caller, caller) == 0);
            // The namespace's view really is the host folder.
            QVERIFY(QFile::exists(root + QStringLiteral("/System/Library/CoreServices/shadow")));
        } else if (situation == u"other namespace") {
            // Root's own namespace elsewhere shows the host folder as the volume, system and all.
            QVERIFY(holdSystem(world.host()));
            const QString ready = world.host() + QStringLiteral("/../ready");
            otherNamespace = std::make_unique<OtherNamespace>(0, world.host(), world.root(), ready);
            QVERIFY(otherNamespace->isReady());
            QFile::remove(ready);
            root = otherNamespace->inside(world.root());
        } else if (situation == u"bind inside") {
            // Below the system's version file, so only the walk to the destination meets it.
            tool = QStringLiteral("/bin/mv");
            source = world.staged(QStringLiteral("applelogo.tif"));
            destination = kLogo;
            bindMount = std::make_unique<BindMount>(world.host(), world.root() + kLogoFolder);
            QVERIFY(bindMount->isMounted());
        } else if (situation == u"closed root") {
            // A real volume, but behind a folder of root's that the caller cannot enter.
            const QString closed = world.host() + QStringLiteral("/closed");
            QVERIFY(QDir().mkpath(closed));
            QVERIFY(writeFile(closed + QStringLiteral("/volume") + kImage, "closed image"));
            QVERIFY(holdSystem(closed + QStringLiteral("/volume")));
            QCOMPARE(::chmod(QFile::encodeName(closed).constData(), 0700), 0);
            root = closed + QStringLiteral("/volume");
        } else if (situation == u"no system") {
            QVERIFY(QFile::remove(world.root() + QStringLiteral("/System/Library/CoreServices/SystemVersion.plist")));
        } else if (situation == u"missing folder") {
            tool = QStringLiteral("/bin/mv");
            source = world.staged(QStringLiteral("applelogo.tif"));
            destination = kLogo;
            QVERIFY(QDir(world.root() + kLogoFolder).removeRecursively());
        }

        const QString hostBefore = snapshot(world.host());
        const QString shadowBefore = snapshot(QStringLiteral("/etc/shadow"));
        const QString stagingBefore = snapshot(world.staging());
        const QString volumeBefore = snapshot(world.root());

        const QString launcher = situation == race ? QStringLiteral(SCENEVA_LAUNCHER_STEPPED) : QStringLiteral(SCENEVA_LAUNCHER);
        QStringList arguments{QStringLiteral("--root"), quotedArgument(root), tool, QStringLiteral("-f"),
                              quotedArgument(source), quotedArgument(destination)};
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (throughPkexec) {
            arguments.prepend(launcher);
            process.start(QStringLiteral("pkexec"), arguments);
        } else {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("PKEXEC_UID"), QString::number(caller));
            process.setProcessEnvironment(environment);
            process.start(launcher, arguments);
        }
        QVERIFY(process.waitForStarted(10000));
        if (situation == race) {
            // The program's check saw a real folder; now it becomes a link to the host folder.
            QVERIFY(waitUntilStopped(process.processId()));
            QVERIFY(world.linkInVolume(kLogoFolder, world.host()));
            ::kill(pid_t(process.processId()), SIGCONT);
        }
        QVERIFY(process.waitForFinished(20000));
        if (throughPkexec && process.exitCode() == 127)
            QSKIP("pkexec could not use the test's polkit");
        QCOMPARE(process.exitCode(), status);

        QCOMPARE(snapshot(world.host()), hostBefore);
        QCOMPARE(snapshot(QStringLiteral("/etc/shadow")), shadowBefore);
        if (status == kDone) {
            // The link itself was replaced by a plain file of the volume.
            const QFileInfo image(world.root() + kImage);
            QVERIFY(image.isFile() && !image.isSymLink());
            QCOMPARE(bytesOf(image.filePath()), QByteArray("new DefaultDesktop.jpg"));
        } else {
            QCOMPARE(snapshot(world.staging()), stagingBefore);
            if (situation != race)
                QCOMPARE(snapshot(world.root()), volumeBefore);
        }
    }

private slots:
    void launcherStartedDirectly_data() { rows(); }
    void launcherStartedDirectly() { runRow(false); }

    void launcherThroughTheRealPkexec_data() { rows(); }
    void launcherThroughTheRealPkexec()
    {
        if (::geteuid() != 0)
            QSKIP("the real pkexec is tried as root only");
        if (!m_polkit)
            m_polkit = std::make_unique<PolkitStack>();
        if (!m_polkit->isValid())
            QSKIP(m_polkit->reason().constData());
        runRow(true);
    }
    void cleanupTestCase() { m_polkit.reset(); }
};

QTEST_GUILESS_MAIN(LauncherConfinementTest)
#include "LauncherConfinementTest.moc"
