#pragma once
// Runtime errors of the framework layer. An error that no handler catches
// reaches the application's unhandled-error handler, which names it by its
// class.
#include <stdexcept>
#include <string>

namespace vesk {

class RuntimeException : public std::runtime_error {
 public:
  explicit RuntimeException(const std::string& message, int errorNumber = 0)
      : std::runtime_error(message), ErrorNumber(errorNumber) {}
  int ErrorNumber;
  std::string Message() const { return what(); }
};

class KeyNotFoundException : public RuntimeException {
 public:
  using RuntimeException::RuntimeException;
};

class OutOfBoundsException : public RuntimeException {
 public:
  using RuntimeException::RuntimeException;
};

class NilObjectException : public RuntimeException {
 public:
  using RuntimeException::RuntimeException;
};

}  // namespace vesk
