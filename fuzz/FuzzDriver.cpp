// A seeded mutation driver for the fuzz targets, for builds without
// libFuzzer: it reads the seed inputs, then feeds LLVMFuzzerTestOneInput
// mutations of them (bit flips, byte changes, insertions and deletions of
// bytes or of tokens the readers care about, splices of two inputs) until the
// time or run budget is spent. The input that crashes is written to
// "crash-<target>" in the working folder before the process dies.
//
//   fuzz_TARGET [-seconds=N] [-runs=N] [-seed=N] [-max_len=N] SEED_DIR...

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" void __sanitizer_set_death_callback(void (*)(void)) __attribute__((weak));

namespace
{

std::vector<uint8_t> g_current;
char g_crashPath[4096];

void dumpCurrent()
{
    const int fd = ::open(g_crashPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        if (!g_current.empty() && ::write(fd, g_current.data(), g_current.size()) < 0) { }
        ::close(fd);
    }
    static const char msg[] = "fuzz: the crashing input is in ";
    if (::write(2, msg, sizeof msg - 1) < 0 || ::write(2, g_crashPath, std::strlen(g_crashPath)) < 0
        || ::write(2, "\n", 1) < 0) { }
}

void onSignal(int sig)
{
    dumpCurrent();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

const std::vector<std::string>& tokens()
{
    static const std::vector<std::string> t { ",", "\"", "\r\n", "\n", ".", "-", "/", "{", "}", "[", "]", ":", "'", "=",
        " and ", "e308", "1e-320", "9999999999", "-0", "NaN", "inf", "0x1p", "\\u0000", "\xef\xbb\xbf", "\xc3\xb1",
        "\xff", "01/01/1998", "2/29/00", "123-45-6789", "123456789", "{Back Pay.SSN}", "null", "true", "#,##0.00",
        "0.000000000", "\"periods\"", "\"A\"", "1,234.56" };
    return t;
}

void mutate(std::vector<uint8_t>& d, const std::vector<std::vector<uint8_t>>& pool, std::mt19937_64& rng, size_t maxLen)
{
    const int steps = 1 + int(rng() % 4);
    for (int s = 0; s < steps; ++s) {
        switch (rng() % 7) {
        case 0: // flip a bit
            if (!d.empty())
                d[rng() % d.size()] ^= uint8_t(1u << (rng() % 8));
            break;
        case 1: // a new byte
            if (!d.empty())
                d[rng() % d.size()] = uint8_t(rng());
            break;
        case 2: { // insert bytes
            const size_t at = d.empty() ? 0 : rng() % (d.size() + 1);
            d.insert(d.begin() + long(at), 1 + rng() % 4, uint8_t(rng()));
            break;
        }
        case 3: { // delete bytes
            if (d.empty())
                break;
            const size_t at = rng() % d.size();
            const size_t n = std::min<size_t>(d.size() - at, 1 + rng() % 8);
            d.erase(d.begin() + long(at), d.begin() + long(at + n));
            break;
        }
        case 4: { // insert a token
            const std::string& t = tokens()[rng() % tokens().size()];
            const size_t at = d.empty() ? 0 : rng() % (d.size() + 1);
            d.insert(d.begin() + long(at), t.begin(), t.end());
            break;
        }
        case 5: { // repeat a piece
            if (d.empty())
                break;
            const size_t at = rng() % d.size();
            const size_t n = std::min<size_t>(d.size() - at, 1 + rng() % 32);
            std::vector<uint8_t> piece(d.begin() + long(at), d.begin() + long(at + n));
            d.insert(d.begin() + long(rng() % (d.size() + 1)), piece.begin(), piece.end());
            break;
        }
        default: { // splice with another input
            const std::vector<uint8_t>& o = pool[rng() % pool.size()];
            if (o.empty())
                break;
            const size_t from = rng() % o.size();
            const size_t keep = d.empty() ? 0 : rng() % d.size();
            d.resize(keep);
            d.insert(d.end(), o.begin() + long(from), o.end());
            break;
        }
        }
    }
    if (d.size() > maxLen)
        d.resize(maxLen);
}

long long option(int argc, char** argv, const char* name, long long fallback)
{
    const size_t n = std::strlen(name);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], name, n) == 0 && argv[i][n] == '=')
            return std::atoll(argv[i] + n + 1);
    return fallback;
}

} // namespace

int main(int argc, char** argv)
{
    const long long seconds = option(argc, argv, "-seconds", option(argc, argv, "-max_total_time", 10));
    const long long runs = option(argc, argv, "-runs", -1);
    const unsigned long long seed = static_cast<unsigned long long>(option(argc, argv, "-seed", 1));
    const size_t maxLen = size_t(option(argc, argv, "-max_len", 4096));
    std::snprintf(g_crashPath, sizeof g_crashPath, "crash-%s",
        QFileInfo(QString::fromLocal8Bit(argv[0])).fileName().toLocal8Bit().constData());
    if (__sanitizer_set_death_callback)
        __sanitizer_set_death_callback(dumpCurrent);
    for (int sig : { SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL })
        std::signal(sig, onSignal);

    std::vector<std::vector<uint8_t>> pool;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-')
            continue;
        const QDir dir(QString::fromLocal8Bit(argv[i]));
        for (const QString& f : dir.entryList(QDir::Files, QDir::Name)) {
            QFile in(dir.filePath(f));
            if (in.open(QIODevice::ReadOnly)) {
                const QByteArray b = in.readAll();
                pool.emplace_back(b.begin(), b.end());
            }
        }
    }
    if (pool.empty())
        pool.emplace_back();
    // The seeds themselves first.
    for (const auto& s : pool) {
        g_current = s;
        LLVMFuzzerTestOneInput(g_current.data(), g_current.size());
    }
    std::mt19937_64 rng(seed);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    long long done = 0;
    while (runs < 0 ? std::chrono::steady_clock::now() < end : done < runs) {
        g_current = pool[rng() % pool.size()];
        mutate(g_current, pool, rng, maxLen);
        LLVMFuzzerTestOneInput(g_current.data(), g_current.size());
        ++done;
        // Keep some mutants as new starting points.
        if (rng() % 64 == 0 && pool.size() < 4096)
            pool.push_back(g_current);
    }
    std::fprintf(stderr, "fuzz: %lld mutated inputs (pool of %zu), no failure\n", done, pool.size());
    return 0;
}
