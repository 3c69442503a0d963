#include "platform/serial.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QThread>
#include <algorithm>
#include <future>
#include <utility>
#include <vector>

namespace vesk {

namespace {

std::vector<SerialPortInfo>& testPorts() {
  static std::vector<SerialPortInfo> ports;
  return ports;
}

bool systemPortsHidden = false;

// Listing reads the system's device tree, tens of milliseconds on a machine
// with many terminals, and one handler asks for the count and then each port
// (the start-up asks twice). A list is therefore kept until control returns
// to the event loop: one handler sees one listing, and a port plugged in
// meanwhile cannot shift its indexes.
std::optional<std::vector<SerialPortInfo>> heldPorts;

void forgetPorts() { heldPorts.reset(); }

// A listing started before the application object, taken by the first
// listing after it.
std::future<std::vector<SerialPortInfo>> prefetchedPorts;

std::vector<SerialPortInfo> systemPorts() {
  std::vector<SerialPortInfo> ports;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
    ports.push_back({info.portName().toStdString(), info.systemLocation().toStdString()});
  return ports;
}

std::vector<SerialPortInfo> listPorts() {
  if (heldPorts) return *heldPorts;
  std::optional<std::vector<SerialPortInfo>> prefetched;
  if (prefetchedPorts.valid()) prefetched = prefetchedPorts.get();
  std::vector<SerialPortInfo> ports;
  if (!systemPortsHidden) ports = prefetched ? std::move(*prefetched) : systemPorts();
  std::sort(ports.begin(), ports.end(), [](const SerialPortInfo& a, const SerialPortInfo& b) {
    return a.SystemLocation < b.SystemLocation;
  });
  ports.insert(ports.end(), testPorts().begin(), testPorts().end());
  if (QCoreApplication* app = QCoreApplication::instance()) {
    heldPorts = ports;
    QMetaObject::invokeMethod(app, forgetPorts, Qt::QueuedConnection);
  }
  return ports;
}

}  // namespace

bool IsPseudoTerminal(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  // The slaves of the Unix 98 pseudo-terminals have majors 136 to 143.
  return major(st.st_rdev) >= 136 && major(st.st_rdev) <= 143;
}

void PrefetchSerialPorts() {
  if (!prefetchedPorts.valid()) prefetchedPorts = std::async(std::launch::async, systemPorts);
}

int32_t SerialPortCount() { return static_cast<int32_t>(listPorts().size()); }

std::vector<SerialPortInfo> SerialPorts() { return listPorts(); }

std::optional<SerialPortInfo> SerialPortAt(int32_t index) {
  auto ports = listPorts();
  if (index < 0 || static_cast<std::size_t>(index) >= ports.size()) return std::nullopt;
  return ports[static_cast<std::size_t>(index)];
}

void AddTestSerialPort(const std::string& name, const std::string& location) {
  testPorts().push_back({name, location});
  forgetPorts();
}

void ClearTestSerialPorts() {
  testPorts().clear();
  systemPortsHidden = false;
  forgetPorts();
}

void HideSystemSerialPorts(bool hide) {
  systemPortsHidden = hide;
  forgetPorts();
}

Serial::Serial() = default;
Serial::~Serial() { Close(); }

void Serial::SetSerialPort(const SerialPortInfo& port) {
  Close();
  port_ = port;
}

bool Serial::Open() {
  Close();
  if (port_.SystemLocation.empty()) return false;
  device_ = std::make_unique<QSerialPort>();
  device_->setPortName(QString::fromStdString(port_.SystemLocation));
  if (!device_->open(QIODevice::ReadWrite)) {
    device_.reset();
    return false;
  }
  device_->setBaudRate(Baud);
  device_->setDataBits(Bits == 7 ? QSerialPort::Data7 : QSerialPort::Data8);
  device_->setParity(QSerialPort::NoParity);
  device_->setStopBits(Stop == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
  // CTS and XON off: no handshake of either kind.
  device_->setFlowControl(CTS   ? QSerialPort::HardwareControl
                          : XON ? QSerialPort::SoftwareControl
                                : QSerialPort::NoFlowControl);
  // A pseudo-terminal has no modem lines and refuses to set them; a real
  // port that refuses is not usable as set up.
  if (!device_->setDataTerminalReady(DTR)) {
    if (!IsPseudoTerminal(static_cast<int>(device_->handle()))) {
      Close();
      return false;
    }
    device_->clearError();
  }
  return true;
}

bool Serial::IsOpen() const { return device_ && device_->isOpen(); }

void Serial::NoteLineError() {
  // A time-out is a silent line, not a lost one.
  const QSerialPort::SerialPortError error = device_->error();
  if (error != QSerialPort::NoError && error != QSerialPort::TimeoutError) lost_ = true;
}

void Serial::Write(const std::string& bytes) {
  if (!IsOpen()) return;
  if (device_->write(bytes.data(), static_cast<qint64>(bytes.size())) < 0) NoteLineError();
}

void Serial::XmitWait() {
  if (!IsOpen()) return;
  while (device_->bytesToWrite() > 0 && !lost_)
    if (!device_->waitForBytesWritten(1000)) {
      NoteLineError();
      break;
    }
  tcdrain(static_cast<int>(device_->handle()));
}

void Serial::Poll(int maxMs) {
  const int wait = std::max(1, maxMs);
  if (!IsOpen()) {
    QThread::msleep(static_cast<unsigned long>(wait));
    return;
  }
  if (device_->bytesAvailable() == 0 && !lost_) {
    QElapsedTimer timer;
    timer.start();
    // A hang-up reads as the end of the data and a gone device as an error:
    // either way waitForReadyRead answers at once, and the line is lost. Any
    // other early answer sleeps out the rest, so the caller's loop never spins.
    if (!device_->waitForReadyRead(wait)) {
      NoteLineError();
      const qint64 left = wait - timer.elapsed();
      if (!lost_ && left > 0) QThread::msleep(static_cast<unsigned long>(left));
    }
  }
  if (device_->bytesAvailable() > 0 && DataAvailable) DataAvailable();
}

std::string Serial::ReadAll() {
  if (!injected_.empty()) {
    std::string bytes = std::move(injected_.front());
    injected_.pop_front();
    return bytes;
  }
  if (!IsOpen()) return {};
  QByteArray data = device_->readAll();
  return std::string(data.constData(), static_cast<std::size_t>(data.size()));
}

void Serial::InjectForTest(const std::string& bytes) { injected_.push_back(bytes); }

void Serial::Flush() {
  if (!IsOpen()) return;
  device_->clear(QSerialPort::Input);
  device_->readAll();
}

void Serial::Close() {
  lost_ = false;
  if (device_) {
    if (device_->isOpen()) device_->close();
    device_.reset();
  }
}

}  // namespace vesk
