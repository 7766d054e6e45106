// The sleep inhibitor against a login manager on a private bus: the lock
// is asked for in block mode with the reason, held until released, and a
// missing bus or manager holds nothing.
#include "platform/sleep_inhibitor.h"

#include <gtest/gtest.h>

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QProcess>
#include <QThread>

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

// What the login manager was asked, and the read end of the lock it gave.
struct Asked {
  std::mutex lock;
  QStringList args;
  int readEnd = -1;
};

class Manager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

 public:
  explicit Manager(Asked* asked) : asked_(asked) {}

 public slots:
  QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why, const QString& mode) {
    int ends[2];
    if (::pipe(ends) != 0) return {};
    std::lock_guard<std::mutex> g(asked_->lock);
    asked_->args = {what, who, why, mode};
    asked_->readEnd = ends[0];
    QDBusUnixFileDescriptor fd(ends[1]);  // the message takes a copy
    ::close(ends[1]);
    return fd;
  }

 private:
  Asked* asked_;
};

// Serves the manager on its own connection and thread, so that the
// inhibitor's blocking call from the test's thread gets its answer.
class Service : public QThread {
 public:
  Service(QString address, Asked* asked) : address_(std::move(address)), asked_(asked) {}
  std::atomic<bool> ready{false};

 protected:
  void run() override {
    QDBusConnection bus = QDBusConnection::connectToBus(address_, QStringLiteral("login-manager"));
    Manager manager(asked_);
    bus.registerObject(QStringLiteral("/org/freedesktop/login1"), &manager, QDBusConnection::ExportAllSlots);
    bus.registerService(QStringLiteral("org.freedesktop.login1"));
    ready = true;
    exec();
    QDBusConnection::disconnectFromBus(QStringLiteral("login-manager"));
  }

 private:
  QString address_;
  Asked* asked_;
};

// True when the writing end of the pipe is closed everywhere within
// waitMs (the bus library lets go of the service's own copy in its time).
bool WriterGone(int readEnd, int waitMs) {
  pollfd p{readEnd, POLLIN, 0};
  return ::poll(&p, 1, waitMs) == 1 && (p.revents & POLLHUP) != 0;
}

TEST(SleepInhibitor, HoldsABlockLockWithItsReasonUntilReleased) {
  QProcess daemon;
  daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                               QStringLiteral("--print-address")});
  if (!daemon.waitForStarted(5000) || !daemon.waitForReadyRead(5000)) GTEST_SKIP() << "no dbus-daemon";
  const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
  ASSERT_FALSE(address.isEmpty());
  // The system bus is looked up when first used: this test's bus stands in.
  ASSERT_EQ(setenv("DBUS_SYSTEM_BUS_ADDRESS", address.toUtf8().constData(), 1), 0);

  platform::SleepInhibitor nobody;
  EXPECT_FALSE(nobody.Acquire("Vistel", "scanning")) << "no login manager on the bus yet";
  EXPECT_FALSE(nobody.Held());

  Asked asked;
  Service service(address, &asked);
  service.start();
  for (int i = 0; i < 500 && !service.ready; ++i) QThread::msleep(10);
  {
    platform::SleepInhibitor inhibitor;
    ASSERT_TRUE(inhibitor.Acquire("Vistel", "Since it is scanning, it cannot go into standby mode"));
    EXPECT_TRUE(inhibitor.Held());
    std::lock_guard<std::mutex> g(asked.lock);
    EXPECT_EQ(asked.args, (QStringList{"sleep", "Vistel", "Since it is scanning, it cannot go into standby mode",
                                       "block"}));
    ASSERT_GE(asked.readEnd, 0);
    EXPECT_FALSE(WriterGone(asked.readEnd, 50)) << "the lock is held";
    inhibitor.Release();
    EXPECT_FALSE(inhibitor.Held());
    EXPECT_TRUE(WriterGone(asked.readEnd, 5000)) << "the lock is given back";
  }
  ::close(asked.readEnd);
  service.quit();
  service.wait();
  daemon.terminate();
  daemon.waitForFinished(3000);
}

}  // namespace

#include "sleep_inhibitor_test.moc"
