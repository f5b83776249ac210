// Measures how long a drawing program takes from its launch to its first frame on the screen:
//   first-frame PROBE.so RUNS COMMAND [ARGS...]
// starts COMMAND RUNS times with PROBE.so preloaded (FirstFrameProbe.c), each ending at its
// first buffer swap, and prints every time and their median in milliseconds.
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static int Compare(const void* a, const void* b) {
    double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y ? 1 : 0;
}

// One run: the time the probe reported, or a negative number when it reported none.
static double RunOnce(const char* probe, char** command) {
    int pipes[2];
    if (pipe(pipes) != 0) {
        return -1.0;
    }
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t child = fork();
    if (child == 0) {
        char t0[32];
        snprintf(t0, sizeof t0, "%lld", (long long)start.tv_sec * 1000000000LL + start.tv_nsec);
        setenv("DRONERUN_FIRST_FRAME_T0", t0, 1);
        setenv("DRONERUN_FIRST_FRAME_EXIT", "1", 1);
        setenv("LD_PRELOAD", probe, 1);
        dup2(pipes[1], STDERR_FILENO);
        close(pipes[0]);
        close(pipes[1]);
        execvp(command[0], command);
        _exit(127);
    }
    close(pipes[1]);
    char buffer[4096];
    size_t length = 0;
    ssize_t got;
    while ((got = read(pipes[0], buffer + length, sizeof buffer - 1 - length)) > 0) {
        length += (size_t)got;
        if (length >= sizeof buffer - 1) {
            length = 0;
        }
    }
    buffer[length] = '\0';
    close(pipes[0]);
    waitpid(child, NULL, 0);
    const char* line = strstr(buffer, "first-frame-ms ");
    if (line == NULL) {
        fprintf(stderr, "first-frame: no frame was shown; the program said:\n%s", buffer);
        return -1.0;
    }
    return atof(line + strlen("first-frame-ms "));
}

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: first-frame PROBE.so RUNS COMMAND [ARGS...]\n");
        return 2;
    }
    const char* probe = argv[1];
    int runs = atoi(argv[2]);
    if (runs < 1 || runs > 1000) {
        fprintf(stderr, "first-frame: RUNS must be 1 to 1000, not %s\n", argv[2]);
        return 2;
    }
    double* times = calloc((size_t)runs, sizeof *times);
    for (int i = 0; i < runs; ++i) {
        times[i] = RunOnce(probe, argv + 3);
        if (times[i] < 0.0) {
            free(times);
            return 1;
        }
        printf("run %d: %.1f ms\n", i + 1, times[i]);
    }
    qsort(times, (size_t)runs, sizeof *times, Compare);
    printf("median %.1f ms, fastest %.1f, slowest %.1f over %d runs\n", times[runs / 2], times[0],
           times[runs - 1], runs);
    free(times);
    return 0;
}
