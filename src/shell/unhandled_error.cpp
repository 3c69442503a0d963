/*
 * Names and reports errors that escaped a handler: Run_Guarded catches them,
 * Event_UnhandledException builds the message, and Exception_Name picks the class name from a
 * table searched in order.
 */
#include "shell/unhandled_error.h"

#include <new>
#include <stdexcept>
#include <typeinfo>

#include "platform/exceptions.h"
#include "records/module_state.h"
#include "records/show_message.h"

namespace vesk {
namespace {

// Searched from the top: the first class the error is an instance of names it.
template <typename T>
bool isA(const std::exception& error) {
  // A null cast result means the error is neither of class T nor of a class derived from it.
  return dynamic_cast<const T*>(&error) != nullptr;
}

struct NameRow {
  bool (*matches)(const std::exception&);
  const char* name;
};

const NameRow kExceptionNameTable[] = {
    {isA<std::bad_cast>, "Illegal cast"},
    {isA<KeyNotFoundException>, "Key not found"},
    {isA<NilObjectException>, "Nil object"},
    {isA<OutOfBoundsException>, "Out of bounds"},
    {isA<std::out_of_range>, "Out of bounds"},
    {isA<std::bad_alloc>, "Out of memory"},
};

}  // namespace

std::string Exception_Name(const std::exception& error) {
  for (const NameRow& row : kExceptionNameTable)
    if (row.matches(error)) return row.name;
  // Any class outside the table, such as std::runtime_error, is named "Undefined".
  return "Undefined";
}

bool Event_UnhandledException(const std::exception& error) {
  const auto* runtime = dynamic_cast<const RuntimeException*>(&error);
  // Errors other than a RuntimeException report number 0.
  const int number = runtime ? runtime->ErrorNumber : 0;
  Show_Message("An internal error has occurred in Vesk." + CR + LF + "Exception: " + Exception_Name(error) +
               CR + "Error number: " + std::to_string(number) + CR + error.what());
  return true;
}

bool Run_Guarded(const std::function<void()>& handler) {
  try {
    handler();
    return true;
  } catch (const std::exception& error) {
    Event_UnhandledException(error);
  } catch (...) {
    // A thrown value that is not a std::exception is reported as an empty std::runtime_error, so
    // it is named "Undefined" with number 0.
    Event_UnhandledException(std::runtime_error(""));
  }
  return false;
}

}  // namespace vesk
