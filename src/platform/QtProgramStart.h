/*
 * Declares a ProgramStart whose start() takes a wide path and a window mode.
 */
#pragma once

#include "platform/ProgramStart.h"

class QtProgramStart final : public ProgramStart
{
  public:
    void start(const std::wstring &path, int windowMode) override;
};
