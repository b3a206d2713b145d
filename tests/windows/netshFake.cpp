// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Windows Defender Firewall's rules as netsh makes them, for the installer
// test: Wine's netsh has no firewall. Put in place of netsh.exe in a
// throwaway prefix, it keeps "advfirewall firewall add rule" and "delete
// rule" in C:\windows\firewall-rules.txt, a rule a line, its settings in the order
// given and joined by " | ", and answers as netsh does.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

const char *const store = "C:\\windows\\firewall-rules.txt";

std::vector<std::string> readRules()
{
    std::vector<std::string> rules;
    std::ifstream in(store);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            rules.push_back(line);
    return rules;
}

void writeRules(const std::vector<std::string> &rules)
{
    std::ofstream out(store, std::ios::trunc);
    for (const std::string &rule : rules)
        out << rule << '\n';
}

bool hasSetting(const std::string &rule, const std::string &setting)
{
    const std::string padded = " | " + rule + " | ";
    return padded.find(" | " + setting + " | ") != std::string::npos;
}

} // namespace

int main(int argc, char *argv[])
{
    const std::vector<std::string> words(argv + 1, argv + argc);
    if (words.size() < 4 || words[0] != "advfirewall" || words[1] != "firewall" || words[3] != "rule") {
        std::puts("The following command was not found.");
        return 1;
    }
    std::vector<std::string> settings(words.begin() + 4, words.end());
    std::vector<std::string> rules = readRules();
    if (words[2] == "add") {
        std::string rule;
        for (const std::string &setting : settings)
            rule += (rule.empty() ? "" : " | ") + setting;
        rules.push_back(rule);
        writeRules(rules);
        std::puts("Ok.");
        return 0;
    }
    if (words[2] == "delete") {
        std::vector<std::string> kept;
        for (const std::string &rule : rules) {
            bool matches = true;
            for (const std::string &setting : settings)
                matches = matches && hasSetting(rule, setting);
            if (!matches)
                kept.push_back(rule);
        }
        if (kept.size() == rules.size()) {
            std::puts("No rules match the specified criteria.");
            return 1;
        }
        writeRules(kept);
        std::printf("Deleted %u rule(s).\nOk.\n", static_cast<unsigned>(rules.size() - kept.size()));
        return 0;
    }
    std::puts("The following command was not found.");
    return 1;
}
