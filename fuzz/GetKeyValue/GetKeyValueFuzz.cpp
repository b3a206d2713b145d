// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// libFuzzer target for GetKeyValue over a registry whose every answer comes
// from the input: the result of each call, the handle an open gives, the
// value's type, the bytes written and the size reported, lies included.
// AddressSanitizer watches the buffer; the target checks that each key the
// registry opened is closed once, that no other handle is closed or queried,
// and that the results are the documented ones.
#include "about/frmAbout.h"
#include "support/core/FakeSysInfo.h"
#include "support/core/Fakes.h"

#include <QApplication>
#include <QTemporaryDir>

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "GetKeyValue: %s\n", what);
    std::abort();
}

// Answers from the fuzz input and records what it was asked.
struct FuzzedRegistry final : Registry
{
    FuzzedDataProvider *input = nullptr;

    bool openSucceeded = false;
    Key opened = NullKey;
    std::vector<Key> closed;
    int queries = 0;
    // What the query answered, as the caller sees it.
    std::int32_t queryAnswer = Success;
    std::uint32_t typeAnswered = 0;
    std::uint32_t sizeAnswered = 0;

    void reset(FuzzedDataProvider &provider)
    {
        input = &provider;
        openSucceeded = false;
        opened = NullKey;
        closed.clear();
        queries = 0;
    }

    std::int32_t result()
    {
        switch (input->ConsumeIntegralInRange(0, 4)) {
        case 0:
            return Success;
        case 1:
            return FileNotFound;
        case 2:
            return MoreData;
        case 3:
            return 5; // access denied
        default:
            return input->ConsumeIntegral<std::int32_t>();
        }
    }

    Key handle()
    {
        switch (input->ConsumeIntegralInRange(0, 3)) {
        case 0:
            return NullKey;
        case 1:
            return HKeyLocalMachine;
        default:
            return input->ConsumeIntegral<Key>();
        }
    }

    std::int32_t RegOpenKeyExA(Key, const std::string &, std::uint32_t, std::uint32_t, Key &key) override
    {
        if (openSucceeded)
            fail("a second key opened in one call");
        const std::int32_t answer = result();
        // A failed open may still write a handle, or leave the variable alone.
        if (answer == Success || input->ConsumeBool())
            key = handle();
        if (answer == Success) {
            openSucceeded = true;
            opened = key;
        }
        return answer;
    }

    std::int32_t RegQueryValueExA(Key key, const std::string &, std::uint32_t &type, unsigned char *data,
                                  std::uint32_t &dataSize) override
    {
        if (!openSucceeded || key != opened)
            fail("a value queried on a key that was not opened");
        if (!closed.empty())
            fail("a value queried on a closed key");
        ++queries;
        const std::int32_t answer = result();
        if (input->ConsumeBool())
            type = input->ConsumeBool() ? input->ConsumeIntegralInRange<std::uint32_t>(0, 8)
                                        : input->ConsumeIntegral<std::uint32_t>();
        // The bytes written stay within what the caller said it holds: the
        // whole of that, as the caller claims it, must be there.
        const std::uint32_t written =
            input->ConsumeBool() ? dataSize : std::min(dataSize, input->ConsumeIntegral<std::uint32_t>());
        for (std::uint32_t i = 0; i < written; ++i)
            data[i] = input->ConsumeIntegral<unsigned char>();
        switch (input->ConsumeIntegralInRange(0, 4)) {
        case 0:
            dataSize = written;
            break;
        case 1:
            dataSize = 0;
            break;
        case 2:
            dataSize = written + input->ConsumeIntegralInRange<std::uint32_t>(1, 4096);
            break;
        case 3:
            dataSize = input->ConsumeIntegral<std::uint32_t>();
            break;
        default:
            break; // left as it was
        }
        queryAnswer = answer;
        typeAnswered = type;
        sizeAnswered = dataSize;
        return answer;
    }

    std::int32_t RegCloseKey(Key key) override
    {
        closed.push_back(key);
        return result();
    }
};

struct Wiring
{
    QTemporaryDir configHome;
    QStringList log;
    LoggingSettingsStore settings{log};
    RecordingMessages messages;
    FuzzedRegistry registry;
    FakeFiles files;
    FakePrograms programs;
    std::unique_ptr<frmAbout> about;
};

QApplication *application = nullptr;
Wiring *wiring = nullptr;

// What one call did: its result, or the error it raised.
struct Outcome
{
    bool returned = false;
    bool result = false;
    bool threw = false;
};

void checkCloses(const FuzzedRegistry &registry)
{
    if (registry.openSucceeded) {
        if (registry.closed.size() != 1 || registry.closed.front() != registry.opened)
            fail("the opened key was not closed exactly once, or another handle was closed");
        return;
    }
    for (Registry::Key key : registry.closed) {
        if (key != Registry::NullKey)
            fail("a handle closed after a failed open");
    }
    if (registry.closed.size() > 1)
        fail("the null handle closed more than once");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    static int argc = 1;
    static char name[] = "fuzz_GetKeyValue";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    wiring = new Wiring;
    qputenv("XDG_CONFIG_HOME", wiring->configHome.path().toLocal8Bit());
    // Kept to the end of the process, with the window: a static application
    // would go after the toolkit's own statics have gone, and leak on its way.
    application = new QApplication(argc, argv);
    Platform platform{wiring->settings, wiring->messages, wiring->registry, wiring->files, wiring->programs};
    wiring->about = std::make_unique<frmAbout>(platform);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    FuzzedRegistry &registry = wiring->registry;
    // A few calls in a row on the same window: nothing may carry over.
    for (int call = 0; call < 3 && input.remaining_bytes() > 0; ++call) {
        const Registry::Key root =
            input.ConsumeBool() ? Registry::HKeyLocalMachine : input.ConsumeIntegral<Registry::Key>();
        const QString keyName = QString::fromLatin1(input.ConsumeRandomLengthString(64));
        const QString valueName = QString::fromLatin1(input.ConsumeRandomLengthString(64));
        const QString onEntry = QString::fromLatin1(input.ConsumeRandomLengthString(64));
        QString keyVal = onEntry;
        registry.reset(input);

        Outcome outcome;
        try {
            outcome.result = wiring->about->GetKeyValue(root, keyName, valueName, keyVal);
            outcome.returned = true;
        } catch (const TolvaneError &) {
            outcome.threw = true;
        }

        checkCloses(registry);
        if (registry.queries != (registry.openSucceeded ? 1 : 0))
            fail("the value not queried exactly once after a successful open");
        const bool readable = registry.openSucceeded && registry.queryAnswer == Registry::Success;
        if (!readable) {
            if (!outcome.returned || outcome.result || !keyVal.isEmpty())
                fail("a failed open or query did not give false with KeyVal emptied");
        } else if (registry.sizeAnswered == 0) {
            if (!outcome.threw || keyVal != onEntry)
                fail("a value of no data did not raise the error with KeyVal unchanged");
        } else {
            if (!outcome.returned || !outcome.result)
                fail("a value read did not give true");
            const bool converted =
                registry.typeAnswered == Registry::TypeSz || registry.typeAnswered == Registry::TypeDword;
            if (!converted && keyVal != onEntry)
                fail("a value of another type changed KeyVal");
        }
    }
    return 0;
}
