// bench_startup_probe ROUNDS PROGRAM_A PROGRAM_B
// Starts the two programs in turns, ROUNDS times each, and measures for every run the time
// from exec to the program's first top-level window being mapped (the X server's MapNotify,
// seen by this client) and the program's resident memory 300 ms later. Prints each program's
// median and the ratio of A to B. The programs inherit the environment (DISPLAY).
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Sample {
    double mapMs = 0;
    double rssMb = 0;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double ResidentMb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    }
    return 0;
}

// Waits for the MapNotify of a top-level window that is not override-redirect. Returns false
// after 20 s.
bool WaitForMap(xcb_connection_t *connection, Clock::time_point start)
{
    const int fd = xcb_get_file_descriptor(connection);
    for (;;) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY
                && !reinterpret_cast<xcb_map_notify_event_t *>(event)->override_redirect;
            std::free(event);
            if (mapped)
                return true;
        }
        const auto left = std::chrono::seconds(20) - (Clock::now() - start);
        if (left <= Clock::duration::zero())
            return false;
        pollfd readable{fd, POLLIN, 0};
        poll(&readable, 1, int(std::chrono::duration_cast<std::chrono::milliseconds>(left).count()) + 1);
    }
}

bool RunOnce(xcb_connection_t *connection, const char *program, Sample &sample)
{
    char *const argv[] = {const_cast<char *>(program), nullptr};
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0) {
        std::perror(program);
        return false;
    }
    const bool mapped = WaitForMap(connection, start);
    sample.mapMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sample.rssMb = ResidentMb(pid);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    // Let the server report the window's end before the next run.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    while (xcb_generic_event_t *event = xcb_poll_for_event(connection))
        std::free(event);
    return mapped;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s ROUNDS PROGRAM_A PROGRAM_B\n", argv[0]);
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    const char *programs[2] = {argv[2], argv[3]};
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "cannot reach the X display\n");
        return 1;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);

    // One unmeasured run each fills the page cache and the font caches.
    Sample warmUp;
    for (const char *program : programs) {
        if (!RunOnce(connection, program, warmUp)) {
            std::fprintf(stderr, "%s: no window within 20 s\n", program);
            return 1;
        }
    }
    std::vector<double> map[2], rss[2], ratios;
    for (int round = 0; round < rounds; ++round) {
        // Alternate which goes first, so that neither always runs on a quieter machine.
        Sample pair[2];
        for (int k = 0; k < 2; ++k) {
            const int which = (round + k) % 2;
            if (!RunOnce(connection, programs[which], pair[which])) {
                std::fprintf(stderr, "%s: no window within 20 s\n", programs[which]);
                return 1;
            }
        }
        for (int which = 0; which < 2; ++which) {
            map[which].push_back(pair[which].mapMs);
            rss[which].push_back(pair[which].rssMb);
        }
        ratios.push_back(pair[0].mapMs / pair[1].mapMs);
    }
    for (int which = 0; which < 2; ++which)
        std::printf("%-24s exec to mapped window: median %6.1f ms; resident memory: median %5.1f MB\n", programs[which],
            Median(map[which]), Median(rss[which]));
    std::printf("ratio (median of %d paired ratios): %.2f; ratio of medians: %.2f; memory difference: %+.1f MB\n",
        rounds, Median(ratios), Median(map[0]) / Median(map[1]), Median(rss[0]) - Median(rss[1]));
    xcb_disconnect(connection);
    return 0;
}
