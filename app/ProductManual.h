#pragma once

#include "app/ProcessLauncher.h"

/** The address of the product's online manual. */
extern const char* const productManualAddress;

/** Opens the manual in the default web browser through xdg-open, never through a shell. */
bool openProductManual (ProcessLauncher& launcher = ProcessLauncher::getSystemLauncher());
