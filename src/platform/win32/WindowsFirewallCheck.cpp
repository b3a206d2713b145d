// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/win32/WindowsFirewallCheck.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// The firewall's class and interface ids are defined here: MinGW's uuid library lacks them.
#include <initguid.h>
#include <netfw.h>
#include <oleauto.h>

#include <algorithm>
#include <cwctype>
#include <string>

namespace {

std::wstring wide(const std::string &text)
{
    if (text.empty())
        return {};
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length);
    return result;
}

// Paths compare as Windows compares them: any case, either separator.
std::wstring comparable(std::wstring path)
{
    std::replace(path.begin(), path.end(), L'/', L'\\');
    std::transform(path.begin(), path.end(), path.begin(), [](wchar_t c) { return std::towlower(c); });
    return path;
}

template <typename T> struct Released
{
    T *p = nullptr;
    ~Released()
    {
        if (p)
            p->Release();
    }
};

// COM for this thread, for as long as the check runs; a thread that has it
// already keeps its own.
struct ComScope
{
    HRESULT status = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ~ComScope()
    {
        if (SUCCEEDED(status))
            CoUninitialize();
    }
};

struct RuleSums
{
    long allowed = 0; // profiles where an enabled inbound rule allows the program
    long blocked = 0; // profiles where one blocks it
};

RuleSums rulesFor(INetFwPolicy2 *policy, const std::wstring &program)
{
    RuleSums sums;
    Released<INetFwRules> rules;
    if (FAILED(policy->get_Rules(&rules.p)) || !rules.p)
        return sums;
    Released<IUnknown> enumerator;
    if (FAILED(rules.p->get__NewEnum(&enumerator.p)) || !enumerator.p)
        return sums;
    Released<IEnumVARIANT> items;
    if (FAILED(enumerator.p->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void **>(&items.p))))
        return sums;
    VARIANT item;
    VariantInit(&item);
    while (items.p->Next(1, &item, nullptr) == S_OK) {
        Released<INetFwRule> rule;
        if (item.vt == VT_DISPATCH && item.pdispVal
            && SUCCEEDED(item.pdispVal->QueryInterface(IID_INetFwRule, reinterpret_cast<void **>(&rule.p)))) {
            BSTR application = nullptr;
            VARIANT_BOOL enabled = VARIANT_FALSE;
            NET_FW_RULE_DIRECTION direction = NET_FW_RULE_DIR_OUT;
            NET_FW_ACTION action = NET_FW_ACTION_BLOCK;
            long profiles = 0;
            if (SUCCEEDED(rule.p->get_ApplicationName(&application)) && application
                && comparable(application) == program && SUCCEEDED(rule.p->get_Enabled(&enabled))
                && enabled == VARIANT_TRUE && SUCCEEDED(rule.p->get_Direction(&direction))
                && direction == NET_FW_RULE_DIR_IN && SUCCEEDED(rule.p->get_Action(&action))
                && SUCCEEDED(rule.p->get_Profiles(&profiles))) {
                (action == NET_FW_ACTION_ALLOW ? sums.allowed : sums.blocked) |= profiles;
            }
            SysFreeString(application);
        }
        VariantClear(&item);
    }
    return sums;
}

} // namespace

FirewallState WindowsFirewallCheck::stateFor(const std::string &program) const
{
    const ComScope com;
    if (FAILED(com.status) && com.status != RPC_E_CHANGED_MODE)
        return FirewallState::Unknown;
    Released<INetFwPolicy2> policy;
    if (FAILED(CoCreateInstance(CLSID_NetFwPolicy2, nullptr, CLSCTX_INPROC_SERVER, IID_INetFwPolicy2,
                                reinterpret_cast<void **>(&policy.p)))
        || !policy.p)
        return FirewallState::Unknown;
    long current = 0;
    if (FAILED(policy.p->get_CurrentProfileTypes(&current)) || current == 0)
        return FirewallState::Unknown;
    // The profiles in use where the firewall is on and blocks what no rule allows.
    long guarded = 0;
    for (const NET_FW_PROFILE_TYPE2 profile :
         {NET_FW_PROFILE2_DOMAIN, NET_FW_PROFILE2_PRIVATE, NET_FW_PROFILE2_PUBLIC}) {
        VARIANT_BOOL on = VARIANT_FALSE;
        NET_FW_ACTION inbound = NET_FW_ACTION_ALLOW;
        if ((current & profile) && SUCCEEDED(policy.p->get_FirewallEnabled(profile, &on))
            && on == VARIANT_TRUE && SUCCEEDED(policy.p->get_DefaultInboundAction(profile, &inbound))
            && inbound == NET_FW_ACTION_BLOCK)
            guarded |= profile;
    }
    if (guarded == 0)
        return FirewallState::Open;
    const RuleSums rules = rulesFor(policy.p, comparable(wide(program)));
    const long shut = (guarded & rules.blocked) | (guarded & ~rules.allowed);
    if (shut == 0)
        return FirewallState::Open;
    // Our own rule leaves Public networks out on purpose: say so in those words.
    if (shut == NET_FW_PROFILE2_PUBLIC && (rules.blocked & NET_FW_PROFILE2_PUBLIC) == 0)
        return FirewallState::PublicNetwork;
    return FirewallState::Blocked;
}
