// A hard cap on one measurement of a hunt: the work runs in a forked
// child whose CPU timer (and, a long way behind, a wall clock alarm) ends
// it, so one market that never finishes cannot hold the hunt. The child
// writes its findings as lines to a pipe; the parent gets the lines written
// before the child ended and whether the cap ended it.
#pragma once

#include <signal.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <string>

namespace hunt {

// The CPU of this thread: the child has no other.
inline double cpuMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The child's allowance restarts at each part: a part that takes longer
// than capMilliseconds of CPU ends the child.
inline void restartCap(double capMilliseconds)
{
    itimerval cpu{};
    cpu.it_value.tv_sec = static_cast<time_t>(capMilliseconds / 1e3);
    cpu.it_value.tv_usec = static_cast<suseconds_t>((capMilliseconds - static_cast<double>(cpu.it_value.tv_sec) * 1e3) * 1e3);
    setitimer(ITIMER_PROF, &cpu, nullptr);
    // A shared machine may give the child a small share of a core.
    alarm(static_cast<unsigned>(capMilliseconds / 1e3 * 20) + 5);
}

struct Capped {
    std::string output;   // the lines the child wrote
    bool overCap = false; // ended by its timer
    bool crashed = false; // ended otherwise, before it had finished
};

// Runs work in a child; work writes lines with the given writer.
inline Capped runCapped(const std::function<void(const std::function<void(const std::string&)>&)>& work)
{
    std::fflush(stdout);
    std::fflush(stderr);
    int fds[2];
    if (pipe(fds) != 0) {
        std::perror("pipe");
        std::_Exit(2);
    }
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        std::_Exit(2);
    }
    if (child == 0) {
        close(fds[0]);
        signal(SIGPROF, SIG_DFL);
        signal(SIGALRM, SIG_DFL);
        const int out = fds[1];
        work([out](const std::string& line) {
            const std::string text = line + "\n";
            size_t done = 0;
            while (done < text.size()) {
                const ssize_t n = write(out, text.data() + done, text.size() - done);
                if (n <= 0)
                    std::_Exit(3);
                done += static_cast<size_t>(n);
            }
        });
        close(out);
        std::_Exit(0);
    }
    close(fds[1]);
    Capped result;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0)
            break;
        result.output.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status))
        (WTERMSIG(status) == SIGPROF || WTERMSIG(status) == SIGALRM ? result.overCap : result.crashed) = true;
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        result.crashed = true;
    return result;
}

} // namespace hunt
