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
bool Is(const std::exception& error) {
  return dynamic_cast<const T*>(&error) != nullptr;
}

struct NameRow {
  bool (*matches)(const std::exception&);
  const char* name;
};

const NameRow kExceptionNameTable[] = {
    {Is<std::bad_cast>, "Illegal cast"},
    {Is<KeyNotFoundException>, "Key not found"},
    {Is<NilObjectException>, "Nil object"},
    {Is<OutOfBoundsException>, "Out of bounds"},
    {Is<std::out_of_range>, "Out of bounds"},
    {Is<std::bad_alloc>, "Out of memory"},
};

}  // namespace

std::string Exception_Name(const std::exception& error) {
  for (const NameRow& row : kExceptionNameTable)
    if (row.matches(error)) return row.name;
  return "Undefined";
}

bool Event_UnhandledException(const std::exception& error) {
  const auto* runtime = dynamic_cast<const RuntimeException*>(&error);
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
    Event_UnhandledException(std::runtime_error(""));
  }
  return false;
}

}  // namespace vesk
