// The logind inhibitor lock: Manager.Inhibit hands back a file descriptor,
// and the lock lasts until it is closed.
#include "platform/sleep_inhibitor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QString>
#include <unistd.h>

namespace platform {

bool SleepInhibitor::Acquire(const std::string& who, const std::string& why) {
  Release();
  try {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep") << QString::fromStdString(who) << QString::fromStdString(why)
         << QStringLiteral("block");
    const QDBusMessage reply = bus.call(call, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    const auto fd = qvariant_cast<QDBusUnixFileDescriptor>(reply.arguments().front());
    if (!fd.isValid()) return false;
    // The reply's descriptor closes with the message: keep a copy.
    fd_ = ::dup(fd.fileDescriptor());
    return fd_ >= 0;
  } catch (...) {
    return false;
  }
}

void SleepInhibitor::Release() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace platform
