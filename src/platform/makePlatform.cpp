/*
 * Fills a PlatformBindings with NoRegistry, QtFileTest and QtProgramStart, the same on every
 * system, and hands it to the caller by value. Its special members are defined here because the
 * includes below complete the bound types.
 */
#include "platform/makePlatform.h"

#include "platform/FileTest.h"
#include "platform/NoRegistry.h"
#include "platform/ProgramStart.h"
#include "platform/QtFileTest.h"
#include "platform/QtProgramStart.h"

PlatformBindings::PlatformBindings() = default;
PlatformBindings::PlatformBindings(PlatformBindings &&) noexcept = default;
PlatformBindings &PlatformBindings::operator=(PlatformBindings &&) noexcept = default;
PlatformBindings::~PlatformBindings() = default;

PlatformBindings makePlatform()
{
    PlatformBindings bindings;
    bindings.registry = std::make_unique<NoRegistry>();
    bindings.files = std::make_unique<QtFileTest>();
    bindings.programs = std::make_unique<QtProgramStart>();
    return bindings;
}
