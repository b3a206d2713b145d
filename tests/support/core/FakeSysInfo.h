// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/FileTest.h"
#include "platform/ProgramStart.h"
#include "platform/Registry.h"
#include "platform/TolvaneError.h"

#include <QString>
#include <QStringList>
#include <cstring>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

// A registry that answers as advapi32 does: error 2 for a missing key or
// value, ERROR_MORE_DATA with the size needed when the buffer is too small.
// It logs each call and keeps track of the keys left open.
struct FakeRegistry final : Registry
{
    struct Value
    {
        std::uint32_t type;
        std::string data;
    };
    std::map<std::string, std::map<std::string, Value>> keys;
    QStringList log;
    std::set<Key> open;
    std::uint32_t lastAccess = 0;
    Key nextHandle = 0x100;

    void set(const std::string &key, const std::string &name, std::uint32_t type, const std::string &data)
    {
        keys[key][name] = Value{type, data};
    }

    std::int32_t RegOpenKeyExA(Key root, const std::string &subKey, std::uint32_t options,
                               std::uint32_t access, Key &result) override
    {
        log << QStringLiteral("open %1").arg(QString::fromStdString(subKey));
        lastAccess = access;
        if (root != HKeyLocalMachine || options != 0 || keys.count(subKey) == 0)
            return FileNotFound;
        result = nextHandle++;
        open.insert(result);
        handles[result] = subKey;
        return Success;
    }

    std::int32_t RegQueryValueExA(Key key, const std::string &valueName, std::uint32_t &type,
                                  unsigned char *data, std::uint32_t &dataSize) override
    {
        log << QStringLiteral("query %1").arg(QString::fromStdString(valueName));
        if (open.count(key) == 0)
            return 6; // ERROR_INVALID_HANDLE
        const auto &values = keys[handles[key]];
        const auto found = values.find(valueName);
        if (found == values.end())
            return FileNotFound;
        const std::string &bytes = found->second.data;
        if (bytes.size() > dataSize) {
            dataSize = std::uint32_t(bytes.size());
            return MoreData;
        }
        std::memcpy(data, bytes.data(), bytes.size());
        dataSize = std::uint32_t(bytes.size());
        type = found->second.type;
        return Success;
    }

    std::int32_t RegCloseKey(Key key) override
    {
        if (key != NullKey)
            log << QStringLiteral("close");
        open.erase(key);
        return Success;
    }

  private:
    std::map<Key, std::string> handles;
};

// Normal files that exist, by exact name; logs each test.
struct FakeFiles final : FileTest
{
    std::set<std::wstring> normalFiles;
    QStringList tested;

    bool normalFileExists(const std::wstring &path) override
    {
        tested << QString::fromStdWString(path);
        return normalFiles.count(path) > 0;
    }
};

// Starts only the programs it knows of; logs each start with its mode.
struct FakePrograms final : ProgramStart
{
    std::set<std::wstring> installed;
    QStringList started;

    void start(const std::wstring &path, int windowMode) override
    {
        if (installed.count(path) == 0)
            throw TolvaneError(QStringLiteral("file not found"));
        started << QStringLiteral("%1 (mode %2)").arg(QString::fromStdWString(path)).arg(windowMode);
    }
};
