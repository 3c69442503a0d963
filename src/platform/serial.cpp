#include "platform/serial.h"

#include <termios.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QThread>
#include <algorithm>
#include <vector>

namespace vesk {

namespace {

std::vector<SerialPortInfo>& testPorts() {
  static std::vector<SerialPortInfo> ports;
  return ports;
}

std::vector<SerialPortInfo> listPorts() {
  std::vector<SerialPortInfo> ports;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
    ports.push_back({info.portName().toStdString(), info.systemLocation().toStdString()});
  std::sort(ports.begin(), ports.end(), [](const SerialPortInfo& a, const SerialPortInfo& b) {
    return a.SystemLocation < b.SystemLocation;
  });
  ports.insert(ports.end(), testPorts().begin(), testPorts().end());
  return ports;
}

}  // namespace

int32_t SerialPortCount() { return static_cast<int32_t>(listPorts().size()); }

std::optional<SerialPortInfo> SerialPortAt(int32_t index) {
  auto ports = listPorts();
  if (index < 0 || static_cast<std::size_t>(index) >= ports.size()) return std::nullopt;
  return ports[static_cast<std::size_t>(index)];
}

void AddTestSerialPort(const std::string& name, const std::string& location) {
  testPorts().push_back({name, location});
}

void ClearTestSerialPorts() { testPorts().clear(); }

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
  // The modem lines are left alone: a pseudo-terminal refuses them.
  device_->setBaudRate(Baud);
  device_->setDataBits(Bits == 7 ? QSerialPort::Data7 : QSerialPort::Data8);
  device_->setParity(QSerialPort::NoParity);
  device_->setStopBits(Stop == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
  device_->setFlowControl(QSerialPort::NoFlowControl);
  return true;
}

bool Serial::IsOpen() const { return device_ && device_->isOpen(); }

void Serial::Write(const std::string& bytes) {
  if (!IsOpen()) return;
  device_->write(bytes.data(), static_cast<qint64>(bytes.size()));
}

void Serial::XmitWait() {
  if (!IsOpen()) return;
  while (device_->bytesToWrite() > 0)
    if (!device_->waitForBytesWritten(1000)) break;
  tcdrain(static_cast<int>(device_->handle()));
}

void Serial::Poll(int maxMs) {
  if (!IsOpen()) {
    QThread::msleep(static_cast<unsigned long>(std::max(1, maxMs)));
    return;
  }
  if (device_->bytesAvailable() == 0) {
    QElapsedTimer timer;
    timer.start();
    bool ready = device_->waitForReadyRead(std::max(1, maxMs));
    // A closed or failed line answers at once: sleep out the rest of the wait.
    if (!ready && device_->error() != QSerialPort::NoError && device_->error() != QSerialPort::TimeoutError) {
      qint64 left = std::max<qint64>(1, maxMs) - timer.elapsed();
      if (left > 0) QThread::msleep(static_cast<unsigned long>(left));
    }
  }
  if (device_->bytesAvailable() > 0 && DataAvailable) DataAvailable();
}

std::string Serial::ReadAll() {
  if (!IsOpen()) return {};
  QByteArray data = device_->readAll();
  return std::string(data.constData(), static_cast<std::size_t>(data.size()));
}

void Serial::Flush() {
  if (!IsOpen()) return;
  device_->clear(QSerialPort::Input);
  device_->readAll();
}

void Serial::Close() {
  if (device_) {
    if (device_->isOpen()) device_->close();
    device_.reset();
  }
}

}  // namespace vesk
