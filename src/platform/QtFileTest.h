/*
 * Declares the file check that callers reach through the FileTest interface.
 */
#pragma once

#include "platform/FileTest.h"

class QtFileTest final : public FileTest
{
  public:
    bool normalFileExists(const std::wstring &path) override;
};
