#pragma once

#include "platform/ProgramStart.h"

// Starting a program on Windows' own, with Windows' description of a failure.
class Win32ProgramStart final : public ProgramStart
{
  public:
    void start(const std::wstring &path, int windowMode) override;
};
