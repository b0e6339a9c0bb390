#include "window/app.h"

#include "platform/qt_convert.h"
#include "platform/random.h"
#include "store/paths.h"
#include "window/driver.h"
#include "window/fonts.h"
#include "window/main_window.h"
#include "window/qt_dialogs.h"
#include "window/window_icon.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QSocketNotifier>
#include <QSysInfo>
#include <QTimer>
#include <QTranslator>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace window {
namespace {

using platform::q;

// SIGTERM, SIGINT and SIGHUP (a desktop logout) end the program the ordinary way, so the
// shut-down saves both files. The handler only writes a byte to a pipe; the event loop, or
// the event loop of whatever message box is open, reads it and calls `signalled`.
int signalPipe[2] = {-1, -1};
std::function<void()> signalled;

void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &byte, 1);
}

void watchSignals(QObject* owner) {
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(s, &sa, nullptr);
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [] {
        char buf[16];
        while (::read(signalPipe[0], buf, sizeof buf) > 0) {
        }
        if (signalled) signalled();
    });
}

// The lock that lets one copy of the program at a time use a program folder, and the local
// socket by which a second copy asks the first to come forward. Both are named by the folder.
QString lockFilePath(const store::AppPaths& paths) {
    return q((paths.appFolder() / ".tarvik.lock").string());
}

// The folder's lock: an exclusive lock on the lock file that the system holds for this process
// and gives back however the process ends, so a killed copy's lock never stays taken, whatever
// its file still says. The file names its holder (process, program, computer) for a later
// start to tell; it is not flushed to disk, as nothing depends on it surviving a crash. A file
// that names another computer counts as held (that computer's lock may not reach this one, on
// a shared folder), until the learner removes it.
class FolderLock {
public:
    enum class State { Held, HeldElsewhere, Unavailable };
    struct Holder {
        qint64 pid = 0;
        QString host;
    };

    explicit FolderLock(const QString& path) : path_(QFile::encodeName(path)) {}
    ~FolderLock() {
        if (fd_ < 0) return;
        // Given back by removing the file while still holding it; a start that opened it just
        // before finds it gone once it holds it, and makes a new one.
        struct stat opened {
        }, named{};
        if (::fstat(fd_, &opened) == 0 && ::stat(path_.constData(), &named) == 0 &&
            opened.st_dev == named.st_dev && opened.st_ino == named.st_ino)
            ::unlink(path_.constData());
        ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    State take() {
        for (int attempt = 0; attempt < 8; ++attempt) {
            int fd = ::open(path_.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (fd < 0 && errno == EACCES)
                fd = ::open(path_.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) return State::Unavailable;
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                const int err = errno;
                holder_ = readHolder(fd);
                ::close(fd);
                return err == EWOULDBLOCK ? State::HeldElsewhere : State::Unavailable;
            }
            struct stat opened {
            }, named{};
            if (::fstat(fd, &opened) != 0 || ::stat(path_.constData(), &named) != 0 ||
                opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
                ::close(fd); // removed or replaced by its last holder meanwhile
                continue;
            }
            holder_ = readHolder(fd);
            if (holder_ && !holder_->host.isEmpty() &&
                holder_->host != QSysInfo::machineHostName()) {
                ::close(fd);
                return State::HeldElsewhere;
            }
            const QByteArray about = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                                     QCoreApplication::applicationName().toUtf8() + '\n' +
                                     QSysInfo::machineHostName().toUtf8() + '\n';
            if (::ftruncate(fd, 0) != 0 ||
                ::pwrite(fd, about.constData(), static_cast<std::size_t>(about.size()), 0) !=
                    about.size()) {
                ::close(fd); // a folder that takes no writes cannot hold the learner's files
                return State::Unavailable;
            }
            fd_ = fd;
            return State::Held;
        }
        return State::Unavailable;
    }

    // Who the file names as holder, as read when the lock was tried.
    const std::optional<Holder>& holder() const { return holder_; }

private:
    static std::optional<Holder> readHolder(int fd) {
        char buf[512];
        const ssize_t n = ::pread(fd, buf, sizeof buf, 0);
        if (n <= 0) return std::nullopt;
        const QList<QByteArray> lines = QByteArray(buf, n).split('\n');
        if (lines.size() < 3) return std::nullopt;
        bool ok = false;
        Holder h;
        h.pid = lines[0].toLongLong(&ok);
        if (!ok) return std::nullopt;
        h.host = QString::fromUtf8(lines[2]);
        return h;
    }

    QByteArray path_;
    int fd_ = -1;
    std::optional<Holder> holder_;
};

QString serverName(const store::AppPaths& paths) {
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::canonical(paths.appFolder(), ec);
    if (ec) folder = paths.appFolder();
    const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(folder.string()),
                                                     QCryptographicHash::Sha256)
                                .toHex()
                                .left(20);
    return QStringLiteral("tarvik-%1-%2").arg(::getuid()).arg(QString::fromLatin1(hash));
}

// The socket's address: a Unix socket of that name in the temporary folder. It is made with
// plain system calls, so that start-up loads no network library. False when the path does not
// fit an address.
bool socketAddress(const QString& path, sockaddr_un& address) {
    const QByteArray bytes = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    if (bytes.size() >= static_cast<qsizetype>(sizeof address.sun_path)) return false;
    std::memcpy(address.sun_path, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return true;
}

QString socketPath(const store::AppPaths& paths) {
    return QDir::tempPath() + QLatin1Char('/') + serverName(paths);
}

// Asks the copy listening on the folder's socket to bring its window forward; nothing happens
// when none listens (or it cannot take the call at once).
void askFirstCopyToComeForward(const store::AppPaths& paths) {
    sockaddr_un address;
    if (!socketAddress(socketPath(paths), address)) return;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        const char message[] = "raise\n";
        [[maybe_unused]] const ssize_t n = ::send(fd, message, sizeof message - 1, MSG_NOSIGNAL);
    }
    ::close(fd);
}

// The first copy's end of the socket: each call that comes brings the window forward. Only
// this user may call: the socket is made in a folder of its own with owner-only access and
// moved into place whole (over one a killed copy left; this copy holds the folder's lock, so
// no live copy listens there).
class ComeForwardListener {
public:
    ComeForwardListener(const store::AppPaths& paths, QWidget& window) {
        path_ = QFile::encodeName(socketPath(paths));
        sockaddr_un address;
        if (!socketAddress(QFile::decodeName(path_), address)) return;
        QByteArray folder = QFile::encodeName(QDir::tempPath()) + "/tarvik-XXXXXX";
        if (!::mkdtemp(folder.data())) return;
        const QByteArray inside = folder + "/s";
        sockaddr_un bound;
        if (socketAddress(QFile::decodeName(inside), bound)) {
            fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (fd_ >= 0 &&
                (::bind(fd_, reinterpret_cast<const sockaddr*>(&bound), sizeof bound) != 0 ||
                 ::listen(fd_, 16) != 0 || ::chmod(inside.constData(), 0700) != 0 ||
                 ::rename(inside.constData(), path_.constData()) != 0)) {
                ::close(fd_);
                fd_ = -1;
            }
            ::unlink(inside.constData());
        }
        ::rmdir(folder.constData());
        if (fd_ < 0) return;
        notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, &window, [this, &window] {
            bool called = false;
            while (true) {
                const int other = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (other < 0) break;
                ::close(other);
                called = true;
            }
            // Before the window is first shown (the start-up is still running), nothing to do.
            if (!called || !window.isVisible()) return;
            if (window.isMinimized()) window.showNormal();
            window.raise();
            window.activateWindow();
        });
    }
    ~ComeForwardListener() {
        if (fd_ < 0) return;
        notifier_.reset();
        ::close(fd_);
        ::unlink(path_.constData());
    }
    ComeForwardListener(const ComeForwardListener&) = delete;
    ComeForwardListener& operator=(const ComeForwardListener&) = delete;

private:
    QByteArray path_;
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};

// A second start in a folder where the program runs: the first copy is asked to bring its
// window forward, the learner is told, and nothing else happens (no file of the learner's is
// read or written). Returns the exit code.
int tellAlreadyRunning(const store::AppPaths& paths, const FolderLock& lock, QtDialogs& dialogs) {
    askFirstCopyToComeForward(paths);
    std::string text = "Tarvik이 이 폴더에서 이미 실행 중입니다.\n" + paths.appFolder().string() +
                       "\n\n열려 있는 창을 쓰세요. 이번에 연 것은 아무 파일도 읽거나 쓰지 않고 "
                       "닫힙니다.";
    if (const auto& holder = lock.holder();
        holder && !holder->host.isEmpty() && holder->host != QSysInfo::machineHostName()) {
        text += "\n(" + holder->host.toStdString() + " 컴퓨터의 프로세스 " +
                std::to_string(holder->pid) + "이(가) 쓰고 있습니다. 그 프로그램이 이미 끝났다면 " +
                lockFilePath(paths).toStdString() + " 파일을 지우세요.)";
    }
    std::fprintf(stderr, "tarvik: %s\n", text.c_str());
    dialogs.showMessage(text);
    return 0;
}

// The run from start-up to the end, whatever ends it: the learner closing the window, a
// signal, or the desktop. The end never cuts into something half done: while Load runs or a
// message box is open (its event loop runs in the middle of the code that raised it), a
// signal only dismisses the open boxes with their safe answers and is acted on once that code
// has finished. Then the driver closes once, with the whole state.
class Lifetime {
public:
    Lifetime(Driver& driver, QtDialogs& dialogs, MainWindow& window)
        : driver_(driver), dialogs_(dialogs), window_(window) {}

    void setLoading(bool loading) { loading_ = loading; }
    bool endRequested() const { return requested_; }

    // A signal (or a close that cannot wait): nobody is asked anything any more.
    void requestEnd() {
        if (finished_) return;
        requested_ = true;
        dialogs_.dismissAll();
        QTimer::singleShot(0, [this] { finishWhenIdle(); });
    }

    // The window's close event; true when the window may close now.
    bool windowClosing() {
        if (finished_) return true;
        if (finishing_) return false;
        if (loading_ || dialogs_.anyOpen()) {
            requestEnd();
            return false;
        }
        finishing_ = true;
        driver_.Close(!requested_);
        finished_ = true;
        return true;
    }

    // Ends the program; called where nothing is half done.
    void finish() {
        if (finished_ || finishing_) return;
        finishing_ = true;
        driver_.Close(!requested_);
        finished_ = true;
        window_.close();
        QCoreApplication::quit();
    }

private:
    void finishWhenIdle() {
        if (finished_ || finishing_) return;
        if (loading_ || dialogs_.anyOpen()) {
            QTimer::singleShot(10, [this] { finishWhenIdle(); });
            return;
        }
        finish();
    }

    Driver& driver_;
    QtDialogs& dialogs_;
    MainWindow& window_;
    bool loading_ = false;
    bool requested_ = false;
    bool finishing_ = false;
    bool finished_ = false;
};

} // namespace

int run(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvik"));
    QApplication::setDesktopFileName(QStringLiteral("tarvik"));
    // The first frame does without the icon: on X11 a window with an icon sends every size to
    // the display before it is mapped. It comes right after the first frame is on screen.
    afterFirstPaint([] { QApplication::setWindowIcon(programIcon()); });
    installFontSubstitutions();
    // The program speaks Korean whatever the desktop's language: so do the toolkit's dialogs.
    QTranslator qtKorean;
    if (qtKorean.load(QStringLiteral("qtbase_ko"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtKorean);

    QtDialogs dialogs;
    // From the first moment a signal ends the program: until the driver runs, by closing
    // whatever box is open.
    signalled = [&dialogs] { dialogs.dismissAll(); };
    watchSignals(&app);

    // One copy at a time per program folder; a lock left by a killed copy is taken over.
    const store::AppPaths paths(store::executableFolder());
    FolderLock lock(lockFilePath(paths));
    switch (lock.take()) {
    case FolderLock::State::Held:
        break;
    case FolderLock::State::HeldElsewhere:
        return tellAlreadyRunning(paths, lock, dialogs);
    case FolderLock::State::Unavailable:
        // A folder that cannot hold the lock (read-only) cannot hold the learner's files
        // either; the program runs and tells at exit what it could not save.
        std::fprintf(stderr, "tarvik: %s: cannot take the program folder's lock\n",
                     lockFilePath(paths).toLocal8Bit().constData());
        break;
    }

    platform::TimeStirredRandom random;
    Driver driver(paths, random, dialogs);
    MainWindow window(driver);
    Lifetime life(driver, dialogs, window);
    window.onClose = [&life] { return life.windowClosing(); };
    signalled = [&life] { life.requestEnd(); };

    // A second copy started later asks this one to come forward.
    ComeForwardListener listener(paths, window);

    // Start-up runs before the window is shown: a message box it raises stands alone.
    life.setLoading(true);
    driver.Load();
    life.setLoading(false);
    if (life.endRequested()) {
        life.finish();
        return 0;
    }
    dialogs.setParent(&window);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &window, [&driver] { driver.Unload(); });
    window.showCentred();
    const int code = app.exec();
    signalled = nullptr;
    return code;
}

} // namespace window
