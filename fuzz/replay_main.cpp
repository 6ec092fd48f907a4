// Replays a fuzz target's kept inputs without libFuzzer, so the ordinary
// test run catches a fault a fuzzer once found, or one a change brings back.
//
// Usage: replay_<target> <folder>|<folder>/*<suffix>...
// Feeds the empty input, then every regular file of each folder (sorted by
// name) to LLVMFuzzerTestOneInput; of a folder given with a suffix (the
// tests' fixtures), the files whose names end in it, in either case, and the
// folder must exist. A crash, an abort, a sanitizer report or
// an input that runs longer than the per-input limit names the target and the
// file on stderr and fails the run; in a sanitizer build a leak is checked
// after every input and named the same way.

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define REPLAY_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define REPLAY_SANITIZED 1
#endif

#ifdef REPLAY_SANITIZED
#include <sanitizer/common_interface_defs.h>
#include <sanitizer/lsan_interface.h>
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

#ifndef REPLAY_TARGET
#define REPLAY_TARGET "fuzz target"
#endif

// Longest a single input may run before the replay calls it a hang.
constexpr unsigned kSecondsPerInput = 20;

// The input being run, kept in a fixed buffer so the fault handlers can name
// it without allocating.
char g_current[4096] = "(empty input)";

void writeRaw(const char* text)
{
    const size_t length = std::strlen(text);
    if (::write(STDERR_FILENO, text, length) < 0) {
        // Nothing more can be done from a fault handler.
    }
}

void nameCurrentInput(const char* what)
{
    writeRaw("\nreplay " REPLAY_TARGET ": ");
    writeRaw(what);
    writeRaw(" on input ");
    writeRaw(g_current);
    writeRaw("\n");
}

void onFault(int signal)
{
    nameCurrentInput(signal == SIGALRM   ? "hang (over the per-input time limit)"
                     : signal == SIGABRT ? "abort or sanitizer report"
                                         : "crash");
    std::signal(signal, SIG_DFL);
    if (signal == SIGALRM)
        std::_Exit(1);
    std::raise(signal);
}

#ifdef REPLAY_SANITIZED
void onSanitizerDeath()
{
    nameCurrentInput("sanitizer report");
}
#endif

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return text;
}

bool runOne(const std::vector<uint8_t>& bytes)
{
    // libFuzzer never passes a null pointer, not even for the empty input.
    static const uint8_t kNothing = 0;
    ::alarm(kSecondsPerInput);
    LLVMFuzzerTestOneInput(bytes.empty() ? &kNothing : bytes.data(), bytes.size());
    ::alarm(0);
#ifdef REPLAY_SANITIZED
    if (__lsan_do_recoverable_leak_check() != 0) {
        nameCurrentInput("leak");
        std::_Exit(1); // the leak is told; no second report at exit
    }
#endif
    return true;
}

} // namespace

int main(int argc, char** argv)
{
#ifdef REPLAY_SANITIZED
    // AddressSanitizer reports faults itself and names the input through the
    // death callback; UndefinedBehaviorSanitizer aborts (abort_on_error).
    __sanitizer_set_death_callback(onSanitizerDeath);
    for (int signal : {SIGABRT, SIGALRM})
        std::signal(signal, onFault);
#else
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGALRM})
        std::signal(signal, onFault);
#endif
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);

    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path folder(argv[i]);
        std::string suffix;
        std::string const last = folder.filename().string();
        bool const fixtures = !last.empty() && last[0] == '*';
        if (fixtures) {
            suffix = lowered(last.substr(1));
            folder = folder.parent_path();
            std::error_code error;
            if (!std::filesystem::is_directory(folder, error)) {
                std::fprintf(stderr, "replay %s: no folder %s\n", REPLAY_TARGET, folder.string().c_str());
                return 1;
            }
        }
        std::error_code error;
        for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            std::string const name = lowered(it->path().filename().string());
            bool const wanted = !fixtures || (name.size() >= suffix.size() &&
                                              name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0);
            if (wanted && it->is_regular_file(error))
                inputs.push_back(it->path());
        }
    }
    std::sort(inputs.begin(), inputs.end());

    if (!runOne({}))
        return 1;
    for (const auto& path : inputs) {
        const std::string name = path.string();
        std::snprintf(g_current, sizeof g_current, "%s", name.c_str());
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "replay %s: cannot read %s\n", REPLAY_TARGET, name.c_str());
            return 1;
        }
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        if (!runOne(bytes))
            return 1;
    }
    std::printf("replay %s: %zu inputs ran clean\n", REPLAY_TARGET, inputs.size() + 1);
    return 0;
}
