#pragma once
// The application's standard exception display: where an exception that
// no handler caught is shown to the user. The windowed program installs a
// message box; without one the text goes to standard error.
#include <exception>

using ExceptionDisplay = void (*)(const std::exception& e);

void SetExceptionDisplay(ExceptionDisplay display);
void ShowException(const std::exception& e);
