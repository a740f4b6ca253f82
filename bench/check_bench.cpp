// The password check over stores of 1,000, 10,000 and 100,000 entries, as the report window
// runs it: every value's strength with the German words, reuse across entries, and with a
// sorted list of breached passwords of 1,000,000 lines a lookup for each value. The words are
// loaded before the timing starts.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "check/PasswordCheck.h"
#include "check/Sha1.h"
#include "check/WordList.h"
#include "crypto/PasswordGenerator.h"
#include "store/PasswordStore.h"

namespace
{

namespace fs = std::filesystem;
using namespace kavelmark;

// A mix a real file might hold: generated passwords, German words with digits, and every
// tenth value used twice.
PasswordStore MakeStore(std::int64_t entries)
{
    static const char* const words[] = {"Sommer", "Schmetterling", "Hallo", "Passwort", "Kartoffel", "Winter"};
    PasswordStore store;
    PasswordRules rules;
    rules.length = 16;
    for (std::int64_t i = 0; i < entries; ++i)
    {
        const std::string n = std::to_string(i);
        std::string password;
        switch (i % 4)
        {
        case 0:
        case 1:
        {
            const SecureString generated = PasswordGenerator::Generate(rules);
            password.assign(generated.data(), generated.size());
            break;
        }
        case 2:
            password = std::string(words[i % 6]) + n;
            break;
        default:
            password = "geteilt" + std::to_string(i / 40);
            break;
        }
        store.AddEntry(i % 2 ? "FTP" : "Web-Site", "Login " + n, "", "user" + n, password, "host" + n);
    }
    return store;
}

// A sorted list of `lines` random hashes with counts, written once.
std::string SortedList(std::int64_t lines)
{
    const fs::path path = fs::temp_directory_path() / ("kavelmark-check-bench-" + std::to_string(lines) + ".txt");
    if (!fs::exists(path))
    {
        std::mt19937_64 random(lines);
        std::vector<std::string> hashes;
        hashes.reserve(static_cast<std::size_t>(lines));
        char hex[41];
        for (std::int64_t i = 0; i < lines; ++i)
        {
            std::snprintf(hex, sizeof hex, "%016llX%016llX%08X", static_cast<unsigned long long>(random()),
                          static_cast<unsigned long long>(random()), static_cast<unsigned>(random()));
            hashes.emplace_back(hex, 40);
        }
        std::sort(hashes.begin(), hashes.end());
        std::ofstream out(path, std::ios::binary);
        for (const std::string& hash : hashes)
        {
            out << hash << ':' << (hash[39] - '0' + 1) << "\r\n";
        }
    }
    return path.string();
}

void BM_CheckEntries(benchmark::State& state)
{
    GermanWords();
    const PasswordStore store = MakeStore(state.range(0));
    const std::vector<CheckEntry> entries = CollectCheckEntries(store);
    const std::string list = state.range(1) ? SortedList(1000000) : std::string();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(RunPasswordCheck(entries, &GermanWords(), list));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CheckEntries)
    ->ArgNames({"entries", "breachedList"})
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_CollectEntries(benchmark::State& state)
{
    const PasswordStore store = MakeStore(state.range(0));
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(CollectCheckEntries(store));
    }
}
BENCHMARK(BM_CollectEntries)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
